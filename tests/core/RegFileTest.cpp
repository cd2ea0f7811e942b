// The registry editor's file, read in both forms and written as the editor writes it.
#include "platform/store/RegFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Utf8.h"

namespace vd {
namespace {

using namespace std::string_literals;

/// A version 5 file as the registry editor writes it: UTF-16LE with a byte-order mark.
std::string Version5(const std::string& text) {
  return "\xFF\xFE" + Utf8ToUtf16Le("Windows Registry Editor Version 5.00\r\n\r\n" + text);
}
// Drops the final byte, so the UTF-16 text ends halfway through a code unit, as
// FileCutInsideACharacter needs.
std::string WithoutLastByte(std::string bytes) {
  bytes.pop_back();
  return bytes;
}
std::string Regedit4(const std::string& text) {
  return "REGEDIT4\n\n" + text;
}
/// The value of a one-key file that holds one value.
TRegValue Only(const TRegFile& file) {
  // Uses EXPECT rather than ASSERT so the helper can return a value; with a wrong count, at()
  // throws and gtest reports the exception instead of reading outside the vectors.
  EXPECT_EQ(file.Keys.size(), 1u);
  EXPECT_EQ(file.Keys.at(0).Values.size(), 1u);
  return file.Keys.at(0).Values.at(0).Value;
}

const std::string kKey = "[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n";

// A named file and the single value it must parse to; the name also becomes the test's name.
struct ParseCase {
  const char* name;
  std::string file;
  TRegValue value;  // as the store keeps it
};

class ParseValue : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseValue, GivesTheStoredForm) {
  EXPECT_EQ(Only(TRegFile::Parse(GetParam().file)), GetParam().value);
}

// Expected values are {name, type number, bytes}. Text types keep their zero and are held as UTF-8
// whatever the file's encoding: hex(2) bytes 25,00,54,00,25,00,e9,00,00,00 become "%T%é" plus a
// zero, and REGEDIT4 byte E9 becomes C3 A9. dword:fffffff6 is stored little-endian as F6 FF FF FF.
// hex(1) without a zero stays without one. The s suffix keeps embedded zeros that a plain literal
// would cut off.
const ParseCase kParseCases[] = {
    {"TextWithEscapes",
     Version5(kKey + R"("Time\"Format\\"="hh \"h\" \\ nn")" + "\r\n"),
     {"Time\"Format\\", 1, "hh \"h\" \\ nn\0"s}},
    {"DefaultValue", Version5(kKey + "@=\"x\"\r\n"), {"", 1, "x\0"s}},
    {"TextOutsideAscii",
     Version5(kKey + "\"Font\"=\"Caf\xC3\xA9 \xE2\x82\xAC\"\r\n"),
     {"Font", 1, "Caf\xC3\xA9 \xE2\x82\xAC\0"s}},
    {"Dword",
     Version5(kKey + "\"WinLeft\"=dword:fffffff6\r\n"),
     {"WinLeft", 4, "\xF6\xFF\xFF\xFF"}},
    {"DwordUpperCase",
     Version5(kKey + "\"Alpha\"=DWORD:000000FF\r\n"),
     {"Alpha", 4, "\xFF\0\0\0"s}},
    {"BinaryOverLinesWithCrLf",
     Version5(kKey + "\"Alarms\"=hex:02,01,\\\r\n  06,00,\\\r\n  ff\r\n"),
     {"Alarms", 3, "\x02\x01\x06\x00\xFF"s}},
    {"BinaryOverLinesWithLf",
     Regedit4(kKey + "\"Alarms\"=hex:02 , 01,\\\n\t06\n"),
     {"Alarms", 3, "\x02\x01\x06"s}},
    {"EmptyBinary", Version5(kKey + "\"Empty\"=hex:\r\n"), {"Empty", 3, ""}},
    {"BinaryStartingOnTheNextLine", Version5(kKey + "\"B\"=hex:\\\r\n  0a\r\n"), {"B", 3, "\n"}},
    {"ExpandTextIsUtf16InVersion5",
     Version5(kKey + "\"Sound\"=hex(2):25,00,54,00,25,00,e9,00,00,00\r\n"),
     {"Sound", 2, "%T%\xC3\xA9\0"s}},
    {"ExpandTextIsEightBitInRegedit4",
     Regedit4(kKey + "\"Sound\"=hex(2):25,54,25,e9,00\n"),
     {"Sound", 2, "%T%\xC3\xA9\0"s}},
    {"MultiText",
     Version5(kKey + "\"M\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"),
     {"M", 7, "a\0b\0\0"s}},
    {"TextWithoutItsZeroStaysSo", Version5(kKey + "\"T\"=hex(1):41,00\r\n"), {"T", 1, "A"}},
    {"NoneType", Version5(kKey + "\"N\"=hex(0):\r\n"), {"N", 0, ""}},
    {"Qword",
     Version5(kKey + "\"Q\"=hex(b):01,02,03,04,05,06,07,08\r\n"),
     {"Q", 11, "\x01\x02\x03\x04\x05\x06\x07\x08"}},
    {"DwordOfAnotherSize", Version5(kKey + "\"D\"=hex(4):01,02\r\n"), {"D", 4, "\x01\x02"}},
    {"LargeTypeNumber",
     Version5(kKey + "\"X\"=hex(ffff0001):00\r\n"),
     {"X", static_cast<int>(0xFFFF0001u), "\0"s}},
    {"Regedit4IsWindows1252",
     Regedit4(kKey + "\"Font\"=\"Caf\xE9 \x80\"\n"),
     {"Font", 1, "Caf\xC3\xA9 \xE2\x82\xAC\0"s}},
    {"Regedit4InUtf8StaysUtf8",
     Regedit4(kKey + "\"Font\"=\"Caf\xC3\xA9\"\n"),
     {"Font", 1, "Caf\xC3\xA9\0"s}},
    {"Version5InUtf8WithItsMark",
     "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n" + kKey + "\"F\"=\"\xC3\xA9\"\r\n",
     {"F", 1, "\xC3\xA9\0"s}},
    {"CommentsBlankLinesAndIndents",
     Version5("; made by hand\r\n\r\n  " + kKey +
              "\r\n  ; the clock's font\r\n\t\"Font\" = \"V\"  \r\n\r\n"),
     {"Font", 1, "V\0"s}},
};

// Each case's name becomes its test name, so a failure names the case; gtest needs these names
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Values, ParseValue, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RegFile, KeysDeletionsAndOrderAsInTheFile) {
  const TRegFile file = TRegFile::Parse(Version5(
      "[-HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n\r\n" + kKey +
      "\"Hidden\"=-\r\n\"Hidden\"=dword:00000001\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n"
      "\"X\"=\"y\"\r\n"));
  // Parsing keeps the file's order and its repeats, so deleting a key and then giving the same key
  // again are two entries, and the two lines for "Hidden" are two values.
  ASSERT_EQ(file.Keys.size(), 3u);
  EXPECT_TRUE(file.Keys[0].Delete);
  EXPECT_EQ(file.Keys[0].Path, "HKEY_CURRENT_USER\\Software\\VelvetDial1.1");
  EXPECT_EQ(file.Keys[0].Line, 3);
  EXPECT_FALSE(file.Keys[1].Delete);
  ASSERT_EQ(file.Keys[1].Values.size(), 2u);
  EXPECT_TRUE(file.Keys[1].Values[0].Delete);
  EXPECT_EQ(file.Keys[1].Values[0].Value.Name, "Hidden");
  EXPECT_EQ(file.Keys[1].Values[1].Line, 7);
  EXPECT_EQ(file.Keys[2].Path, "HKEY_CURRENT_USER\\Software\\Other");
}

