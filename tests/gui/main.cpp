#include <cstdlib>

#include <gtest/gtest.h>
#include <QApplication>

// The windows are real; without a display they render offscreen.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("VELVETDIAL_AUDIO_SINK", "fakesink sync=true", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
