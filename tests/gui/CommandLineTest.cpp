// The command line: a request prints and ends with its status; no arguments start the clock.
#include "clock/CommandLine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "../core/TempConfigHome.h"
#include "platform/process/SingleInstance.h"
#include "platform/store/TRegistry.h"
#include "settings/SettingsStore.h"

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

// The usage mistakes of the two file options end with status 2, as any other.
TEST(CommandLine, RegistryFileOptionsNeedOneFileEach) {
  test::TempConfigHome home;
  for (const QStringList& arguments :
       {QStringList{"--import-reg"}, QStringList{"--export-reg"},
        QStringList{"--import-reg", "a.reg", "--export-reg", "b.reg"}}) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const auto result = Parse(arguments);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Status, 2);
    EXPECT_NE(result->Err.find("--help"), std::string::npos) << result->Err;
  }
}

class RegistryFileOptions : public ::testing::Test {
 protected:
  test::TempConfigHome home;
  test::TempEnvFolder runtime{"XDG_RUNTIME_DIR", "vd-runtime"};
  std::string file = runtime.Path() + "/settings.reg";
  std::string store = TRegistry::DefaultStorePath();

  static std::string Utf16(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += {c, '\0'};
    return out;
  }
  // The settings key as the registry editor exports it, and another key after it.
  const std::string kOurs =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n"
      "\"TimeFormat\"=\"hh:mm\"\r\n"
      "\"WinLeft\"=dword:00000064\r\n"
      "\r\n";
  const std::string kSettings = Utf16(kOurs + "[HKEY_CURRENT_USER\\Software\\Other]\r\n");
};

TEST_F(RegistryFileOptions, ImportThenExportAndBack) {
  test::WriteFileBytes(file, kSettings);
  const auto imported = Parse({"--import-reg", QString::fromStdString(file)});
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->Status, 0) << imported->Err;
  EXPECT_EQ(imported->Out, "Imported " + file + " into " + store +
                               ": 2 values written, 0 deleted, 12 missing settings given their "
                               "designed values; 1 other key skipped.\n");
  EXPECT_EQ(imported->Err, "");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(SettingsKey, false));
    EXPECT_EQ(reg.ReadInteger("WinLeft"), 100);
  }

  const std::string exported = runtime.Path() + "/out.reg";
  const auto result = Parse({"--export-reg", QString::fromStdString(exported)});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Status, 0) << result->Err;
  EXPECT_EQ(result->Out,
            "Exported the settings and alarms of " + store + " to " + exported + ".\n");
  // The other key stays behind; the settings key comes out as it went in, with the settings
  // the file left out at their designed values.
  const std::string out = test::ReadFileBytes(exported);
  EXPECT_EQ(out.rfind(Utf16(kOurs.substr(0, kOurs.size() - 2)), 0), 0u);
  EXPECT_NE(out.find(Utf16("\"Alpha\"=dword:00000080\r\n").substr(2)), std::string::npos);
}

// A clock of the same store would save over the import: it is refused until the clock ends.
TEST_F(RegistryFileOptions, ImportWaitsForTheRunningClock) {
  test::WriteFileBytes(file, kSettings);
  {
    TSingleInstance clock(store);
    ASSERT_EQ(clock.TakeLock(), TSingleInstance::TLock::Taken);
    const auto refused = Parse({"--import-reg", QString::fromStdString(file)});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Status, 1);
    EXPECT_EQ(refused->Out, "");
    EXPECT_EQ(refused->Err,
              "VelvetDial: the clock is running and would save over the import; close it "
              "(\"Exit\" in its menu) and import again. Nothing was imported.\n");
    EXPECT_FALSE(std::filesystem::exists(store));
  }
  EXPECT_EQ(Parse({"--import-reg", QString::fromStdString(file)})->Status, 0);

  // The lock lies beside the store: an import from a shell with another runtime folder, or
  // none, still finds the running clock.
  TSingleInstance clock(store);
  ASSERT_EQ(clock.TakeLock(), TSingleInstance::TLock::Taken);
  test::ScopedEnv noRuntime("XDG_RUNTIME_DIR", runtime.Path() + "/missing");
  EXPECT_EQ(Parse({"--import-reg", QString::fromStdString(file)})->Status, 1);
}

TEST_F(RegistryFileOptions, ABadFileOrPlaceSaysWhyAndChangesNothing) {
  struct Case {
    QStringList arguments;
    std::string err;
  };
  test::WriteFileBytes(file, Utf16(kOurs.substr(0, kOurs.find("064"))));  // cut in a value
  const Case cases[] = {
      {{"--import-reg", QString::fromStdString(file)},
       "VelvetDial: " + file +
           ", line 5: the dword of \"WinLeft\" must be eight hex digits. Nothing was "
           "imported.\n"},
      {{"--import-reg", QString::fromStdString(runtime.Path() + "/none.reg")},
       "VelvetDial: cannot read " + runtime.Path() + "/none.reg (No such file or directory)\n"},
      {{"--export-reg", QString::fromStdString(file)},
       "VelvetDial: the store " + store + " holds no settings yet. Nothing was exported.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const auto result = Parse(c.arguments);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Status, 1);
    EXPECT_EQ(result->Err, c.err);
    EXPECT_FALSE(std::filesystem::exists(store));
  }

  // A place that cannot be written leaves no file, and an older file there as it was.
  test::WriteFileBytes(file, kSettings);
  ASSERT_EQ(Parse({"--import-reg", QString::fromStdString(file)})->Status, 0);
  const auto nowhere =
      Parse({"--export-reg", QString::fromStdString(runtime.Path() + "/no/x.reg")});
  EXPECT_EQ(nowhere->Status, 1);
  EXPECT_NE(nowhere->Err.find("cannot write"), std::string::npos) << nowhere->Err;
  EXPECT_FALSE(std::filesystem::exists(runtime.Path() + "/no"));
}

// What is no registry file is refused before a byte of it is read: a device never ends, a
// pipe waits for a writer, and a file beyond any export of the clock's key is not one.
TEST_F(RegistryFileOptions, WhatIsNoFileOrTooBigIsRefusedAtOnce) {
  const std::string pipe = runtime.Path() + "/pipe.reg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = runtime.Path() + "/huge.reg";
  test::WriteFileBytes(huge, kSettings);
  std::filesystem::resize_file(huge, 65 * 1024 * 1024);  // sparse: no time or disk taken
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {"/dev/zero", "it is not a file but a device, a pipe or a folder"},
      {pipe, "it is not a file but a device, a pipe or a folder"},
      {runtime.Path(), "it is not a file but a device, a pipe or a folder"},
      {huge,
       "at 65 MB it is larger than any registry file of the clock's settings (64 MB at "
       "most)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto result = Parse({"--import-reg", QString::fromStdString(c.path)});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Status, 1);
    EXPECT_EQ(result->Out, "");
    EXPECT_EQ(result->Err,
              "VelvetDial: cannot import " + c.path + ": " + c.why + ". Nothing was imported.\n");
    EXPECT_FALSE(std::filesystem::exists(store));
  }
}

}  // namespace
}  // namespace vd
