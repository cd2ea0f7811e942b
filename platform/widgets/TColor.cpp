#include "platform/widgets/TColor.h"

#include <QApplication>
#include <QPalette>

namespace vd {

namespace {

// The classic system colour indexes, mapped to the nearest role of the desktop's palette,
// so a stored system colour follows the user's theme as it does on its home platform.
QColor SystemColor(std::uint32_t index) {
  const QPalette palette = QApplication::palette();
  // One line a colour index, as a table; the formatter would spread it over four.
  // clang-format off
  switch (index) {
    case 0: return palette.color(QPalette::Window);           // scroll bar
    case 1: return palette.color(QPalette::Window);           // background (desktop)
    case 2: case 3: return palette.color(QPalette::Highlight);  // caption bars
    case 4: return palette.color(QPalette::Window);           // menu
    case 5: return palette.color(QPalette::Base);             // window
    case 6: return palette.color(QPalette::Dark);             // window frame
    case 7: return palette.color(QPalette::WindowText);       // menu text
    case 8: return palette.color(QPalette::Text);             // window text
    case 9: return palette.color(QPalette::HighlightedText);  // caption text
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);
    case 16: return palette.color(QPalette::Mid);
    case 17: return palette.color(QPalette::PlaceholderText);  // grey text
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);
    case 21: return palette.color(QPalette::Shadow);
    case 22: return palette.color(QPalette::Midlight);
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    case 26: return palette.color(QPalette::Link);
    default: return palette.color(QPalette::WindowText);
  }
  // clang-format on
}

}  // namespace

QColor ColorToQColor(TColor color) {
  if (color & 0x80000000u) return SystemColor(color & 0xFFu);
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return TColor(rgb.red()) | (TColor(rgb.green()) << 8) | (TColor(rgb.blue()) << 16);
}

}  // namespace vd
