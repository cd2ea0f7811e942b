/*
 * A single always-passing test, so it fails only if the GUI test target cannot build or run.
 */
#include <gtest/gtest.h>
TEST(GuiSmoke, Builds) { EXPECT_TRUE(true); }