// A file that must fail to parse, the line the error must name, and words its message must
// contain.
struct FaultCase {
  const char* name;
  std::string file;
  int line;
  const char* words;  // part of the message
};

class ParseFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ParseFault, NamesTheLine) {
  // A parse that returns is a failure. An exception of any other type escapes the catch, and gtest
  // reports it as an error.
  try {
    TRegFile::Parse(GetParam().file);
    ADD_FAILURE() << "no error";
  } catch (const ERegFileError& e) {
    EXPECT_EQ(e.Line(), GetParam().line) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().words), std::string::npos) << e.what();
  }
}

const FaultCase kFaultCases[] = {
    {"EmptyFile", "", 1, "not a registry file"},
    {"AnotherHeader", "Windows Registry Editor Version 4.00\r\n", 1, "not a registry file"},
    {"ValueBeforeAnyKey", Version5("\"A\"=\"b\"\r\n"), 3, "before any [key]"},
    {"KeyWithoutItsBracket", Version5("[HKEY_CURRENT_USER\\Software\r\n"), 3, "must end with ]"},
    {"EmptyKey", Version5("[-]\r\n"), 3, "without a key"},
    {"StrayLine", Version5(kKey + "Font=Verdana\r\n"), 4, "neither a [key], a value nor"},
    {"NameWithoutItsQuote", Version5(kKey + "\"Font=\"V\"\r\n"), 4, "="},
    {"TextWithoutItsQuote", Version5(kKey + "\"Font\"=\"Verd\r\n"), 4, "no closing quote"},
    {"UnknownEscape", Version5(kKey + "\"Font\"=\"a\\nb\"\r\n"), 4, "backslash"},
    {"MoreAfterTheText", Version5(kKey + "\"Font\"=\"V\" x\r\n"), 4, "after the closing quote"},
    {"NoEquals", Version5(kKey + "\"Font\" \"V\"\r\n"), 4, "followed by ="},
    {"UnknownData", Version5(kKey + "\"Font\"=qword:1\r\n"), 4, "none of"},
    {"ShortDword", Version5(kKey + "\"Alpha\"=dword:ff\r\n"), 4, "eight hex digits"},
    {"DwordNotHex", Version5(kKey + "\"Alpha\"=dword:0000000g\r\n"), 4, "eight hex digits"},
    {"HexWithoutColon", Version5(kKey + "\"B\"=hex 00\r\n"), 4, "colon"},
    {"BadHexType", Version5(kKey + "\"B\"=hex(z):00\r\n"), 4, "hex(...)"},
    {"NotAByte", Version5(kKey + "\"B\"=hex:00,\\\r\n  0g\r\n"), 5, "\"0g\""},
    {"HalfAByte", Version5(kKey + "\"B\"=hex:00,0\r\n"), 4, "two hex digits"},
    {"EmptyByte", Version5(kKey + "\"B\"=hex:00,,01\r\n"), 4, "empty byte"},
    {"EndsWithAComma", Version5(kKey + "\"B\"=hex:00,01,\r\n"), 4, "ends with a comma"},
    {"GoesOnPastTheEnd", Version5(kKey + "\"B\"=hex:00,\\\r\n  01,\\\r\n"), 4, "past the end"},
    {"OddUtf16Text", Version5(kKey + "\n\"S\"=hex(2):41,00,00\r\n"), 5, "not UTF-16"},
    {"BrokenUtf16Text", Version5(kKey + "\"S\"=hex(1):00,d8,41,00\r\n"), 4, "not UTF-16"},
    {"FileCutInsideACharacter", WithoutLastByte(Version5(kKey + "\"A\"=\"b\"")), 4, "cut short"},
    {"BrokenCharacterInTheFile", Version5(kKey) + "\x00\xD8"s + Utf8ToUtf16Le("\r\n"), 4,
     "broken UTF-16"},
    {"BigEndian", "\xFE\xFF"s + "\0W"s, 1, "big-endian"},
    {"BadUtf8AfterItsMark",
     "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n" + kKey + "\"F\"=\"\xE9\"\r\n", 4,
     "not"},
};

