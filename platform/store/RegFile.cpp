#include "platform/store/RegFile.h"

#include <cstdint>
#include <cstdio>

#include "platform/store/LittleEndian.h"
#include "platform/text/TrimBlanks.h"
#include "platform/text/Utf8.h"

namespace vd {

namespace {

constexpr std::string_view kVersion5 = "Windows Registry Editor Version 5.00";
constexpr std::string_view kRegedit4 = "REGEDIT4";
constexpr int kRegMultiSz = 7;
// The registry editor ends a hex line once it reaches this column, with ",\" after it, and
// goes on after two blanks.
constexpr std::size_t kHexWrapColumn = 77;

// Data of these types is text: reading decodes its hex bytes as UTF-16LE in a version 5 file, and
// writing encodes it back as UTF-16LE.
bool IsText(int type) {
  return type == rdString || type == rdExpandString || type == kRegMultiSz;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A number of 1 to `most` hex digits, the whole of `digits`; false otherwise.
bool ParseHex(std::string_view digits, std::size_t least, std::size_t most, std::uint32_t& value) {
  if (digits.size() < least || digits.size() > most) return false;
  value = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    // Four bits per digit: "1f" gives 0x1, then 0x1f, which is 31; the callers' limit of eight
    // digits keeps the value within 32 bits.
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

// The line on which `offset` of `text` stands (units are bytes, or UTF-16 units).
template <typename Unit>
int LineAt(const Unit& units, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i)
    if (units(i) == '\n') ++line;
  return line;
}

// The whole file as UTF-8 text, whatever form it came in.
std::string DecodeFile(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF')
    throw ERegFileError(1,
                        "the file is UTF-16 big-endian; the registry editor writes "
                        "little-endian (\"Unicode\")");
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    const std::string_view body = bytes.substr(2);
    const auto unit = [&](std::size_t k) {
      return static_cast<char16_t>(static_cast<unsigned char>(body[2 * k]) |
                                   (static_cast<unsigned char>(body[2 * k + 1]) << 8));
    };
    const std::size_t units = body.size() / 2;
    // An odd byte count leaves half a unit at the end; the error names the line of the last whole
    // unit.
    if (body.size() % 2)
      throw ERegFileError(LineAt(unit, units), "the file ends inside a character (cut short?)");
    bool exact = true;
    std::string text = Utf16LeToUtf8(body, &exact);
    if (!exact) {
      // Find the broken character to name its line.
      std::size_t k = 0;
      // Steps over high-low surrogate pairs and stops at the first unit from 0xD800 to 0xDFFF that
      // is not part of one; `k` then names its line.
      for (; k < units; ++k) {
        const char16_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
            unit(k + 1) <= 0xDFFF) {
          ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
          break;
        }
      }
      throw ERegFileError(LineAt(unit, k), "a broken UTF-16 character");
    }
    return text;
  }
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    const std::string_view body = bytes.substr(3);
    if (!IsValidUtf8(body)) {
      std::size_t i = 0;
      // Advances by each sequence's length until Utf8SequenceAt returns 0, leaving `i` on the
      // first byte it cannot step over.
      for (std::size_t bad = 0, n = 0; i < body.size() && (n = Utf8SequenceAt(body, i, bad)) != 0;)
        i += n;
      throw ERegFileError(LineAt([&](std::size_t k) { return body[k]; }, i),
                          "the file says it is UTF-8 but this line is not");
    }
    return std::string(body);
  }
  return Utf8OrCp1252(bytes);
}

// Walks the decoded text once, appending keys and values to FFile; every error names FLine, the
// line read last.
class Parser {
 public:
  Parser(std::string_view text, TRegFile& file) : FText(text), FFile(file) {}

