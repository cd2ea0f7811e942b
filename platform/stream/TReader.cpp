#include "platform/stream/TReader.h"

#include "platform/text/Utf8.h"

#include <bit>
#include <limits>

namespace vd {

namespace {

constexpr const char* kReadError = "Stream read error";
constexpr const char* kInvalidValue = "Invalid property value";

constexpr char32_t kReplacement = 0xFFFD;

// Keeps well-formed UTF-8 and puts U+FFFD for every ill-formed part.
std::string SanitizeUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0, bad = 0; i < s.size();) {
    const std::size_t n = Utf8SequenceAt(s, i, bad);
    if (n == 0) {
      AppendUtf8(out, kReplacement);
      i += bad;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace

double TReader::ExtendedToDouble(const std::uint8_t in[10]) {
  std::uint64_t significand = 0;
  for (int i = 0; i < 8; ++i) significand |= std::uint64_t{in[i]} << (8 * i);
  const int top = in[8] | (in[9] << 8);
  const std::uint64_t sign = (top & 0x8000) ? std::uint64_t{1} << 63 : 0;
  const int biased = top & 0x7FFF;
  constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 52) - 1;
  constexpr std::uint64_t kExponentAll = std::uint64_t{0x7FF} << 52;
  constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;

  if (biased == 0x7FFF) {
    // Without the integer bit the x87 unit takes the encoding as invalid: a NaN.
    if (!(significand & kIntegerBit)) return std::bit_cast<double>(sign | kExponentAll | kQuietBit);
    const std::uint64_t payload = (significand >> 11) & kFractionMask;
    if ((significand << 1) == 0) return std::bit_cast<double>(sign | kExponentAll);  // infinity
    // A NaN keeps its top payload bits; one whose payload sat only in the low bits stays a NaN.
    return std::bit_cast<double>(sign | kExponentAll | (payload ? payload : kQuietBit));
  }
  if (significand == 0) return std::bit_cast<double>(sign);

  // value = significand * 2^(e - 63) with e the exponent of bit 63; denormals use 1 - bias.
  const int lead = std::countl_zero(significand);
  significand <<= lead;
  const int e = (biased == 0 ? 1 : biased) - 16383 - lead;  // exponent of the leading 1

  auto roundShift = [](std::uint64_t value, int shift) {
    // value >> shift, rounded to nearest with ties to even; shift in 1..64.
    const std::uint64_t kept = shift >= 64 ? 0 : value >> shift;
    const std::uint64_t rest = shift >= 64 ? value : value & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return kept + ((rest > half || (rest == half && (kept & 1))) ? 1 : 0);
  };

  if (e > 1023) return std::bit_cast<double>(sign | kExponentAll);
  if (e >= -1022) {
    std::uint64_t mantissa = roundShift(significand, 11);  // 53 bits, or 2^53 after a carry
    int exponent = e;
    if (mantissa >> 53) {
      mantissa >>= 1;
      ++exponent;
    }
    if (exponent > 1023) return std::bit_cast<double>(sign | kExponentAll);
    return std::bit_cast<double>(sign | (std::uint64_t(exponent + 1023) << 52) |
                                 (mantissa & kFractionMask));
  }
  // Below the normal range: the result counts units of 2^-1074. A carry into 2^52 is
  // exactly the smallest normal, which the same bit pattern encodes.
  const int shift = -e - 1011;  // 12 for e == -1023
  if (shift > 64) return std::bit_cast<double>(sign);
  return std::bit_cast<double>(sign | roundShift(significand, shift));
}

void TReader::UsedUp() {
  // What is left is used up, as a read of the whole rest would.
  if (FPos < FSize) FPos = FSize;
  if (FStream) FStream->SetPosition(FPos);
  throw EReadError(kReadError);
}

std::int32_t TReader::ReadIntegerOf(TValueType type) {
  switch (type) {
    case TValueType::vaInt8:
      return static_cast<std::int8_t>(ReadLE(1));
    case TValueType::vaInt16:
      return static_cast<std::int16_t>(ReadLE(2));
    case TValueType::vaInt32:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(4)));
    default:
      throw EReadError(kInvalidValue);
  }
}

std::int32_t TReader::ReadInteger() {
  return ReadIntegerOf(ReadValue());
}

TDateTime TReader::ReadDate() {
  const TValueType type = ReadValue();
  if (type != TValueType::vaExtended) return ReadIntegerOf(type);
  return ExtendedToDouble(Take(10));
}

std::string_view TReader::ReadCounted(std::int64_t count) {
  // Checked before anything is taken: a damaged length must not ask for more than is there.
  if (count < 0 || static_cast<std::uint64_t>(count) > Remaining()) throw EReadError(kReadError);
  const auto size = static_cast<std::size_t>(count);
  return {reinterpret_cast<const char*>(Take(size)), size};
}

std::string TReader::ReadString() {
  const TValueType type = ReadValue();
  // Nearly every stored string is short: its length byte, then the text where it lies.
  if (type == TValueType::vaString) {
    const std::size_t size = *Take(1);
    return Utf8OrCp1252({reinterpret_cast<const char*>(Take(size)), size});
  }
  switch (type) {
    case TValueType::vaLString:
      return Utf8OrCp1252(
          ReadCounted(static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(4)))));
    case TValueType::vaUTF8String:
      return SanitizeUtf8(
          ReadCounted(static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(4)))));
    case TValueType::vaWString: {
      const auto units = static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadLE(4)));
      return Utf16LeToUtf8(ReadCounted(std::int64_t{units} * 2));
    }
    default:
      throw EReadError(kInvalidValue);
  }
}

bool TReader::ReadBoolean() {
  return ReadValue() == TValueType::vaTrue;
}

}  // namespace vd
