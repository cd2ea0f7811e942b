#include "settings/TFontDialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/RunColorDialog.h"

namespace vd {

namespace {

// Qt's chooser gives its lists of faces, styles and sizes, and the fields above them that
// show the pick, no names a screen reader could say (its captions are buddies of one of each
// pair at most, and a list does not take its caption). They are found by kind, in the order
// the chooser makes them: faces, styles, sizes; a chooser that makes fewer keeps the rest as
// they are.
void NameChooserParts(QFontDialog& chooser) {
  const char* const listNames[] = {"Font family", "Font style", "Font size"};
  const char* const fieldNames[] = {"Font family text", "Font style text", "Font size text"};
  const QList<QListView*> lists = chooser.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
  const QList<QLineEdit*> fields = chooser.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
  for (qsizetype i = 0; i < std::min<qsizetype>(lists.size(), std::size(listNames)); ++i)
    lists[i]->setAccessibleName(QString::fromLatin1(listNames[i]));
  for (qsizetype i = 0; i < std::min<qsizetype>(fields.size(), std::size(fieldNames)); ++i)
    fields[i]->setAccessibleName(QString::fromLatin1(fieldNames[i]));
}

}  // namespace

TFontDialog::TFontDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("fd1");
  setWindowTitle("Font");

  // Qt's chooser, embedded as a plain widget, so the colour can sit beside it.
  Chooser = new QFontDialog(this);
  Chooser->setObjectName("Chooser");
  Chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  Chooser->setWindowFlags(Qt::Widget);
  Chooser->setSizeGripEnabled(false);
  // Embedded, it would take Escape and Enter for itself and hide; they belong to this dialog.
  Chooser->installEventFilter(this);
  NameChooserParts(*Chooser);

  bColor = new QPushButton("Color ...", this);
  bColor->setObjectName("bColor");
  bColor->setAutoDefault(false);
  bColor->setAccessibleName("Font colour");
  connect(bColor, &QPushButton::clicked, this, &TFontDialog::bColorClick);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* row = new QHBoxLayout;
  row->addWidget(bColor);
  row->addStretch(1);
  row->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Chooser);
  layout->addLayout(row);
}

void TFontDialog::SetFont(const TFont& font) {
  FLoaded = font;
  FColor = font.Color;
  // Qt's chooser lists installed faces by their own style names: give it the face and style
  // the desktop draws for the requested font, so a substituted face keeps its style.
  QFont shown = font.ToQFont();
  const QFontInfo drawn(shown);
  shown.setFamily(drawn.family());
  shown.setStyleName(drawn.styleName());
  Chooser->setCurrentFont(shown);
  FLoadedFamily = Chooser->currentFont().family();
  ShowColor();
  // Each opening starts at the chooser's first control, the face: the dialog is kept between
  // openings, and keys typed at once into the list last left (the sizes) would pick a size.
  for (QWidget* child : Chooser->findChildren<QWidget*>()) {
    if (child->isEnabled() && (child->focusPolicy() & Qt::TabFocus)) {
      child->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
}

TFont TFontDialog::Font() const {
  const QFont chosen = Chooser->currentFont();
  TFont font = FLoaded;
  if (chosen.family() != FLoadedFamily) font.SetName(chosen.family().toStdString());
  const double points = chosen.pointSizeF();
  if (points > 0) font.Size = static_cast<int>(std::lround(points));
  font.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
               (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
  font.Color = FColor;
  return font;
}

bool TFontDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chooser && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Escape:
        reject();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        accept();
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFontDialog::bColorClick() {
  QColorDialog dialog(this);
  dialog.setObjectName("cdFont");
  if (RunColorDialog(dialog, FColor, bColor->accessibleName())) ShowColor();
}

void TFontDialog::ShowColor() {
  QPixmap swatch(16, 16);
  swatch.fill(ColorToQColor(FColor));
  bColor->setIcon(swatch);
}

}  // namespace vd
