// The generator's record hash: splitmix64 of the seed and a record's identity, the same on
// every platform, so that one seed gives the same rows; and the bits of a date-time value
// as a part of that identity.
#pragma once

#include <cstdint>
#include <cstring>

namespace vesmar::gen {

inline uint64_t RecordHash(uint64_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  uint64_t z = seed * 0x9E3779B97F4A7C15ULL ^ a * 0xBF58476D1CE4E5B9ULL ^ b * 0x94D049BB133111EBULL ^ c;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

inline uint64_t ValueBits(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace vesmar::gen
