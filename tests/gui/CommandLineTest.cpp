// The command line: a request prints and ends with its status; no arguments start the clock.
#include "clock/CommandLine.h"

#include <gtest/gtest.h>

#include "../core/TempConfigHome.h"

namespace vd {
namespace {

std::optional<TCommandLineResult> Parse(QStringList arguments) {
  arguments.prepend("velvetdial");
  return RunCommandLine(arguments);
}

TEST(CommandLine, NoArgumentsStartTheClock) {
  EXPECT_FALSE(Parse({}).has_value());
}

TEST(CommandLine, HelpVersionAndSettingsPathPrintAndEnd) {
  test::TempConfigHome home;
  const auto help = Parse({"--help"});
  ASSERT_TRUE(help);
  EXPECT_EQ(help->Status, 0);
  EXPECT_NE(help->Out.find("--show-settings-path"), std::string::npos) << help->Out;
  EXPECT_TRUE(help->Err.empty());

  const auto version = Parse({"--version"});
  ASSERT_TRUE(version);
  EXPECT_EQ(version->Status, 0);
  EXPECT_EQ(version->Out.rfind("VelvetDial 1.", 0), 0u) << version->Out;

  const auto paths = Parse({"--show-settings-path"});
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->Status, 0);
  EXPECT_EQ(paths->Out, "settings and alarms: " + home.Path() + "/VelvetDial/registry.db\n" +
                            "autostart entry: " + home.Path() + "/autostart/VelvetDial.desktop\n");
}

TEST(CommandLine, AnythingUnknownPrintsTheUsageToStderrWithStatusTwo) {
  for (const QStringList& arguments :
       {QStringList{"--frobnicate"}, QStringList{"-x"}, QStringList{"some-file"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const auto result = Parse(arguments);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Status, 2);
    EXPECT_TRUE(result->Out.empty());
    EXPECT_NE(result->Err.find("--help"), std::string::npos) << result->Err;
  }
}

}  // namespace
}  // namespace vd
