#include "platform/TFont.h"

namespace vd {

void TFont::SetName(const std::string& name) {
  if (name.empty()) return;
  // Cut to 31 characters without splitting a UTF-8 sequence.
  std::size_t bytes = 0;
  int chars = 0;
  while (bytes < name.size() && chars < 31) {
    ++bytes;
    while (bytes < name.size() && (static_cast<unsigned char>(name[bytes]) & 0xC0) == 0x80) ++bytes;
    ++chars;
  }
  Name = name.substr(0, bytes);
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
