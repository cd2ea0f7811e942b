/*
 * Encodes integers, dates, strings and booleans as tagged items written to the stream. Each public
 * writer picks a tag from the value's range or content. WriteHead then emits the tag and any
 * little-endian length or value bytes in one Write, and strings append their bytes after it.
 * DoubleToExtended widens a double into the 10-byte x87 layout that WriteDate puts behind tag 5.
 */
#include "platform/stream/TWriter.h"

#include <bit>
#include <limits>
#include <stdexcept>

#include "platform/text/Utf8.h"

namespace vd {

void TWriter::WriteHead(TValueType type, std::uint32_t value, int length) {
  // One write for the tag and its bytes: the stream grows once per item, not per byte.
  std::uint8_t head[5] = {static_cast<std::uint8_t>(type)};
  // Only the low `length` bytes are kept, so -2 written in one byte becomes FE.
  for (int i = 0; i < length; ++i) head[1 + i] = static_cast<std::uint8_t>(value >> (8 * i));
  FStream.Write(head, 1 + static_cast<std::size_t>(length));
}

void TWriter::WriteInteger(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // 200 falls outside the one-byte range and goes out as tag 3 with the bytes C8 00.
  if (value >= -128 && value <= 127)
    WriteHead(TValueType::vaInt8, bits, 1);
  else if (value >= -32768 && value <= 32767)
    WriteHead(TValueType::vaInt16, bits, 2);
  else
    WriteHead(TValueType::vaInt32, bits, 4);
}

void TWriter::DoubleToExtended(double value, std::uint8_t out[10]) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  std::uint64_t significand = 0;
  int biased = 0;
  if (exponent == 0x7FF) {
    // Infinity, or a NaN whose payload moves up unchanged (quiet bit included).
    biased = 0x7FFF;
    significand = kIntegerBit | (fraction << 11);
  } else if (exponent == 0) {
    if (fraction != 0) {
      // A subnormal double is a normal extended: shift its leading 1 up to bit 63.
      const int shift = std::countl_zero(fraction);
      significand = fraction << shift;
      biased = 15372 - shift;  // fraction * 2^-1074 == significand * 2^(biased - 16383 - 63)
    }
  } else {
    // Rebiasing keeps the value exact: 1.0 has exponent 1023, which becomes 0x3FFF with
    // significand 0x8000000000000000.
    biased = exponent - 1023 + 16383;
    significand = kIntegerBit | (fraction << 11);
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  const std::uint16_t top = sign | static_cast<std::uint16_t>(biased);
  out[8] = static_cast<std::uint8_t>(top);
  out[9] = static_cast<std::uint8_t>(top >> 8);
}

void TWriter::WriteDate(TDateTime value) {
  std::uint8_t item[11];
  item[0] = static_cast<std::uint8_t>(TValueType::vaExtended);
  DoubleToExtended(value, item + 1);
  FStream.Write(item, sizeof item);
}

void TWriter::WriteString(std::string_view value) {
  // Longer text throws before any byte is written, so the stream never holds a partial item.
  if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("String too long for the value stream");
  const auto size = static_cast<std::uint32_t>(value.size());
  // Sizes count bytes: a 300-byte ASCII text exceeds the 1-byte length and takes tag 12.
  if (!IsAscii(value))
    WriteHead(TValueType::vaUTF8String, size, 4);
  else if (size <= 255)
    WriteHead(TValueType::vaString, size, 1);
  else
    WriteHead(TValueType::vaLString, size, 4);
  FStream.Write(value.data(), value.size());
}

void TWriter::WriteBoolean(bool value) {
  // With length 0, only the tag byte is written.
  WriteHead(value ? TValueType::vaTrue : TValueType::vaFalse, 0, 0);
}

}  // namespace vd
