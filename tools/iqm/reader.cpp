#include "tools/iqm/reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/common/native_path.h"
#include "tools/iqm/model_checks.h"

namespace iqm {

ReadResult ReadIqm(const unsigned char* data, size_t size) {
  ReadResult result;
  result.headerReadable =
      ParseIqm(data, size, result.model, result.offsets, result.result.findings);
  if (result.headerReadable) {
    result.result.document = DocumentOfModel(result.model);
    CheckModel(result.model, result.offsets, result.result.document, result.result.findings);
  }
  result.result.findings.Sort();
  return result;
}

bool ReadIqmFile(const std::string& path, ReadResult& result, std::string& error) {
  std::FILE* file = common::OpenStream(path, "rb");
  if (file == nullptr) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    bytes.insert(bytes.end(), block, block + got);
  const bool failed = std::ferror(file) != 0;
  const int code = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + path + ": " + std::strerror(code);
    return false;
  }
  result = ReadIqm(bytes.data(), bytes.size());
  return true;
}

}  // namespace iqm
