/*
 * Passes as soon as the suite compiles and links.
 */
#include <gtest/gtest.h>
#include "platform/TCollection.h"
TEST(Smoke, Builds) { EXPECT_TRUE(true); }
