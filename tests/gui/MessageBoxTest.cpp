// The real message boxes: how they look on a desktop without a theme of its own, and that
// nothing waits for an answer once nobody is there to give one.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "platform/desktop/TTransientWindows.h"
#include "platform/widgets/MessageBox.h"

namespace vd {
namespace {

struct BoxLook {
  bool seen = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool buttonIcons = false;
  int width = 0;
  QString title;
  Qt::TextFormat format = Qt::AutoText;
};

// Looks at the box that MessageBox opens, then presses its OK.
BoxLook OpenAndLook(const std::string& text, const std::string& caption, unsigned flags) {
  BoxLook look;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    look.seen = true;
    look.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) look.buttonIcons |= !button->icon().isNull();
    look.width = box->width();
    look.title = box->windowTitle();
    look.format = box->textFormat();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(MessageBox(text, caption, flags), IDOK);
  return look;
}

TEST(MessageBoxLook, IconByFlagsNoPicturesOnButtonsAndRoomForTheCaption) {
  const std::string caption = "ERROR loading data from the registry";
  const BoxLook error = OpenAndLook("Stream read error", caption, MB_ICONERROR);
  ASSERT_TRUE(error.seen);
  EXPECT_EQ(error.icon, QMessageBox::Critical);
  EXPECT_FALSE(error.buttonIcons);
  EXPECT_EQ(error.title.toStdString(), caption);
  QFont bold = QApplication::font();
  bold.setBold(true);
  EXPECT_GT(error.width, QFontMetrics(bold).horizontalAdvance(QString::fromStdString(caption)))
      << "a short text must not cut a long caption";

  EXPECT_EQ(OpenAndLook("The store was damaged.", "VelvetDial", MB_ICONWARNING).icon,
            QMessageBox::Warning);
  EXPECT_EQ(OpenAndLook("Error reading config", "VelvetDial", MB_OK).icon, QMessageBox::NoIcon);
}

// A box is a transient of the clock, which stands in a corner: it opens in the middle of the
// screen all the same, not over the clock (where Qt, and window managers, put a transient).
TEST(MessageBoxLook, InTheMiddleOfTheScreenNotOverTheClock) {
  QWidget clock(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  clock.setGeometry(4, 4, 120, 30);
  clock.show();
  TTransientWindows watch(&clock);
  QPoint boxCentre;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxCentre = box->frameGeometry().center();
      box->button(QMessageBox::Ok)->click();
    }
  });
  MessageBox("Error writing config to the registry", "VelvetDial", MB_ICONERROR);
  const QRect screen = clock.screen()->availableGeometry();
  EXPECT_LE((boxCentre - screen.center()).manhattanLength(), 1);
  EXPECT_GT((boxCentre - clock.geometry().center()).manhattanLength(), 100);
}

// A message may carry what the user typed or stored (a sound file's path): it shows as typed,
// never as markup that would draw it otherwise or load a file that it names.
TEST(MessageBoxLook, ShowsItsTextAsWritten) {
  const BoxLook look =
      OpenAndLook("\"<img src=\"/tmp/x.png\"><b>bell</b>\" is a folder, not a sound file.",
                  "ERROR playing sound", MB_ICONERROR);
  ASSERT_TRUE(look.seen);
  EXPECT_EQ(look.format, Qt::PlainText);
}

// At logout or after SIGTERM nobody answers: the message goes to stderr, and the call
// returns without a box.
TEST(MessageBoxUnattended, WritesToStderrAndReturnsAtOnce) {
  bool boxOpened = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      boxOpened = true;
      box->close();
    }
  });
  guard.start(20);
  SetMessagesUnattended(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(
      MessageBox("A high color mode is required.\r\nPlease change it.", "ERROR", MB_ICONERROR),
      IDOK);
  ShowMessage("Error writing config to the registry");
  const std::string printed = testing::internal::GetCapturedStderr();
  SetMessagesUnattended(false);
  EXPECT_FALSE(boxOpened);
  EXPECT_EQ(printed,
            "VelvetDial: ERROR: A high color mode is required. Please change it.\n"
            "VelvetDial: VelvetDial: Error writing config to the registry\n");
}

}  // namespace
}  // namespace vd
