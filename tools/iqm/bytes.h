// Little-endian bytes of the file's fields, put and taken the same way on
// every build whatever the machine's own byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace iqm {

inline void PutU32(std::vector<unsigned char>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * i));
}

inline void PutU16(std::vector<unsigned char>& out, size_t at, uint16_t value) {
  out[at] = static_cast<unsigned char>(value);
  out[at + 1] = static_cast<unsigned char>(value >> 8);
}

inline void PutF32(std::vector<unsigned char>& out, size_t at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, at, bits);
}

inline uint32_t GetU32(const unsigned char* at) {
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline uint16_t GetU16(const unsigned char* at) { return uint16_t(at[0] | at[1] << 8); }

inline float GetF32(const unsigned char* at) {
  const uint32_t bits = GetU32(at);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

}  // namespace iqm
