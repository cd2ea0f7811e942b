#pragma once

#include <cstdint>
#include <string_view>

#include "platform/stream/TMemoryStream.h"
#include "platform/stream/TValueType.h"
#include "platform/text/DateTime.h"

namespace vd {

/// Writes tagged items at the stream's position, each in the smallest form that holds it.
class TWriter {
 public:
  explicit TWriter(TMemoryStream& stream) : FStream(stream) {}

  /// Tag 2, 3 or 4 with 1, 2 or 4 little-endian bytes.
  void WriteInteger(std::int32_t value);
  /// Tag 5 with the value widened exactly to an 80-bit extended float.
  void WriteDate(TDateTime value);
  /// UTF-8 text: tag 20 when any byte is 0x80 or above, else tag 6 (up to 255 bytes) or 12.
  void WriteString(std::string_view value);
  /// Tag 9 or 8, no payload.
  void WriteBoolean(bool value);

  /// The 10 bytes of `value` as an x87 extended float: significand, then sign and exponent.
  static void DoubleToExtended(double value, std::uint8_t out[10]);

 private:
  /// The tag and the first `length` bytes of `value`, little-endian.
  void WriteHead(TValueType type, std::uint32_t value, int length);
  TMemoryStream& FStream;
};

}  // namespace vd
