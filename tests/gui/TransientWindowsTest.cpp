// The program's windows open as transients of the clock, so that window managers keep them
// above it; menus, windows that bypass the manager and windows with a parent are left as Qt
// makes them.
#include <memory>

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>

#include "ClockFixture.h"
#include "GuiFixtures.h"
#include "alarms/TfmAlarms.h"
#include "alarms/TfmEditAlarm.h"
#include "alarms/TfmReminder.h"
#include "clock/StartUp.h"
#include "clock/TForm1.h"
#include "platform/desktop/TTransientWindows.h"
#include "platform/widgets/TApplication.h"
#include "settings/TfmAbout.h"
#include "settings/TfmSettings.h"

namespace vd::test {
namespace {

QWindow* TransientParentOf(const QWidget& window) {
  return window.windowHandle() ? window.windowHandle()->transientParent() : nullptr;
}

class TransientWindowsTest : public ClockFixture {
 protected:
  void SetUp() override {
    ClockFixture::SetUp();
    app = std::make_unique<TApplication>();
    Application = app.get();
    CreateForms(*app);
    Form1->show();
    ProcessEvents();
  }
  void TearDown() override {
    app->DestroyForms();
    Application = nullptr;
    app.reset();
    ClockFixture::TearDown();
  }
  std::unique_ptr<TApplication> app;
};

TEST_F(TransientWindowsTest, TheClocksWindowsOpenAsItsTransients) {
  Form1->Setup1->trigger();
  Form1->Alarmsandreminders1->trigger();
  Form1->About1->trigger();
  fmEditAlarm->show();
  TfmReminder reminder;
  reminder.show();
  QMessageBox box;  // a message with no parent, as the program's messages are
  box.show();
  ProcessEvents();
  TfmAbout* about = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* shown = qobject_cast<TfmAbout*>(window)) about = shown;
  ASSERT_NE(about, nullptr);
  const QWidget* windows[] = {fmSettings, fmAlarms, about, fmEditAlarm, &reminder, &box};
  for (const QWidget* window : windows) {
    ASSERT_TRUE(window->isVisible()) << window->objectName().toStdString();
    EXPECT_EQ(TransientParentOf(*window), Form1->windowHandle())
        << window->objectName().toStdString();
    // X11 stacks only these types as transients; it takes a plain window's for nobody's.
    const Qt::WindowType type = window->windowType();
    EXPECT_TRUE(type == Qt::Dialog || type == Qt::Tool) << window->objectName().toStdString();
  }
  EXPECT_EQ(TransientParentOf(*Form1), nullptr);
}

TEST_F(TransientWindowsTest, WindowsWithAParentMenusAndBypassingWindowsAreLeftAlone) {
  fmSettings->Show();
  // A dialog of the settings window stays the settings window's transient.
  QDialog dialog(fmSettings);
  dialog.show();
  QMenu menu;
  menu.popup(QPoint(10, 10));
  QWidget bypassing(nullptr, Qt::Window | Qt::BypassWindowManagerHint);
  bypassing.show();
  ProcessEvents();
  EXPECT_EQ(TransientParentOf(dialog), fmSettings->windowHandle());
  EXPECT_NE(TransientParentOf(menu), Form1->windowHandle());
  EXPECT_EQ(TransientParentOf(bypassing), nullptr);
}

TEST_F(TransientWindowsTest, AWindowShownWhileTheClockIsHiddenIsNobodysTransient) {
  fmAlarms->Show();
  ProcessEvents();
  ASSERT_EQ(TransientParentOf(*fmAlarms), Form1->windowHandle());
  fmAlarms->hide();
  Form1->hide();
  fmAlarms->Show();
  ProcessEvents();
  EXPECT_EQ(TransientParentOf(*fmAlarms), nullptr);
  // Shown again once the clock is back, it is the clock's again.
  fmAlarms->hide();
  Form1->show();
  fmAlarms->Show();
  ProcessEvents();
  EXPECT_EQ(TransientParentOf(*fmAlarms), Form1->windowHandle());
}

TEST_F(TransientWindowsTest, WindowsThatStayOpenFollowTheClockHiddenAndShownAgain) {
  // The list stays open while the clock goes to the notification area and comes back: it is
  // let go with the clock and is the clock's again when the clock shows, without being shown
  // anew (it would open beneath the clock otherwise).
  fmAlarms->Show();
  ProcessEvents();
  ASSERT_EQ(TransientParentOf(*fmAlarms), Form1->windowHandle());
  Form1->hide();
  ProcessEvents();
  EXPECT_TRUE(fmAlarms->isVisible());
  EXPECT_EQ(TransientParentOf(*fmAlarms), nullptr);
  Form1->show();
  ProcessEvents();
  EXPECT_EQ(TransientParentOf(*fmAlarms), Form1->windowHandle());
}

TEST_F(TransientWindowsTest, AModalDialogBelongsToTheWindowItWasOpenedFrom) {
  // The editor opened from the list is the list's: closed, it gives the keyboard back there
  // (a manager returns it to the transient's owner). The list stays the clock's when the
  // clock hides and shows again, and so does the editor the list's.
  fmAlarms->Show();
  QApplication::setActiveWindow(fmAlarms);
  ProcessEvents();
  ASSERT_EQ(QApplication::activeWindow(), fmAlarms);
  fmEditAlarm->setWindowModality(Qt::ApplicationModal);
  fmEditAlarm->show();
  ProcessEvents();
  EXPECT_EQ(TransientParentOf(*fmEditAlarm), fmAlarms->windowHandle());
  Form1->hide();
  Form1->show();
  ProcessEvents();
  EXPECT_EQ(TransientParentOf(*fmEditAlarm), fmAlarms->windowHandle());
  EXPECT_EQ(TransientParentOf(*fmAlarms), Form1->windowHandle());
  fmEditAlarm->hide();
  fmEditAlarm->setWindowModality(Qt::NonModal);
  // Not modal, it is the clock's whatever window is active.
  fmEditAlarm->show();
  ProcessEvents();
  EXPECT_EQ(TransientParentOf(*fmEditAlarm), Form1->windowHandle());
  fmEditAlarm->hide();
}

}  // namespace
}  // namespace vd::test
