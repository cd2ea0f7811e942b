#pragma once

#include <cstdint>

#include <QColor>

namespace vd {

/// A colour as the program stores it: 0x00BBGGRR for RGB (red in the low byte), or
/// 0x80000000 plus an index for a colour of the desktop's palette.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clHighlight = 0x8000000D;
inline constexpr TColor clWindowText = 0x80000008;

/// The RGB colour a value names; system colours come from the desktop's palette.
QColor ColorToQColor(TColor color);
/// The stored form of an RGB colour.
TColor QColorToColor(const QColor& color);

}  // namespace vd
