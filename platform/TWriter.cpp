/*
 * Serialises values into FStream as a one-byte TValueType tag followed by a little-endian payload.
 * WriteValue emits the tag and WriteLE the fixed-width bytes. The typed writers choose the tag
 * from the value itself: the narrowest integer width, a string form by content and length, and,
 * for a date, a ten-byte extended float built by DoubleToExtended.
 */
#include "platform/TWriter.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace vd {

void TWriter::WriteValue(TValueType type) {
  const auto tag = static_cast<std::uint8_t>(type);
  FStream.Write(&tag, 1);
}

// Emits the low `bytes` bytes of value, least significant first; `bytes` may be at most 8, the
// size of the buffer.
void TWriter::WriteLE(std::uint64_t value, int bytes) {
  std::uint8_t out[8];
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  FStream.Write(out, static_cast<std::size_t>(bytes));
}

void TWriter::WriteInteger(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  // Picks the narrowest width whose range holds the value. The low bytes of `bits` read back as
  // the same number, so 200 is vaInt16 with C8 00, and -1 is vaInt8 with FF.
  if (value >= -128 && value <= 127) {
    WriteValue(TValueType::vaInt8);
    WriteLE(bits, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(TValueType::vaInt16);
    WriteLE(bits, 2);
  } else {
    WriteValue(TValueType::vaInt32);
    WriteLE(bits, 4);
  }
}

void TWriter::DoubleToExtended(double value, std::uint8_t out[10]) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const std::uint16_t sign = (bits >> 63) ? 0x8000 : 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

  // Zero of either sign leaves both significand and biased at 0, so only the sign bit survives.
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
      // For the smallest subnormal, fraction is 1 and shift is 63, giving significand 2^63 and
      // biased 15309, that is 2^63 * 2^(15309-16383-63) = 2^-1074.
      biased = 15372 - shift;  // fraction * 2^-1074 == significand * 2^(biased - 16383 - 63)
    }
  } else {
    biased = exponent - 1023 + 16383;
    significand = kIntegerBit | (fraction << 11);
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  const std::uint16_t top = sign | static_cast<std::uint16_t>(biased);
  out[8] = static_cast<std::uint8_t>(top);
  out[9] = static_cast<std::uint8_t>(top >> 8);
}

void TWriter::WriteDate(TDateTime value) {
  std::uint8_t extended[10];
  DoubleToExtended(value, extended);
  WriteValue(TValueType::vaExtended);
  FStream.Write(extended, sizeof extended);
}

void TWriter::WriteString(std::string_view value) {
  if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::length_error("String too long for the value stream");
  const bool ascii = std::all_of(value.begin(), value.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Any byte of 0x80 or more selects the UTF-8 tag with a four-byte length, however short the
  // text.
  if (!ascii) {
    WriteValue(TValueType::vaUTF8String);
    WriteLE(value.size(), 4);
  } else if (value.size() <= 255) {
    WriteValue(TValueType::vaString);
    WriteLE(value.size(), 1);
  } else {
    WriteValue(TValueType::vaLString);
    WriteLE(value.size(), 4);
  }
  FStream.Write(value.data(), value.size());
}

void TWriter::WriteBoolean(bool value) {
  WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse);
}

}  // namespace vd