INSTANTIATE_TEST_SUITE_P(Files, ParseFault, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The registry editor's layout, byte for byte: the header, a blank line after each key, CR LF,
// hex values broken after the byte that reaches column 77 and carried on after two blanks.
TEST(RegFile, WritesAsTheRegistryEditorDoes) {
  // Bytes 0 to 47 make a value that wraps twice: 21 bytes fit after "Settings"=hex:, 25 fit on the
  // next line after its two blanks, and 2 are left for the last line.
  std::string settings;
  for (int i = 0; i < 48; ++i) settings += static_cast<char>(i);
  TRegFile file;
  // The fields are path, delete flag, line and values.
  file.Keys.push_back({"HKEY_CURRENT_USER\\Software\\VelvetDial1.1", false, 0, {}});
  for (const TRegValue& value : std::vector<TRegValue>{
           {"TimeFormat", 1, "hh:mm \"h\" \\\0"s},
           {"WinLeft", 4, "\xF6\xFF\xFF\xFF"},
           {"Settings", 3, settings},
           {"Sound", 2, "%T%\0"s},
           {"", 11, "\x01\x02"},
       })
    file.Keys[0].Values.push_back({value, false, 0});
  // A value marked for deletion is written as "Gone"=-, whatever type and bytes it holds.
  file.Keys[0].Values.push_back({{"Gone", 0, ""}, true, 0});
  // A key marked for deletion is written with a minus after the bracket and no values.
  file.Keys.push_back({"HKEY_CURRENT_USER\\Software\\Old", true, 0, {}});

  // Text goes in quotes, with its trailing zero dropped and its quote and backslash escaped. The
  // dword is in lower-case hex, the empty name is written as @, and the hex(2) text is turned back
  // into UTF-16 with its zero.
  const std::string expected =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n"
      "\"TimeFormat\"=\"hh:mm \\\"h\\\" \\\\\"\r\n"
      "\"WinLeft\"=dword:fffffff6\r\n"
      "\"Settings\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
      "  15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,\\\r\n"
      "  2e,2f\r\n"
      "\"Sound\"=hex(2):25,00,54,00,25,00,00,00\r\n"
      "@=hex(b):01,02\r\n"
      "\"Gone\"=-\r\n"
      "\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
      "\r\n";
  // Write returns the UTF-16LE mark and the encoded text, so the expectation is built the same
  // way.
  EXPECT_EQ(file.Write(), "\xFF\xFE" + Utf8ToUtf16Le(expected));
}

TEST(RegFile, LongHexValuesKeepEveryLineWithinEightyColumns) {
  TRegFile file;
  file.Keys.push_back({"HKEY_CURRENT_USER\\Software\\VelvetDial1.1", false, 0, {}});
  // Three name lengths start the first hex line at different widths, up to a 90-character name
  // that passes 80 columns by itself. 1000 bytes give each value about 40 continued lines.
  for (const std::string& name : {"A"s, "Alarms"s, std::string(90, 'n')})
    file.Keys[0].Values.push_back({{name, 3, std::string(1000, '\x5A')}, false, 0});
  bool exact = true;
  // substr(2) drops the byte-order mark; `exact` reports whether the UTF-16 turned into UTF-8
  // without loss.
  const std::string text = Utf16LeToUtf8(file.Write().substr(2), &exact);
  ASSERT_TRUE(exact);
  std::size_t longest = 0, lines = 0;
  // Each pass measures one CR LF line. Lines that start with a quote begin with a value name and
  // are left out of the width check, since the long name makes them longer on purpose.
  for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
       start = end + 2, ++lines)
    if (text[start] != '"') longest = std::max(longest, end - start);
  EXPECT_LE(longest, 78u);  // two blanks, 25 bytes, the backslash
  // At 25 bytes per continued line, 1000 bytes need at least 40 lines per value, so three values
  // need more than 120.
  EXPECT_GT(lines, 3u * 40);
  // The value with the 90-character name must parse back to the same bytes, so the wrapping loses
  // nothing.
  EXPECT_EQ(TRegFile::Parse(file.Write()).Keys[0].Values[2].Value, file.Keys[0].Values[2].Value);
}

