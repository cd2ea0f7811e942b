#pragma once

#include <cstdint>
#include <string>

#include <QFont>

#include "platform/widgets/TColor.h"

namespace vd {

// Style bits as stored: bold, italic, underline, strike-out.
inline constexpr std::uint8_t fsBold = 1;
inline constexpr std::uint8_t fsItalic = 2;
inline constexpr std::uint8_t fsUnderline = 4;
inline constexpr std::uint8_t fsStrikeOut = 8;

/// A text font as the program keeps it: the requested face name (not the one fontconfig
/// substitutes), the size in points, the colour and the style bits.
struct TFont {
  /// The largest size drawn, in points (a clock of about 670-pixel digits).
  static constexpr int MaxDrawnSize = 500;

  std::string Name = "Verdana";
  int Size = 16;
  TColor Color = clBlack;
  std::uint8_t Style = 0;

  /// The face name as the framework keeps it: at most 31 characters; empty leaves it as it was.
  void SetName(const std::string& name);
  QFont ToQFont() const;
  bool operator==(const TFont&) const = default;
};

}  // namespace vd
