// Small glTF 2.0 files written by the tests, with their data inline, to show
// one behaviour at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gltf_writer {

// Collects the binary data and its accessors; the caller writes the scene,
// nodes, meshes and the rest as JSON members.
class Builder {
 public:
  // Each returns the new accessor's number.  `type` is SCALAR, VEC3, VEC4 or
  // MAT4; the bounds are written where given, as glTF asks for positions and
  // animation times.
  int Floats(const std::vector<float>& values, const std::string& type, size_t count,
             const std::string& bounds = "");
  int Shorts(const std::vector<uint16_t>& values, const std::string& type, size_t count);

  // The whole file: `members` (JSON members, without the outer braces) plus
  // the asset, buffer, buffer views and accessors.
  std::string File(const std::string& members) const;

 private:
  int Add(const void* data, size_t bytes, int componentType, const std::string& type, size_t count,
          const std::string& bounds);

  std::vector<uint8_t> buffer_;
  std::vector<std::string> views_;
  std::vector<std::string> accessors_;
};

// A file of one node, "mover", and one animation, "slide", of its
// translation: `moves` (three values a key) at `times` (in seconds, rising).
std::string SlidingNode(const std::vector<float>& times, const std::vector<float>& moves);

// Writes `text` to a fresh file in the test's temporary folder; removed when
// the returned object goes.
class TempFile {
 public:
  TempFile(const std::string& name, const std::string& text);
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace gltf_writer