  void Run() {
    std::string_view first;
    NextLine(first);
    const std::string_view header = TrimRight(first);
    // Only the version 5 header sets FUnicode, which makes hex text decode as UTF-16LE; the header
    // must start in column one.
    if (header == kVersion5) {
      FUnicode = true;
    } else if (header != kRegedit4) {
      throw ERegFileError(1, "not a registry file: it must begin with \"" + std::string(kVersion5) +
                                 "\" or \"" + std::string(kRegedit4) + "\"");
    }
    for (std::string_view next; NextLine(next);) {
      const std::string_view line = TrimLeft(next);
      // Lines are left-trimmed first, so indented keys, values and comments are accepted; blank
      // lines and lines starting with ; are skipped.
      if (TrimRight(line).empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        Key(TrimRight(line));
      } else if (line.front() == '"' || line.front() == '@') {
        Value(line);
      } else {
        Fail("neither a [key], a value nor a comment");
      }
    }
  }

 private:
  int LineNumber() const { return FLine; }

  // The next line without its CR LF or LF, read where it stands in the text (a file of a
  // million empty lines costs no table of them); a line end at the very end starts no
  // further line, and an empty text is one empty line.
  bool NextLine(std::string_view& line) {
    // FPos passes the size only after a last line without a line end; FPos equal to the size after
    // a line means the text ended with one. So "a" plus LF gives one line, and an empty text gives
    // one empty line because FLine is still 0.
    if (FPos > FText.size() || (FPos == FText.size() && FLine > 0)) return false;
    std::size_t end = FText.find('\n', FPos);
    if (end == std::string_view::npos) end = FText.size();
    line = FText.substr(FPos, end - FPos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    FPos = end + 1;
    ++FLine;
    return true;
  }
  [[noreturn]] void Fail(const std::string& why) const { throw ERegFileError(LineNumber(), why); }

  void Key(std::string_view line) {
    if (line.back() != ']') Fail("a [key] line must end with ]");
    // `line` is right-trimmed and starts with [, so the path is everything between the brackets,
    // kept as written; [-path] marks a deletion, and [] or [-] fail.
    std::string_view path = line.substr(1, line.size() - 2);
    TRegFileKey key;
    key.Line = LineNumber();
    if (!path.empty() && path.front() == '-') {
      key.Delete = true;
      path.remove_prefix(1);
    }
    if (path.empty()) Fail("a [key] line without a key");
    key.Path = std::string(path);
    FFile.Keys.push_back(std::move(key));
  }

  // A quoted text at the start of `rest`, with \\ and \" for a backslash and a quote; `rest`
  // is left after the closing quote.
  std::string Quoted(std::string_view& rest, const std::string& what) const {
    std::string text;
    // rest[0] is the opening quote, hence i starts at 1; for the input "a\"b" the result is a"b
    // and `rest` is left just past the last quote.
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= rest.size()) Fail(what + " has no closing quote");
      const char c = rest[i];
      if (c == '"') break;
      if (c == '\\') {
        if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
          Fail(what + " has a backslash that is neither \\\\ nor \\\"");
        text += rest[++i];
      } else {
        text += c;
      }
    }
    rest.remove_prefix(i + 1);
    return text;
  }

  void Value(std::string_view line) {
    if (FFile.Keys.empty()) Fail("a value before any [key] line");
    TRegFileValue entry;
    entry.Line = LineNumber();
    std::string_view rest = line;
    // @ names the default value, kept as an empty Name; that is why `shown` prints an empty name
    // as @.
    if (rest.front() == '@') {
      rest.remove_prefix(1);
    } else {
      entry.Value.Name = Quoted(rest, "the value name");
    }
    rest = TrimLeft(rest);
    if (rest.empty() || rest.front() != '=') Fail("the value name must be followed by =");
    rest = TrimLeft(rest.substr(1));
    const std::string& name = entry.Value.Name;
    const std::string shown = name.empty() ? "@" : "\"" + name + "\"";

    if (TrimRight(rest) == "-") {
      entry.Delete = true;
    } else if (!rest.empty() && rest.front() == '"') {
      entry.Value.Type = rdString;
      // The text is stored with a terminating zero byte, so "ab" becomes a, b, 0; IsPlainText
      // expects that zero when writing it back.
      entry.Value.Data = Quoted(rest, "the text of " + shown) + '\0';
      if (!TrimRight(rest).empty()) Fail("more after the closing quote of " + shown);
    } else if (StartsWithNoCase(rest, "dword:")) {
      std::uint32_t number = 0;
      // Exactly eight hex digits in either case, stored least significant byte first:
      // dword:0000002a gives 42, stored as 2a 00 00 00.
      if (!ParseHex(TrimRight(rest.substr(6)), 8, 8, number))
        Fail("the dword of " + shown + " must be eight hex digits");
      entry.Value.Type = rdInteger;
      entry.Value.Data = LittleEndianDword(number);
    } else if (StartsWithNoCase(rest, "hex")) {
      HexValue(rest.substr(3), entry, shown);
    } else {
      Fail("the data of " + shown + " is none of \"text\", dword:, hex: or -");
    }
    // Values under a [-key] line are read for their faults but belong to no key.
    if (!FFile.Keys.back().Delete) FFile.Keys.back().Values.push_back(std::move(entry));
  }

  // hex: or hex(type): and the bytes, on as many lines as end with a backslash.
  void HexValue(std::string_view rest, TRegFileValue& entry, const std::string& shown) {
    // A plain hex: means rdBinary; hex(type): carries the type number in one to eight hex digits,
    // e.g. hex(7): for multi-string text.
    std::uint32_t type = rdBinary;
    if (!rest.empty() && rest.front() == '(') {
      const auto close = rest.find(')');
      if (close == std::string_view::npos || !ParseHex(rest.substr(1, close - 1), 1, 8, type))
        Fail("the type in hex(...) of " + shown + " must be one to eight hex digits");
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest.front() != ':') Fail("hex data of " + shown + " needs a colon");
    rest.remove_prefix(1);
    const int first = LineNumber();
    std::string bytes;
    for (;;) {
      rest = TrimRight(rest);
      // A backslash as the last non-blank character continues the data on the next line; "hex:"
      // with nothing after it gives empty data.
      const bool more = !rest.empty() && rest.back() == '\\';
      if (more) rest.remove_suffix(1);
      for (std::size_t start = 0; start < rest.size();) {
        std::size_t comma = rest.find(',', start);
        const bool last = comma == std::string_view::npos;
        if (last) comma = rest.size();
        // Each comma-separated token must be two hex digits after trimming, so "01, 0a" gives
        // bytes 1 and 10, but "1" or an empty token fails.
        const std::string_view token = TrimRight(TrimLeft(rest.substr(start, comma - start)));
        std::uint32_t byte = 0;
        if (!ParseHex(token, 2, 2, byte))
          Fail(token.empty() ? "an empty byte in the data of " + shown
                             : "\"" + std::string(token) + "\" in the data of " + shown +
                                   " is not a byte in two hex digits");
        bytes += static_cast<char>(byte);
        start = comma + 1;
        // A comma at the end of a line is allowed only before the next line.
        if (!last && start == rest.size() && !more)
          Fail("the data of " + shown + " ends with a comma but does not go on");
      }
      if (!more) break;
      std::string_view next;
      if (!NextLine(next))
        throw ERegFileError(first, "the data of " + shown + " goes on past the end of the file");
      rest = TrimLeft(next);
    }
    entry.Value.Type = static_cast<int>(type);
    if (!IsText(entry.Value.Type)) {
      entry.Value.Data = std::move(bytes);
    } else if (!FUnicode) {
      entry.Value.Data = Utf8OrCp1252(bytes);
    } else {
      bool exact = true;
      entry.Value.Data = Utf16LeToUtf8(bytes, &exact);
      if (!exact)
        throw ERegFileError(first, "the text of " + shown +
                                       " is not UTF-16 (an odd byte count "
                                       "or a broken character)");
    }
  }

  std::string_view FText;
  TRegFile& FFile;
  std::size_t FPos = 0;  // where the next line starts
  int FLine = 0;         // the number of the line read last
  bool FUnicode = false;
};

