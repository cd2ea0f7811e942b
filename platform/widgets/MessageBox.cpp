#include "platform/widgets/MessageBox.h"

#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QShowEvent>
#include <QSpacerItem>
#include <QString>

#include "platform/desktop/CentreOnScreen.h"
#include "platform/widgets/TApplication.h"

namespace vd {

namespace {

// A message box in the middle of its screen: a window manager would put it over the clock,
// whose transient it is, and hide the time it may be about. Placed once it knows its size,
// which it works out as it shows, before it is mapped.
class TCentredMessageBox : public QMessageBox {
 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (!event->spontaneous()) CentreOnScreen(*this);
  }
};

TMessageBoxHook& Hook() {
  static TMessageBoxHook hook;
  return hook;
}
bool gUnattended = false;

// Room for a caption in a window manager's title bar: the caption itself in a bold title
// font, and the buttons a title bar carries beside it. Boxes size themselves to their text,
// so a long caption over a short text would otherwise be cut.
int CaptionWidth(const QString& caption) {
  QFont title = QApplication::font();
  title.setBold(true);
  return QFontMetrics(title).horizontalAdvance(caption) + 120;
}
}  // namespace

void SetMessageBoxHook(TMessageBoxHook hook) {
  Hook() = std::move(hook);
}

void SetMessagesUnattended(bool unattended) {
  gUnattended = unattended;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  if (Hook()) return Hook()({text, caption, flags});
  if (gUnattended) {
    // Nobody is there to answer (the program ends by a signal or with the session): the
    // message is kept on stderr and the program goes on ending.
    QString line = QString::fromStdString(text);
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    std::fprintf(stderr, "VelvetDial: %s: %s\n", caption.c_str(), line.toLocal8Bit().constData());
    return IDOK;
  }
  // No parent: a window that closes itself (a reminder) must not take the box with it.
  TCentredMessageBox box;
  const QString title = QString::fromStdString(caption);
  box.setWindowTitle(title);
  // Messages carry paths and texts the user typed: shown as written, never read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  // The icon is a number in the flags' icon field, not a bit of its own.
  const unsigned icon = flags & MB_ICONMASK;
  box.setIcon(icon == MB_ICONERROR     ? QMessageBox::Critical
              : icon == MB_ICONWARNING ? QMessageBox::Warning
                                       : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  // Desktops without a theme of their own put a stock picture on every dialog button; a
  // lone "OK" reads better without it.
  for (QAbstractButton* button : box.buttons()) button->setIcon(QIcon());
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(
        new QSpacerItem(CaptionWidth(title), 0, QSizePolicy::Minimum, QSizePolicy::Expanding),
        grid->rowCount(), 0, 1, grid->columnCount());
  // The clock stays above other windows; its messages must not hide behind it.
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
  return IDOK;
}

void ShowMessage(const std::string& text) {
  MessageBox(text, Application ? Application->Title() : std::string("VelvetDial"), MB_OK);
}

}  // namespace vd
