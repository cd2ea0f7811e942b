/*
 * Checks, cuts and converts UTF-8 text, with Windows-1252 and UTF-16LE as the other encodings.
 * Utf8SequenceAt checks one sequence at a time. IsValidUtf8 calls it only after skipping ASCII
 * runs eight bytes at a time, and Utf8ToUtf16Le uses its `bad` length to replace each ill-formed
 * part with one U+FFFD. AppendUtf8 is the encoder shared by the Windows-1252 and UTF-16LE readers,
 * and Utf8OrCp1252 uses IsValidUtf8 to choose between keeping a text and reading it as
 * Windows-1252.
 */
#include "platform/text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace vd {

// Picks one to four bytes by magnitude; for example U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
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

// Requires i < s.size(). `bad` grows by one with each accepted continuation byte, so on failure it
// covers the lead byte and its valid prefix: E2 82 41 returns 0 with bad = 2.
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
    // A sequence cut off by the end of the text fails, and `bad` counts only the bytes that are
    // there.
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
  std::memcpy(&word, p, sizeof word);
  return word;
}

// How many bytes from `i` on are ASCII, counted in words of eight and then bytes.
std::size_t AsciiRun(std::string_view s, std::size_t i) {
  // The word loop stops at the first word with any high bit set; the byte loop then stops at the
  // first non-ASCII byte in that word, or at the end.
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
    // Because ASCII is skipped first, Utf8SequenceAt only sees bytes from 0x80 up.
    i += AsciiRun(s, i);
    if (i == s.size()) break;
    const std::size_t n = Utf8SequenceAt(s, i, bad);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {
bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

// Counts lead bytes; on reaching a lead byte after `count` characters it returns the text before
// it. A count of 0 gives an empty string, and a short text comes back whole.
std::string Utf8FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    if (seen == count) return std::string(text.substr(0, i));
    ++seen;
  }
  return std::string(text);
}

std::string Utf8FirstBytes(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return std::string(text);
  // text[end] is the first byte left out; stepping back over continuation bytes keeps a character
  // whole, so 61 C3 A9 cut to 2 bytes gives just 61.
  std::size_t end = bytes;
  while (end > 0 && IsContinuation(text[end])) --end;
  return std::string(text.substr(0, end));
}

namespace {

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their C1 code point.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16Le(std::string& out, char16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

}  // namespace

// Only A–Z are folded; every other byte must match exactly.
bool SameText(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // Other bytes are the same code point in both encodings, so only 0x80..0x9F go through the
    // table, at index b - 0x80.
    AppendUtf8(out, b >= 0x80 && b <= 0x9F ? kCp1252High[b - 0x80] : char32_t{b});
  }
  return out;
}

std::string Utf8OrCp1252(std::string_view text) {
  return IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

std::string Utf16LeToUtf8(std::string_view bytes, bool* exact) {
  std::string out;
  out.reserve(bytes.size());
  // units is size/2, so an odd last byte is never read; it only clears `whole`.
  bool whole = bytes.size() % 2 == 0;
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t k) {
    return static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                 (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char16_t u = unit(k);
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
        unit(k + 1) <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
      ++k;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);  // a surrogate without its partner
      whole = false;
    } else {
      AppendUtf8(out, u);
    }
  }
  if (exact) *exact = whole;
  return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0, bad = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceAt(text, i, bad);
    if (n == 0) {
      AppendUtf16Le(out, static_cast<char16_t>(kReplacement));
      // `bad` is at least 1, so the loop always advances, and each maximal ill-formed part becomes
      // one U+FFFD.
      i += bad;
      continue;
    }
    // The lead byte's payload bits, then six from each continuation byte.
    static constexpr unsigned char kLeadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    // n is 1..4; for n = 2, C3 & 0x1F = 3, then (3 << 6) | (A9 & 0x3F) = 0xE9.
    char32_t cp = static_cast<unsigned char>(text[i]) & kLeadMask[n];
    for (std::size_t k = 1; k < n; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    // Past U+FFFF, 0x10000 is subtracted; the top ten bits go onto 0xD800 and the low ten onto
    // 0xDC00.
    if (cp >= 0x10000) {
      AppendUtf16Le(out, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      AppendUtf16Le(out, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      AppendUtf16Le(out, static_cast<char16_t>(cp));
    }
    i += n;
  }
  return out;
}

}  // namespace vd
