#include "settings/RunColorDialog.h"

#include <QColorDialog>

#include "platform/widgets/ModalRun.h"

namespace vd {

bool RunColorDialog(QColorDialog& dialog, TColor& color, const QString& title) {
  dialog.setWindowTitle(title);
  dialog.setCurrentColor(ColorToQColor(color));
  if (RunModal(dialog) != QDialog::Accepted) return false;
  // The dialog always answers with an RGB colour, also for a stored system colour.
  color = QColorToColor(dialog.currentColor());
  return true;
}

}  // namespace vd
