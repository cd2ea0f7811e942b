#pragma once

#include <cstdint>

namespace vd {

/// The tag byte in front of every item of the value stream; it fixes the payload that follows.
enum class TValueType : std::uint8_t {
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaExtended = 5,  // a date-time as an 80-bit extended float
  vaString = 6,    // 1-byte length
  vaFalse = 8,
  vaTrue = 9,
  vaLString = 12,  // 4-byte length
  vaWString = 18,  // 4-byte count of UTF-16 units; read, never written
  vaUTF8String = 20,
};

}  // namespace vd
