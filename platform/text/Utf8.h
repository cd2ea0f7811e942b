#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vd {

/// Length of the well-formed UTF-8 sequence at `text[pos]`, or 0 when none starts there;
/// then `bad` is the length of the maximal ill-formed part (one U+FFFD replaces it).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t pos, std::size_t& bad);
/// Whether every byte is below 0x80.
bool IsAscii(std::string_view text);
/// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view text);
/// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);
/// The first `count` characters: a character is a lead byte with the continuation bytes after it.
std::string Utf8FirstCharacters(std::string_view text, std::size_t count);
/// The longest run of whole characters from the start that fits in `bytes` bytes.
std::string Utf8FirstBytes(std::string_view text, std::size_t bytes);

/// Whether the texts are equal with ASCII letters compared without regard to case, as the
/// store compares key and value names.
bool SameText(std::string_view a, std::string_view b);

/// Windows-1252 text as UTF-8; the five bytes that code page leaves undefined keep their C1
/// code point.
std::string Cp1252ToUtf8(std::string_view text);
/// 8-bit text of unknown origin as UTF-8: kept as it is when the whole is well-formed UTF-8
/// (written on this platform), else read as Windows-1252 (written on Windows), byte by byte.
std::string Utf8OrCp1252(std::string_view text);
/// UTF-16LE as UTF-8, every unit (a zero too). A surrogate without its partner becomes
/// U+FFFD and an odd last byte is dropped; `exact`, when given, says whether neither happened.
std::string Utf16LeToUtf8(std::string_view bytes, bool* exact = nullptr);
/// Well-formed UTF-8 as UTF-16LE, every character (a zero too); an ill-formed part becomes
/// U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace vd