// Whatever the store holds comes back from the written file as it was, byte for byte: text
// that the quoted form cannot carry goes as hex(1).
TEST(RegFile, EveryValueComesBackAsItWas) {
  TRegFile file;
  file.Keys.push_back({"HKEY_CURRENT_USER\\Software\\VelvetDial1.1", false, 0, {}});
  // Several entries are text the quoted form cannot carry: no zero, no bytes at all, an inner
  // zero, a line break. Others cover quotes and backslashes in a name, non-ASCII names and data, a
  // dword of one byte, and the empty default name.
  const std::vector<TRegValue> values = {
      {"Plain", 1, "Verdana\0"s},
      {"Empty", 1, "\0"s},
      {"NoZero", 1, "abc"},
      {"NoBytes", 1, ""},
      {"InnerZero", 1, "a\0b\0"s},
      {"TwoLines", 1, "a\r\nb\0"s},
      {"Quotes \"and\" \\", 1, "\"\\\0"s},
      {"Caf\xC3\xA9 \xF0\x9F\x95\x90", 2, "%TEMP%\\\xE2\x82\xAC\0"s},
      {"Multi", 7, "one\0two\0\0"s},
      {"Dword", 4, "\x01\0\0\x80"s},
      {"ShortDword", 4, "\x01"},
      {"Binary", 3, std::string(300, '\xAB')},
      {"None", 0, ""},
      {"Qword", 11, "\x01\x02\x03\x04\x05\x06\x07\x08"},
      {"", 1, "default\0"s},
  };
  for (const TRegValue& value : values) file.Keys[0].Values.push_back({value, false, 0});
  const TRegFile back = TRegFile::Parse(file.Write());
  ASSERT_EQ(back.Keys.size(), 1u);
  ASSERT_EQ(back.Keys[0].Values.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_EQ(back.Keys[0].Values[i].Value, values[i]) << values[i].Name;
  // Writing the parsed file must give the first output again byte for byte, so the form chosen for
  // each value does not drift from one round to the next.
  EXPECT_EQ(back.Write(), file.Write());
}

TEST(RegFile, TextThatIsNotUtf8CannotBeWrittenAsItIs) {
  // A lone byte E9 is not UTF-8. It appears in a text value, in an expand-text value and in a name
  // whose dword data is empty, and Write must throw in each case.
  for (const TRegValue& value : {TRegValue{"Font", 1, "Caf\xE9\0"s}, TRegValue{"Sound", 2, "\xE9"},
                                 TRegValue{"\xE9", 4, ""}}) {
    TRegFile file;
    file.Keys.push_back(
        {"HKEY_CURRENT_USER\\Software\\VelvetDial1.1", false, 0, {{value, false, 0}}});
    EXPECT_THROW(file.Write(), ERegFileError) << value.Name;
  }
}

}  // namespace
}  // namespace vd
