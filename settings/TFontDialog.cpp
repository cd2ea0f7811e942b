#include "settings/TFontDialog.h"

#include <cmath>
#include <utility>

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QIntValidator>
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
// pair at most, and a list does not take its caption). The face and style fields pass their
// focus to their own lists, which pairs them; the size field is the one that takes whole
// numbers, and its list is the one left. Faces come before styles, as the chooser makes
// them. A chooser built otherwise keeps its parts unnamed rather than misnamed. Each part
// named gets the object name of Qt's own member too.
void Name(QWidget& part, const char* member, const char* spoken) {
  part.setObjectName(QString::fromLatin1(member));
  part.setAccessibleName(QString::fromLatin1(spoken));
}

void NameChooserParts(QFontDialog& chooser) {
  QList<QListView*> lists = chooser.findChildren<QListView*>(Qt::FindDirectChildrenOnly);
  QList<std::pair<QLineEdit*, QListView*>> paired;
  QLineEdit* sizeField = nullptr;
  for (QLineEdit* field : chooser.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    auto* list = qobject_cast<QListView*>(field->focusProxy());
    if (list && lists.removeOne(list))
      paired.append({field, list});
    else if (qobject_cast<const QIntValidator*>(field->validator()))
      sizeField = field;
  }
  if (paired.size() != 2) return;
  Name(*paired[0].first, "familyEdit", "Font family text");
  Name(*paired[0].second, "familyList", "Font family");
  Name(*paired[1].first, "styleEdit", "Font style text");
  Name(*paired[1].second, "styleList", "Font style");
  if (sizeField) Name(*sizeField, "sizeEdit", "Font size text");
  if (lists.size() == 1) Name(*lists.first(), "sizeList", "Font size");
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
  bColor->setAccessibleName(kFontColour);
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
  if (RunColorDialog(dialog, FColor, kFontColour)) ShowColor();
}

void TFontDialog::ShowColor() {
  QPixmap swatch(16, 16);
  swatch.fill(ColorToQColor(FColor));
  bColor->setIcon(swatch);
}

}  // namespace vd
