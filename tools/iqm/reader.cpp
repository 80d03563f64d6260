/*
 * Reads an IQM file into a model, a document and sorted findings, within a memory limit where one
 * is given. ReadIqmFile loads the bytes and ReadIqm takes them from memory; both go through
 * ReadParsed, which parses, lets a callback decide whether the document fits, and only then builds
 * and checks it. The file's bytes are freed between parsing and building, so the peak is estimated
 * as the model plus the larger of the file and the document.
 */
#include "tools/iqm/reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/common/native_path.h"
#include "tools/iqm/document_of_model.h"
#include "tools/iqm/frame_decoding.h"
#include "tools/iqm/model_checks.h"

namespace iqm {

namespace {

// Parses, then, where `fits` agrees, builds the document and checks it.
template <typename Fits>
ReadResult ReadParsed(const unsigned char* data, size_t size, std::vector<unsigned char>* release,
                      bool keepGeometry, const Fits& fits) {
  ReadResult result;
  result.headerReadable =
      ParseIqm(data, size, result.model, result.offsets, result.result.findings);
  // After this `data` dangles when it points into `release`, so nothing below may read it.
  if (release != nullptr) std::vector<unsigned char>().swap(*release);
  // If the callback declines, the result keeps its model and parse findings but has no document
  // and no model checks.
  if (result.headerReadable && fits(result.model)) {
    result.result.document = DocumentOfModel(result.model, keepGeometry);
    CheckModel(result.model, result.offsets, result.result.document, result.result.findings);
  }
  result.result.findings.Sort();
  return result;
}

// Rounds up, so 1 byte shows as 1 MB and 1,048,577 bytes as 2 MB.
std::string Megabytes(uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

// The file's bytes, read at the size the system gives for it.
bool ReadBytes(std::FILE* file, uint64_t maxBytes, std::vector<unsigned char>& bytes,
               std::string& reason) {
  struct stat info;
  if (fstat(fileno(file), &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  // Tested before the buffer is sized, so a file over the limit is refused without allocating for
  // it.
  if ((maxBytes != 0 && size > maxBytes) || size > SIZE_MAX / 2) {
    reason = "its " + Megabytes(size) + " do not fit in --max-memory (" + Megabytes(maxBytes) + ")";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  size_t got = 0;
  // Stops at the size taken at the start, so bytes added to the file meanwhile are ignored.
  while (got < bytes.size()) {
    const size_t read = std::fread(bytes.data() + got, 1, bytes.size() - got, file);
    if (read == 0) break;
    got += read;
  }
  if (std::ferror(file) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  bytes.resize(got);  // a file that shrank as it was read
  return true;
}

}  // namespace

uint64_t ModelBytes(const Model& model) {
  return model.positions.size() * sizeof(Float3) + model.texcoords.size() * 8 +
         model.normals.size() * sizeof(Float3) + model.tangents.size() * sizeof(Float4) +
         (model.blendIndexes.size() + model.blendWeights.size() + model.colours.size()) * 4 +
         model.triangles.size() * sizeof(Triangle) * 2 + model.frames.values.size() * 2 +
         model.bounds.size() * sizeof(BoundsRecord);
}

// Even without keepGeometry, positions, blends and poses count when the frames are skinned,
// because the bounds check needs them.
uint64_t DocumentBytes(const Model& model, bool keepGeometry) {
  const bool skinned = keepGeometry || FramesAreSkinned(model);
  const uint64_t vertices = skinned ? model.positions.size() : 0;
  const uint64_t poses =
      skinned && FramesDecodable(model) ? model.frameCount * model.joints.size() : 0;
  const uint64_t skinning = vertices * (sizeof(iqe_document::Vec3) + sizeof(iqe_document::Blend)) +
                            poses * sizeof(iqe_document::Affine);
  if (!keepGeometry) return skinning;
  return skinning + model.texcoords.size() * 8 + model.normals.size() * sizeof(iqe_document::Vec3) +
         model.colours.size() * 16 + model.triangles.size() * (sizeof(Triangle) + sizeof(size_t));
}

ReadResult ReadIqm(const unsigned char* data, size_t size) {
  return ReadParsed(data, size, nullptr, true, [](const Model&) { return true; });
}

bool ReadIqmFile(const std::string& path, uint64_t maxBytes, bool keepGeometry, ReadResult& result,
                 std::string& error) {
  std::FILE* file = common::OpenStream(path, "rb");
  if (file == nullptr) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<unsigned char> bytes;
  std::string reason;
  const bool read = ReadBytes(file, maxBytes, bytes, reason);
  // The reason is already held as text, so closing the file cannot disturb it through errno.
  std::fclose(file);
  if (!read) {
    error = "cannot read " + path + ": " + reason;
    return false;
  }
  // Set by the callback below. It stays 0 when the header is unreadable, and the call then returns
  // true, leaving the findings to tell what is wrong.
  uint64_t needed = 0;
  const uint64_t fileBytes = bytes.size();
  result = ReadParsed(bytes.data(), bytes.size(), &bytes, keepGeometry, [&](const Model& model) {
    // The file's bytes are gone before the document is built.
    needed = ModelBytes(model) + std::max(fileBytes, DocumentBytes(model, keepGeometry));
    return maxBytes == 0 || needed <= maxBytes;
  });
  if (maxBytes != 0 && needed > maxBytes) {
    error = "cannot read " + path + ": checking it takes about " + Megabytes(needed) +
            ", more than --max-memory (" + Megabytes(maxBytes) + ")";
    return false;
  }
  return true;
}

}  // namespace iqm
