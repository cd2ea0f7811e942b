#include "platform/widgets/TFont.h"

#include <algorithm>

#include "platform/text/Utf8.h"

namespace vd {

void TFont::SetName(const std::string& name) {
  if (name.empty()) return;
  Name = Utf8FirstCharacters(name, 31);
}

QFont TFont::ToQFont() const {
  QFont font(QString::fromStdString(Name));
  // The stored size is kept as it is; what is drawn stays between 1 and MaxDrawnSize points,
  // so a damaged value cannot make a window (and its colour key) of thousands of pixels.
  font.setPointSize(std::clamp(Size, 1, MaxDrawnSize));
  font.setBold(Style & fsBold);
  font.setItalic(Style & fsItalic);
  font.setUnderline(Style & fsUnderline);
  font.setStrikeOut(Style & fsStrikeOut);
  return font;
}

}  // namespace vd
