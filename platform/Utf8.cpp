/*
 * Encodes code points as UTF-8, checks UTF-8 strictly, and cuts text to a number of characters or
 * bytes without splitting a sequence. IsValidUtf8 alternates between AsciiRun, which skips plain
 * bytes eight at a time, and Utf8SequenceAt, which checks one multi-byte sequence. The two cutting
 * functions only tell lead bytes from continuation bytes and do not validate.
 */
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>

namespace vd {

// The code point's size sets the byte count: U+00E9 gives C3 A9, and U+20AC gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// Returns the length of the well-formed sequence starting at `i`, which must lie inside `s`, or 0
// when there is none. `bad` is left as the number of bytes read as a valid prefix, so E2 82 at the
// end of the text gives 0 with bad 2.
std::size_t Utf8SequenceAt(std::string_view s, std::size_t i, std::size_t& bad) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  bad = 1;
  if (b < 0x80) return 1;
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const unsigned char c = byte(i + k);
    const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!ok) return 0;
    bad = k + 1;
  }
  return need + 1;
}

namespace {

// Eight bytes at once: stored text is nearly always plain ASCII.
constexpr std::uint64_t kHighBits = 0x8080808080808080;

std::uint64_t Load8(const char* p) {
  std::uint64_t word;
  // memcpy reads the eight bytes whatever the pointer's alignment.
  std::memcpy(&word, p, sizeof word);
  return word;
}

// How many bytes from `i` on are ASCII, counted in words of eight and then bytes.
std::size_t AsciiRun(std::string_view s, std::size_t i) {
  const std::size_t start = i;
  while (i + 8 <= s.size() && !(Load8(s.data() + i) & kHighBits)) i += 8;
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i - start;
}

}  // namespace

bool IsAscii(std::string_view s) {
  return AsciiRun(s, 0) == s.size();
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0, bad = 0; i < s.size();) {
    i += AsciiRun(s, i);
    if (i == s.size()) break;
    const std::size_t n = Utf8SequenceAt(s, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::string Utf8FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    // Reaching the lead byte of character count+1 ends the prefix just before it. For text "aé"
    // with count 1, the loop stops at C3 and returns "a".
    if (seen == count) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

std::string Utf8FirstBytes(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  std::size_t end = bytes;
  while (end > 0 && IsContinuation(text[end])) --end;
  return std::string(text.substr(0, end));
}

}  // namespace vd
