#include "platform/TFont.h"

#include "platform/Utf8.h"

namespace vd {

void TFont::SetName(const std::string& name) {
  if (name.empty()) return;
  Name = Utf8FirstCharacters(name, 31);
}

QFont TFont::ToQFont() const {
  QFont font(QString::fromStdString(Name));
  // Sizes of 0 or below are not drawable; the stored value is kept apart from this.
  font.setPointSize(Size > 0 ? Size : 1);
  font.setBold(Style & fsBold);
  font.setItalic(Style & fsItalic);
  font.setUnderline(Style & fsUnderline);
  font.setStrikeOut(Style & fsStrikeOut);
  return font;
}

}  // namespace vd