// "name" with its backslashes and quotes escaped, or @ for the default value.
std::string NameField(const std::string& name) {
  if (name.empty()) return "@";
  // Names that are not UTF-8 or that hold a line break cannot be written.
  if (!IsValidUtf8(name) || name.find_first_of("\r\n") != std::string::npos)
    throw ERegFileError(0, "the value name \"" + name + "\" cannot be written to a registry file");
  std::string out = "\"";
  for (char c : name) {
    // A quote or backslash gets a backslash before it, which Quoted undoes when reading.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}

// A REG_SZ that the quoted form gives back byte for byte: UTF-8 with one zero at its end,
// none before it, and no line break.
bool IsPlainText(const std::string& data) {
  // Only such data takes the quoted form: "abc" plus one zero qualifies, while data without the
  // final zero or with one inside falls through to hex(...) in ValueLine.
  if (data.empty() || data.back() != '\0') return false;
  const std::string_view text(data.data(), data.size() - 1);
  return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos &&
         IsValidUtf8(text);
}

std::string HexField(std::string prefix, const std::string& bytes) {
  std::size_t column = Utf8ToUtf16Le(prefix).size() / 2;
  std::string out = std::move(prefix);
  char digits[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(bytes[i]));
    out += digits;
    if (i + 1 == bytes.size()) break;
    out += ',';
    // Each byte with its comma takes three columns; with an eight-unit prefix the column reaches
    // 77 after the 23rd comma, and the line breaks there with a backslash, CR LF and two blanks,
    // starting again at column 2.
    column += 3;
    if (column >= kHexWrapColumn) {
      out += "\\\r\n  ";
      column = 2;
    }
  }
  return out;
}

std::string ValueLine(const TRegFileValue& entry) {
  const TRegValue& v = entry.Value;
  // Picks the form in order: deletion, quoted text, dword, hex: for binary, hex(type): with raw
  // bytes for other non-text types, and hex(type): with UTF-16LE for text; an rdInteger of three
  // bytes therefore becomes hex(type).
  const std::string prefix = NameField(v.Name) + "=";
  if (entry.Delete) return prefix + "-";
  if (v.Type == rdString && IsPlainText(v.Data)) {
    std::string out = prefix + '"';
    for (char c : std::string_view(v.Data.data(), v.Data.size() - 1)) {
      if (c == '\\' || c == '"') out += '\\';
      out += c;
    }
    return out + '"';
  }
  char tag[32];
  if (v.Type == rdInteger && v.Data.size() == 4) {
    // %08x gives eight lower-case digits, so 42 is written dword:0000002a, which Value reads back.
    std::snprintf(tag, sizeof tag, "dword:%08x", DwordFromLittleEndian(v.Data));
    return prefix + tag;
  }
  if (v.Type == rdBinary) return HexField(prefix + "hex:", v.Data);
  std::snprintf(tag, sizeof tag, "hex(%x):", static_cast<unsigned>(v.Type));
  if (!IsText(v.Type)) return HexField(prefix + tag, v.Data);
  if (!IsValidUtf8(v.Data))
    throw ERegFileError(0, "the value " + prefix.substr(0, prefix.size() - 1) +
                               " holds text that is not UTF-8 and cannot be written as it is");
  return HexField(prefix + tag, Utf8ToUtf16Le(v.Data));
}

}  // namespace

TRegFile TRegFile::Parse(std::string_view bytes) {
  TRegFile file;
  const std::string text = DecodeFile(bytes);
  Parser(text, file).Run();
  return file;
}

std::string TRegFile::Write() const {
  // Always the version 5 header, so the UTF-16LE hex text written here decodes the same way when
  // Parse reads it back.
  std::string text = std::string(kVersion5) + "\r\n\r\n";
  for (const TRegFileKey& key : Keys) {
    if (!IsValidUtf8(key.Path) || key.Path.find_first_of("\r\n") != std::string::npos)
      throw ERegFileError(0, "the key \"" + key.Path + "\" cannot be written to a registry file");
    text += (key.Delete ? "[-" : "[") + key.Path + "]\r\n";
    if (!key.Delete)
      for (const TRegFileValue& value : key.Values) text += ValueLine(value) + "\r\n";
    text += "\r\n";
  }
  return "\xFF\xFE" + Utf8ToUtf16Le(text);
}

}  // namespace vd
