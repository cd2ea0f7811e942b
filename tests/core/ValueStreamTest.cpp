/*
 * Tests the tagged binary value format that TWriter writes into a TMemoryStream and TReader reads
 * back. It covers integers in the narrowest of three widths, dates as 10-byte extended floats,
 * strings in short, long, UTF-8 and UTF-16 forms, and booleans as a lone tag byte. Writing tests
 * compare the bytes from Written with an exact expected sequence. Reading tests wrap bytes in a
 * TMemoryStream and check both the value and that the stream is used up. The extended-float
 * conversions are also checked against the x87 unit where it exists, and bad input must raise
 * EReadError with one of two messages.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/stream/EReadError.h"
#include "platform/stream/TMemoryStream.h"
#include "platform/stream/TReader.h"
#include "platform/stream/TWriter.h"

namespace vd {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the callback against a writer over a fresh, empty stream and returns every byte in the
// stream once the callback has returned.
Bytes Written(const std::function<void(TWriter&)>& write) {
  TMemoryStream stream;
  TWriter writer(stream);
  write(writer);
  return stream.Bytes();
}

// head is taken by value, so the caller's vector is untouched; the characters of tail are appended
// as raw bytes, e.g. {0x06, 0x03} and "Tea" give five bytes.
Bytes Concat(Bytes head, const std::string& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Doubles are compared by bit pattern so that 0.0 and -0.0 differ and a NaN can equal itself with
// its payload, which == cannot express.
std::uint64_t Bits(double d) {
  return std::bit_cast<std::uint64_t>(d);
}

// ---- integers -------------------------------------------------------------------------

struct IntCase {
  std::int32_t value;
  // The whole item, tag byte first, with the value in little-endian order.
  Bytes bytes;
};

class IntegerItem : public ::testing::TestWithParam<IntCase> {};

// The cases show the width rule: -128..127 takes tag 0x02 and one byte, -32768..32767 takes 0x03
// and two, anything else 0x04 and four; 200 does not fit a signed byte, so it becomes 0x03 C8 00.
// Remaining() of 0 proves the reader took exactly those bytes.
TEST_P(IntegerItem, TakesTheSmallestFormAndReadsBack) {
  const IntCase& c = GetParam();
  EXPECT_EQ(Written([&](TWriter& w) { w.WriteInteger(c.value); }), c.bytes);
  TMemoryStream stream(c.bytes);
  TReader reader(stream);
  EXPECT_EQ(reader.ReadInteger(), c.value);
  EXPECT_EQ(stream.Remaining(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Values, IntegerItem,
    ::testing::Values(IntCase{0, {0x02, 0x00}}, IntCase{1, {0x02, 0x01}},
                      IntCase{127, {0x02, 0x7F}}, IntCase{-1, {0x02, 0xFF}},
                      IntCase{-128, {0x02, 0x80}}, IntCase{128, {0x03, 0x80, 0x00}},
                      IntCase{200, {0x03, 0xC8, 0x00}}, IntCase{-129, {0x03, 0x7F, 0xFF}},
                      IntCase{32767, {0x03, 0xFF, 0x7F}}, IntCase{-32768, {0x03, 0x00, 0x80}},
                      IntCase{32768, {0x04, 0x00, 0x80, 0x00, 0x00}},
                      IntCase{40000, {0x04, 0x40, 0x9C, 0x00, 0x00}},
                      IntCase{-32769, {0x04, 0xFF, 0x7F, 0xFF, 0xFF}},
                      IntCase{INT32_MAX, {0x04, 0xFF, 0xFF, 0xFF, 0x7F}},
                      IntCase{INT32_MIN, {0x04, 0x00, 0x00, 0x00, 0x80}}));

// ---- date-time as extended ------------------------------------------------------------

TEST(DateItem, IsTheExtendedFormOfTheDouble) {
  // Tag 0x05 and ten bytes: the significand 0x9668B00000000000 in little-endian order, then
  // 0x400E, an exponent of 2^15, since 38504 lies between 32768 and 65536.
  EXPECT_EQ(Written([](TWriter& w) { w.WriteDate(38504.6875); }),
            (Bytes{0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x68, 0x96, 0x0E, 0x40}));
}

struct ExtCase {
  const char* name;
  double value;
  // Bytes 0-7 hold the 64-bit significand with its explicit integer bit, bytes 8-9 the sign bit
  // and a 15-bit exponent biased by 0x3FFF; 1.0 is significand 1 << 63 with 0x3FFF.
  Bytes extended;  // the 10 bytes after the tag
};

// Lets gtest print the case name rather than a dump of the struct when a case fails.
std::ostream& operator<<(std::ostream& os, const ExtCase& c) {
  return os << c.name;
}

class DateRoundTrip : public ::testing::TestWithParam<ExtCase> {};

TEST_P(DateRoundTrip, WritesTheExactExtendedAndReadsTheSameBits) {
  const ExtCase& c = GetParam();
  const Bytes bytes = Written([&](TWriter& w) { w.WriteDate(c.value); });
  // One tag byte plus ten; ASSERT stops the test before the slice below could run on a shorter
  // vector.
  ASSERT_EQ(bytes.size(), 11u);
  EXPECT_EQ(Bytes(bytes.begin() + 1, bytes.end()), c.extended);
  TMemoryStream stream(bytes);
  TReader reader(stream);
  EXPECT_EQ(Bits(reader.ReadDate()), Bits(c.value));
}

// Quiet bit clear, payload 1. The expected extended form keeps it signaling, with the payload
// moved up 11 bits to 0x800 under the integer bit.
const double kSignalingNaN = std::bit_cast<double>(std::uint64_t{0x7FF0000000000001});
const double kNegativeQuietNaNWithPayload =
    std::bit_cast<double>(std::uint64_t{0xFFF8000000ABCDEF});

// Every double is exact in the wider format, so no row rounds; the smallest subnormal, 2^-1074,
// becomes a normal extended with exponent 0x3FFF - 1074 = 0x3BCD.
const ExtCase kExtCases[] = {
    {"Zero", 0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
    {"NegativeZero", -0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
    {"One", 1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
    {"MinusTwo", -2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
    {"SmallestSubnormal",
     std::numeric_limits<double>::denorm_min(),
     {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B}},
    {"LargestSubnormal",
     std::bit_cast<double>(std::uint64_t{0x000FFFFFFFFFFFFF}),
     {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x3C}},
    {"SmallestNormal", DBL_MIN, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x3C}},
    {"Largest", DBL_MAX, {0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x43}},
    {"Infinity", HUGE_VAL, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    {"MinusInfinity", -HUGE_VAL, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
    {"QuietNaN",
     std::bit_cast<double>(std::uint64_t{0x7FF8000000000000}),
     {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F}},
    {"SignalingNaNKeepsItsPayload", kSignalingNaN, {0x00, 0x08, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
    {"NegativeNaNKeepsItsPayload",
     kNegativeQuietNaNWithPayload,
     {0x00, 0x78, 0x6F, 0x5E, 0x05, 0x00, 0x00, 0xC0, 0xFF, 0xFF}},
    {"ADate", 38504.6875, {0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x68, 0x96, 0x0E, 0x40}},
};

// The name lambda turns each case name into the test name, so names must stay letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Doubles, DateRoundTrip, ::testing::ValuesIn(kExtCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Random 64-bit patterns reach NaNs, subnormals and infinities alike; the fixed seed makes a
// failure repeatable, and the message gives the failing pattern in hex.
TEST(DateRoundTrip, ManyDoublesComeBackBitForBit) {
  std::mt19937_64 random(20050601);
  for (int i = 0; i < 20000; ++i) {
    const double value = std::bit_cast<double>(random());
    const Bytes bytes = Written([&](TWriter& w) { w.WriteDate(value); });
    TMemoryStream stream(bytes);
    TReader reader(stream);
    ASSERT_EQ(Bits(reader.ReadDate()), Bits(value)) << std::hex << Bits(value);
  }
}

// Lays out the ten bytes as the reader expects them: the significand low byte first, then the sign
// and exponent, also low byte first.
Bytes Extended(std::uint64_t significand, std::uint16_t signAndExponent) {
  Bytes b(10);
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  b[8] = static_cast<std::uint8_t>(signAndExponent);
  b[9] = static_cast<std::uint8_t>(signAndExponent >> 8);
  return b;
}

struct NarrowCase {
  const char* name;
  std::uint64_t significand;
  std::uint16_t signAndExponent;
  // The bit pattern of the double the conversion must give.
  std::uint64_t expectedBits;
};

std::ostream& operator<<(std::ostream& os, const NarrowCase& c) {
  return os << c.name;
}

class ExtendedToDouble : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(ExtendedToDouble, RoundsToNearestEven) {
  const NarrowCase& c = GetParam();
  const Bytes ext = Extended(c.significand, c.signAndExponent);
  EXPECT_EQ(Bits(TReader::ExtendedToDouble(ext.data())), c.expectedBits)
      << std::hex << c.expectedBits;
}

// The explicit integer bit; alone with exponent 0x3FFF it is exactly 1.0.
constexpr std::uint64_t kOne = std::uint64_t{1} << 63;

// A double keeps 52 fraction bits below the integer bit, so 11 low significand bits are dropped
// and 0x400 is exactly half a unit. kOne|0x400 is a tie with an even last kept bit and stays 1.0;
// kOne|0xC00 is a tie with an odd one (0x800 is one unit) and rounds up to fraction 2. Exponent
// 0x3BCC is 2^-1075, half the smallest subnormal.
const NarrowCase kNarrowCases[] = {
    {"HalfwayToEvenStaysDown", kOne | 0x400, 0x3FFF, 0x3FF0000000000000},
    {"HalfwayFromOddGoesUp", kOne | 0xC00, 0x3FFF, 0x3FF0000000000002},
    {"AboveHalfwayGoesUp", kOne | 0x401, 0x3FFF, 0x3FF0000000000001},
    {"BelowHalfwayGoesDown", kOne | 0x3FF, 0x3FFF, 0x3FF0000000000000},
    {"CarryIntoTheNextPower", ~std::uint64_t{0}, 0x3FFF, 0x4000000000000000},
    {"JustAboveTheLargestDoubleRoundsToIt", ~std::uint64_t{0} << 11 | 0x3FF, 0x43FE,
     0x7FEFFFFFFFFFFFFF},
    {"HalfAnUnitAboveTheLargestDoubleIsInfinity", ~std::uint64_t{0} << 10, 0x43FE,
     0x7FF0000000000000},
    {"TooLargeIsInfinity", kOne, 0x5000, 0x7FF0000000000000},
    {"TooLargeNegativeIsMinusInfinity", kOne, 0xD000, 0xFFF0000000000000},
    {"LargestExtendedIsInfinity", ~std::uint64_t{0}, 0x7FFE, 0x7FF0000000000000},
    {"TooSmallIsZero", kOne, 0x2000, 0x0000000000000000},
    {"TooSmallNegativeIsMinusZero", kOne, 0xA000, 0x8000000000000000},
    {"SmallestExtendedDenormalIsZero", 1, 0x0000, 0x0000000000000000},
    {"HalfTheSmallestSubnormalTiesToZero", kOne, 0x3BCC, 0x0000000000000000},
    {"AboveHalfTheSmallestSubnormalRoundsUp", kOne | 1, 0x3BCC, 0x0000000000000001},
    {"SubnormalHalfwayFromOddGoesUp", kOne | (std::uint64_t{1} << 62) | (std::uint64_t{1} << 61),
     0x3BCE, 0x0000000000000004},
    {"SubnormalCarryIntoTheSmallestNormal", ~std::uint64_t{0}, 0x3C00, 0x0010000000000000},
    {"UnnormalTakenByValue", std::uint64_t{1} << 62, 0x4000, 0x3FF0000000000000},
    {"PseudoDenormalTakenByValue", kOne, 0x0000, 0x0000000000000000},
    {"PseudoInfinityIsNaN", 0, 0x7FFF, 0x7FF8000000000000},
    {"NaNWithOnlyLowPayloadBitsStaysNaN", kOne | 1, 0x7FFF, 0x7FF8000000000000},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExtendedToDouble, ::testing::ValuesIn(kNarrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// The x87 unit itself is the reference: its conversion rounds to nearest, ties to even.
TEST(ExtendedToDouble, AgreesWithTheFloatingPointUnit) {
  // Compiled only on x86 with a 64-bit long double mantissa, where a long double holds the same
  // ten bytes; the seed is fixed so failures repeat.
  std::mt19937_64 random(1899);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t significand = random();
    const auto top = static_cast<std::uint16_t>(random());
    // Bring most exponents near the double range, where the rounding is interesting.
    std::uint16_t signAndExponent = top;
    // Three cases in four keep the sign but move the exponent into 0x3BC0..0x443F (0x3BC0 +
    // 0x87F), which spans from below the smallest subnormal (0x3BCD) to past the largest double
    // (0x43FE).
    if (i % 4 != 0) signAndExponent = (top & 0x8000) | (0x3BC0 + (top & 0x0FFF) % 0x880);
    const int exponent = signAndExponent & 0x7FFF;
    if (exponent == 0x7FFF) continue;  // NaN payloads are kept, the unit would quieten them
    // Only the encodings the unit accepts: the integer bit set exactly when normal.
    significand = exponent == 0 ? significand & ~kOne : significand | kOne;
    const Bytes ext = Extended(significand, signAndExponent);
    long double reference = 0;
    // The same ten bytes become a real long double, and its hardware conversion to double is the
    // expected value.
    std::memcpy(&reference, ext.data(), 10);
    const auto expected = static_cast<double>(reference);
    ASSERT_EQ(Bits(TReader::ExtendedToDouble(ext.data())), Bits(expected))
        << std::hex << significand << " " << signAndExponent;
  }
}

// The reverse direction: hardware widening of a random double must match DoubleToExtended byte for
// byte. NaNs are skipped because the hardware is not taken as the reference for payloads, and only
// the first ten bytes of the zeroed 16-byte buffer are compared.
TEST(DoubleToExtended, AgreesWithTheFloatingPointUnit) {
  std::mt19937_64 random(2005);
  for (int i = 0; i < 50000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (std::isnan(value)) continue;
    const long double widened = value;
    std::uint8_t expected[16] = {};
    std::memcpy(expected, &widened, 10);
    std::uint8_t actual[10];
    TWriter::DoubleToExtended(value, actual);
    ASSERT_EQ(std::memcmp(actual, expected, 10), 0) << value;
  }
}
#endif

// ReadDate also takes an integer item as a whole number of days, sign included: 0xFE as a signed
// byte is -2.
TEST(DateItem, AnIntegerItemIsAWholeNumberOfDays) {
  struct {
    Bytes bytes;
    double days;
  } cases[] = {{{0x02, 0x05}, 5.0},
               {{0x02, 0xFE}, -2.0},
               {{0x03, 0xC8, 0x00}, 200.0},
               {{0x04, 0x68, 0x96, 0x00, 0x00}, 38504.0}};
  for (const auto& c : cases) {
    TMemoryStream stream(c.bytes);
    TReader reader(stream);
    EXPECT_EQ(reader.ReadDate(), c.days);
  }
}

// ---- strings --------------------------------------------------------------------------

struct StringCase {
  const char* name;
  std::string text;  // UTF-8, as the program holds it
  // Tag and length only; Concat appends the text after them in the test.
  Bytes head;        // tag and length, the bytes of the text follow
};

std::ostream& operator<<(std::ostream& os, const StringCase& c) {
  return os << c.name;
}

class StringItem : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringItem, WritesTagLengthAndBytesAndReadsBack) {
  const StringCase& c = GetParam();
  const Bytes expected = Concat(c.head, c.text);
  EXPECT_EQ(Written([&](TWriter& w) { w.WriteString(c.text); }), expected);
  TMemoryStream stream(expected);
  TReader reader(stream);
  EXPECT_EQ(reader.ReadString(), c.text);
  EXPECT_EQ(stream.Remaining(), 0u);
}

// The rows show the writer's choice: text with no byte above 0x7F (a zero byte counts as such) and
// at most 255 bytes uses 0x06 and a one-byte length, longer such text uses 0x0C and a four-byte
// length, and any other byte forces 0x14 at every length. Lengths count UTF-8 bytes: "Café" is 5,
// and 300 is 2C 01 00 00.
const StringCase kStringCases[] = {
    {"Empty", "", {0x06, 0x00}},
    {"Tea", "Tea", {0x06, 0x03}},
    {"Cafe", "Caf\xC3\xA9", {0x14, 0x05, 0x00, 0x00, 0x00}},
    {"Ascii255UsesTheShortForm", std::string(255, 'x'), {0x06, 0xFF}},
    {"Ascii256UsesTheLongForm", std::string(256, 'x'), {0x0C, 0x00, 0x01, 0x00, 0x00}},
    {"Ascii300",
     std::string(150, 'a') + "\r\n" + std::string(148, 'b'),
     {0x0C, 0x2C, 0x01, 0x00, 0x00}},
    {"ShortNonAsciiUsesUtf8", "\xE2\x82\xAC", {0x14, 0x03, 0x00, 0x00, 0x00}},
    {"LongNonAsciiUsesUtf8", std::string(299, 'x') + "\xC3\xA9", {0x14, 0x2D, 0x01, 0x00, 0x00}},
    {"EmbeddedZeroByte", std::string("a\0b", 3), {0x06, 0x03}},
};

INSTANTIATE_TEST_SUITE_P(Texts, StringItem, ::testing::ValuesIn(kStringCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
  const char* name;
  Bytes bytes;
  std::string text;
};

std::ostream& operator<<(std::ostream& os, const ReadCase& c) {
  return os << c.name;
}

class ForeignString : public ::testing::TestWithParam<ReadCase> {};

// These forms come only from other writers; each must still come out as UTF-8 and use up the
// stream.
TEST_P(ForeignString, IsReadAsUtf8) {
  const ReadCase& c = GetParam();
  TMemoryStream stream(c.bytes);
  TReader reader(stream);
  EXPECT_EQ(reader.ReadString(), c.text);
  EXPECT_EQ(stream.Remaining(), 0u);
}

// Tag 0x12 is UTF-16LE with its count in 16-bit units, so 2 means four bytes, and each lone
// surrogate becomes U+FFFD. Text under 0x06 or 0x0C is kept only when it is well-formed UTF-8,
// otherwise every byte is read as Windows-1252. Bad 0x14 text gets one U+FFFD for a cut sequence
// (E2 82) but three for an encoded surrogate (ED A0 80).
const ReadCase kForeignStrings[] = {
    {"Utf16", {0x12, 0x02, 0x00, 0x00, 0x00, 'h', 0x00, 'i', 0x00}, "hi"},
    {"Utf16Empty", {0x12, 0x00, 0x00, 0x00, 0x00}, ""},
    {"Utf16Latin", {0x12, 0x02, 0x00, 0x00, 0x00, 0xE9, 0x00, 0xAC, 0x20}, "\xC3\xA9\xE2\x82\xAC"},
    {"Utf16SurrogatePair",
     {0x12, 0x02, 0x00, 0x00, 0x00, 0x3D, 0xD8, 0x00, 0xDE},
     "\xF0\x9F\x98\x80"},
    {"Utf16LoneHighSurrogate",
     {0x12, 0x02, 0x00, 0x00, 0x00, 0x3D, 0xD8, 'a', 0x00},
     "\xEF\xBF\xBD"
     "a"},
    {"Utf16LoneLowSurrogate", {0x12, 0x01, 0x00, 0x00, 0x00, 0x00, 0xDE}, "\xEF\xBF\xBD"},
    {"Utf16HighSurrogateAtTheEnd", {0x12, 0x01, 0x00, 0x00, 0x00, 0x00, 0xD8}, "\xEF\xBF\xBD"},
    {"ShortAnsiTextIsWindows1252", {0x06, 0x04, 'C', 'a', 'f', 0xE9}, "Caf\xC3\xA9"},
    {"LongAnsiTextIsWindows1252",
     {0x0C, 0x02, 0x00, 0x00, 0x00, 0x80, 0xFF},
     "\xE2\x82\xAC\xC3\xBF"},
    {"Windows1252HighControls",
     {0x06, 0x07, 0x80, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F},
     "\xE2\x82\xAC\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC5\xB8"},
    {"Windows1252Quotes",
     {0x06, 0x04, 0x91, 0x92, 0x93, 0x94},
     "\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D"},
    {"ValidUtf8InTheShortFormIsKept", {0x06, 0x02, 0xC3, 0xA9}, "\xC3\xA9"},
    {"OverlongUtf8IsWindows1252", {0x06, 0x02, 0xC0, 0xAF}, "\xC3\x80\xC2\xAF"},
    {"BrokenUtf8IsReplaced",
     {0x14, 0x03, 0x00, 0x00, 0x00, 0xC3, '(', 0xFF},
     "\xEF\xBF\xBD(\xEF\xBF\xBD"},
    {"CutUtf8SequenceIsOneReplacement",
     {0x14, 0x03, 0x00, 0x00, 0x00, 'a', 0xE2, 0x82},
     "a\xEF\xBF\xBD"},
    {"EncodedSurrogateIsReplaced",
     {0x14, 0x03, 0x00, 0x00, 0x00, 0xED, 0xA0, 0x80},
     "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
};

INSTANTIATE_TEST_SUITE_P(Encodings, ForeignString, ::testing::ValuesIn(kForeignStrings),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- booleans -------------------------------------------------------------------------

TEST(BooleanItem, IsOneTagByte) {
  EXPECT_EQ(Written([](TWriter& w) {
              // Both calls must append in order: true is the lone byte 0x09, false is 0x08.
              w.WriteBoolean(true);
              w.WriteBoolean(false);
            }),
            (Bytes{0x09, 0x08}));
}

// Every byte other than 9, not just 0x08, reads as false, and reading the integer 7 next shows a
// boolean takes exactly one byte.
TEST(BooleanItem, OnlyNineIsTrueAndNothingFollowsTheByte) {
  for (int b = 0; b < 256; ++b) {
    TMemoryStream stream(Bytes{static_cast<std::uint8_t>(b), 0x02, 0x07});
    TReader reader(stream);
    EXPECT_EQ(reader.ReadBoolean(), b == 9) << b;
    EXPECT_EQ(reader.ReadInteger(), 7) << b;
  }
}

// ---- errors ---------------------------------------------------------------------------

enum class Item { Integer, Date, String, Boolean };

struct ErrorCase {
  const char* name;
  Item item;
  Bytes bytes;
  const char* message;
};

std::ostream& operator<<(std::ostream& os, const ErrorCase& c) {
  return os << c.name;
}

class ReadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReadError, RaisesWithItsMessage) {
  const ErrorCase& c = GetParam();
  TMemoryStream stream(c.bytes);
  TReader reader(stream);
  try {
    switch (c.item) {
      case Item::Integer:
        reader.ReadInteger();
        break;
      case Item::Date:
        reader.ReadDate();
        break;
      case Item::String:
        reader.ReadString();
        break;
      case Item::Boolean:
        reader.ReadBoolean();
        break;
    }
    // FAIL is reached only if the read returned without throwing.
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
  // Checked on every path: a failed read must not leave the position past the end of the data.
  EXPECT_LE(stream.Position(), stream.Size());
}

// Raised when the data runs out or a length is negative or larger than what remains.
constexpr const char* kRead = "Stream read error";
// Raised when the tag does not fit the item asked for, or is unknown.
constexpr const char* kInvalid = "Invalid property value";

// Lengths are read as signed 32-bit values, so 0xFFFFFFFF is -1 and is rejected like a too-large
// one. In Utf16CountOfBytesNotUnits, a count of 2 needs four bytes but only two follow.
const ErrorCase kErrorCases[] = {
    {"IntegerOfNothing", Item::Integer, {}, kRead},
    {"IntegerCutInt8", Item::Integer, {0x02}, kRead},
    {"IntegerCutInt16", Item::Integer, {0x03, 0x01}, kRead},
    {"IntegerCutInt32", Item::Integer, {0x04, 0x01, 0x02, 0x03}, kRead},
    {"IntegerFromString", Item::Integer, {0x06, 0x00}, kInvalid},
    {"IntegerFromDate", Item::Integer, {0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, kInvalid},
    {"IntegerFromBoolean", Item::Integer, {0x09}, kInvalid},
    {"IntegerFromUnknownTag", Item::Integer, {0x00}, kInvalid},
    {"DateOfNothing", Item::Date, {}, kRead},
    {"DateCut", Item::Date, {0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0x68, 0x96, 0x0E}, kRead},
    {"DateCutInteger", Item::Date, {0x03, 0x05}, kRead},
    {"DateFromString", Item::Date, {0x06, 0x00}, kInvalid},
    {"DateFromBoolean", Item::Date, {0x08}, kInvalid},
    {"StringOfNothing", Item::String, {}, kRead},
    {"StringWithoutLength", Item::String, {0x06}, kRead},
    {"StringLongerThanTheData", Item::String, {0x06, 0x05, 'a', 'b'}, kRead},
    {"LongStringCutLength", Item::String, {0x0C, 0x05, 0x00}, kRead},
    {"LongStringNegativeLength", Item::String, {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}, kRead},
    {"LongStringMostNegativeLength", Item::String, {0x0C, 0x00, 0x00, 0x00, 0x80, 'a'}, kRead},
    {"LongStringHugeLength", Item::String, {0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}, kRead},
    {"Utf8StringNegativeLength", Item::String, {0x14, 0xFE, 0xFF, 0xFF, 0xFF}, kRead},
    {"Utf8StringHugeLength", Item::String, {0x14, 0xF0, 0xFF, 0xFF, 0x7F, 0xC3, 0xA9}, kRead},
    {"Utf16NegativeCount", Item::String, {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, kRead},
    {"Utf16HugeCount", Item::String, {0x12, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, kRead},
    {"Utf16CountOfBytesNotUnits", Item::String, {0x12, 0x02, 0x00, 0x00, 0x00, 'a', 0}, kRead},
    {"Utf16HalfAUnit", Item::String, {0x12, 0x01, 0x00, 0x00, 0x00, 'a'}, kRead},
    {"StringFromInteger", Item::String, {0x02, 0x00}, kInvalid},
    {"StringFromFalse", Item::String, {0x08}, kInvalid},
    {"StringFromDate", Item::String, {0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, kInvalid},
    {"BooleanOfNothing", Item::Boolean, {}, kRead},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadError, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the stream itself ----------------------------------------------------------------

TEST(TMemoryStream, ReadsWhatIsThereAndWritesAtThePosition) {
  // Writing at position 2 overwrites "cd" in place and does not insert. Reading 8 bytes at
  // position 4 returns only the 2 that are left, and out was zeroed so "ef" ends with a
  // terminator. After a seek past the end, reads return 0 and Remaining() stays 0.
  TMemoryStream stream;
  stream.Write("abcdef", 6);
  stream.SetPosition(2);
  stream.Write("XY", 2);
  EXPECT_EQ(stream.Bytes(), (Bytes{'a', 'b', 'X', 'Y', 'e', 'f'}));
  stream.SetPosition(4);
  char out[8] = {};
  EXPECT_EQ(stream.Read(out, sizeof out), 2u);
  EXPECT_STREQ(out, "ef");
  EXPECT_EQ(stream.Remaining(), 0u);
  stream.SetPosition(100);
  EXPECT_EQ(stream.Read(out, 1), 0u);
  EXPECT_EQ(stream.Remaining(), 0u);
}

}  // namespace
}  // namespace vd
