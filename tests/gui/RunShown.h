#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace vd::test {

/// Clears what an earlier exit() left when no loop was running (an application ended before
/// its loop started): Qt keeps its quit flag set, and every later loop, a dialog's too,
/// returns at once. A short run of the application's own loop clears the flag when it ends.
inline void ClearLeftoverQuit() {
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

/// Runs the dialog's own modal loop, as a modal hook may: `act` runs once the dialog is shown
/// and active, and is expected to close it. A dialog left open fails the test instead of
/// hanging it.
inline int RunShown(QDialog& dialog, const std::function<void()>& act) {
  QTimer::singleShot(0, &dialog, [&dialog, act] {
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    act();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &dialog, [&dialog] {
    ADD_FAILURE() << "the dialog was left open";
    dialog.reject();
  });
  guard.start(15000);
  return dialog.exec();
}

}  // namespace vd::test
