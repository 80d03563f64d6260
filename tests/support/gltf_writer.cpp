/*
 * Builds small glTF files as JSON text, with the binary data embedded as a base64 URI. Builder
 * gathers one buffer, and each array added to it gets its own view and accessor. File joins them
 * around the caller's members, which refer to arrays by the numbers Floats and Shorts returned, so
 * the arrays are added first. SlidingNode runs that sequence for one animated node, and TempFile
 * puts such text on disk for as long as the object lives.
 */
#include "tests/support/gltf_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace gltf_writer {
namespace {

// Three bytes become four digits; bytes missing from the last group count as zero and their digits
// become '='. The single byte 0x4D gives the group 0x4D0000, whose first two digits are 19 and 16,
// so the text is "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t group = (uint32_t(bytes[i]) << 16) |
                           (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
  }
  return text;
}

std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i > 0 ? ", " : "") + items[i];
  return text;
}

}  // namespace

int Builder::Floats(const std::vector<float>& values, const std::string& type, size_t count,
                    const std::string& bounds) {
  return Add(values.data(), values.size() * sizeof(float), 5126, type, count, bounds);
}

int Builder::Shorts(const std::vector<uint16_t>& values, const std::string& type, size_t count) {
  return Add(values.data(), values.size() * sizeof(uint16_t), 5123, type, count, "");
}

// `count` is the number of elements, not of scalars, and is written as given: two VEC3 values are
// six floats, 24 bytes, count 2.
int Builder::Add(const void* data, size_t bytes, int componentType, const std::string& type,
                 size_t count, const std::string& bounds) {
  // Every view starts on a four-byte boundary, as float data needs.
  while (buffer_.size() % 4 != 0) buffer_.push_back(0);
  // Taken after the padding. Three shorts at offset 0 fill 6 bytes, so the next array starts at 8
  // while the first view's length stays 6.
  const size_t offset = buffer_.size();
  const uint8_t* raw = static_cast<const uint8_t*>(data);
  buffer_.insert(buffer_.end(), raw, raw + bytes);
  views_.push_back(R"({"buffer": 0, "byteOffset": )" + std::to_string(offset) +
                   R"(, "byteLength": )" + std::to_string(bytes) + "}");
  // The view was pushed just above, so the last index is its own.
  accessors_.push_back(R"({"bufferView": )" + std::to_string(views_.size() - 1) +
                       R"(, "componentType": )" + std::to_string(componentType) + R"(, "count": )" +
                       std::to_string(count) + R"(, "type": ")" + type + "\"" +
                       (bounds.empty() ? "" : ", " + bounds) + "}");
  return static_cast<int>(accessors_.size() - 1);
}

std::string Builder::File(const std::string& members) const {
  return R"({"asset": {"version": "2.0"}, )" + members + R"(, "buffers": [{"byteLength": )" +
         std::to_string(buffer_.size()) + R"(, "uri": "data:application/octet-stream;base64,)" +
         Base64(buffer_) + R"("}], "bufferViews": [)" + Join(views_) + R"(], "accessors": [)" +
         Join(accessors_) + "]}";
}

// Works only inside a running test, since the test's name goes into the path.
TempFile::TempFile(const std::string& name, const std::string& text) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  path_ = (std::filesystem::path(::testing::TempDir()) /
           ("kestrove_" + std::to_string(::getpid()) + "_" + test->name() + "_" + name))
              .string();
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // constructor returns.
  std::ofstream(path_, std::ios::binary) << text;
}

TempFile::~TempFile() { std::remove(path_.c_str()); }

// `times` must not be empty, and its rising order makes the first and last entries the bounds.
// `moves` needs three values for each time.
std::string SlidingNode(const std::vector<float>& times, const std::vector<float>& moves) {
  Builder data;
  const int input = data.Floats(times, "SCALAR", times.size(),
                                "\"min\": [" + std::to_string(times.front()) + "], \"max\": [" +
                                    std::to_string(times.back()) + "]");
  const int output = data.Floats(moves, "VEC3", times.size());
  return data.File(R"("scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"name": "mover"}],
    "animations": [{"name": "slide", "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}],
                    "samplers": [{"input": )" +
                   std::to_string(input) + R"(, "output": )" + std::to_string(output) + "}]}]");
}

}  // namespace gltf_writer
