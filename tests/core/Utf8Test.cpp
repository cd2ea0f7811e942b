#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

namespace vd {
namespace {

struct Utf8Case {
  const char* text;
  bool valid;
};

// Valid text, and the ill-formed kinds that must not pass as UTF-8.
const Utf8Case kCases[] = {
    {"", true},
    {"Caf\xC3\xA9", true},
    {"\xE2\x82\xAC 5", true},
    {"\xF0\x9F\x95\x90", true},
    {"Caf\xE9", false},           // a Windows-1252 byte
    {"\xC0\xAF", false},          // overlong
    {"\xED\xA0\x80", false},      // a surrogate
    {"\xF4\x90\x80\x80", false},  // past U+10FFFF
    {"\xE2\x82", false},          // cut short
    {"\x80", false},              // a lone continuation byte
};

TEST(Utf8, TellsWellFormedFromIllFormed) {
  for (const Utf8Case& c : kCases) EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Utf8, CutsOnlyBetweenCharacters) {
  const std::string text =
      "a\xC3\xA9\xE2\x82\xAC"
      "b";  // a é € b
  EXPECT_EQ(Utf8FirstCharacters(text, 2), "a\xC3\xA9");
  EXPECT_EQ(Utf8FirstCharacters(text, 9), text);
  EXPECT_EQ(Utf8FirstBytes(text, 4), "a\xC3\xA9");  // the euro sign does not fit
  EXPECT_EQ(Utf8FirstBytes(text, 6), "a\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(Utf8FirstBytes(text, 0), "");
}

TEST(Utf8, AppendsEveryRangeOfCodePoints) {
  std::string out;
  for (char32_t cp : {U'A', U'\u00E9', U'\u20AC', U'\U0001F550'}) AppendUtf8(out, cp);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x95\x90");
  EXPECT_TRUE(IsValidUtf8(out));
}

TEST(Utf8, Windows1252ToUtf8) {
  EXPECT_EQ(Cp1252ToUtf8("Caf\xE9 \x80 \x9F \x81"), "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xB8 \xC2\x81");
}

// The choice is made for the text as a whole: one byte that is not UTF-8 makes every byte
// Windows-1252, the ones that looked like UTF-8 too.
TEST(Utf8, EightBitTextIsUtf8OnlyWhenAllOfItIs) {
  EXPECT_EQ(Utf8OrCp1252("Caf\xC3\xA9"), "Caf\xC3\xA9");
  EXPECT_EQ(Utf8OrCp1252(""), "");
  EXPECT_EQ(Utf8OrCp1252("\xC3\xA9 \xE9"), "\xC3\x83\xC2\xA9 \xC3\xA9");
}

struct Utf16Case {
  std::string utf16le;
  std::string utf8;
  bool exact;
};

// Both directions over every width of character, zeros included; the last rows cannot be
// exact and say so.
const Utf16Case kUtf16Cases[] = {
    {std::string("A\0\0\0", 4), std::string("A\0", 2), true},
    {std::string("\xE9\0\xAC\x20", 4), "\xC3\xA9\xE2\x82\xAC", true},
    {"\x3D\xD8\x50\xDD", "\xF0\x9F\x95\x90", true},
    {"", "", true},
    {std::string("\x3D\xD8"
                 "A\0",
                 4),
     "\xEF\xBF\xBD"
     "A",
     false},                               // a lone high surrogate
    {std::string("A\0B", 3), "A", false},  // an odd last byte
};

TEST(Utf8, Utf16LeBothWays) {
  for (const Utf16Case& c : kUtf16Cases) {
    bool exact = !c.exact;
    EXPECT_EQ(Utf16LeToUtf8(c.utf16le, &exact), c.utf8);
    EXPECT_EQ(exact, c.exact);
    if (c.exact) {
      EXPECT_EQ(Utf8ToUtf16Le(c.utf8), c.utf16le);
    }
  }
  EXPECT_EQ(Utf8ToUtf16Le("a\xE9"), std::string("a\0\xFD\xFF", 4));  // ill-formed: U+FFFD
}

}  // namespace
}  // namespace vd
