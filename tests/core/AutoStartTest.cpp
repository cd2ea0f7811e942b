#include "platform/store/AutoStart.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempConfigHome.h"
#include "platform/store/TRegistry.h"

namespace vd {
namespace {

using test::ReadFileBytes;
using test::TempConfigHome;

/// Undoes the escapes that every string value of a desktop file may carry.
std::optional<std::string> UnescapeStringValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\') {
      out += value[i];
      continue;
    }
    if (++i == value.size()) return std::nullopt;
    switch (value[i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

/// Splits an Exec command line into arguments the way a launcher does, strictly: a
/// reserved character outside quotes, an escape that the rules do not allow, or any
/// field code other than %% makes the line invalid.
std::optional<std::vector<std::string>> SplitExecLine(const std::string& line) {
  const std::string reserved = " \t\n\"'\\><~|&;$*?#()`";
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    std::string arg;
    if (line[i] == '"') {
      for (++i;; ++i) {
        if (i >= line.size()) return std::nullopt;  // unterminated
        const char c = line[i];
        if (c == '"') break;
        if (c == '\\') {
          if (i + 1 >= line.size() || std::string("\"`$\\").find(line[i + 1]) == std::string::npos)
            return std::nullopt;
          arg += line[++i];
        } else if (c == '%') {
          if (i + 1 >= line.size() || line[i + 1] != '%') return std::nullopt;
          arg += '%';
          ++i;
        } else {
          arg += c;
        }
      }
      ++i;
      if (i < line.size() && line[i] != ' ') return std::nullopt;
    } else {
      for (; i < line.size() && line[i] != ' '; ++i) {
        const char c = line[i];
        if (reserved.find(c) != std::string::npos) return std::nullopt;
        if (c == '%') {
          if (i + 1 >= line.size() || line[i + 1] != '%') return std::nullopt;
          ++i;
        }
        arg += c;
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// The Exec value of the entry file, as the file has it (still escaped).
std::string ExecValue(const std::string& entryPath) {
  std::string value;
  int found = 0;
  for (const auto& line : Lines(ReadFileBytes(entryPath)))
    if (line.rfind("Exec=", 0) == 0) value = line.substr(5), ++found;
  EXPECT_EQ(found, 1);
  return value;
}

class AutoStartTest : public ::testing::Test {
 protected:
  TempConfigHome home;
  std::string folder = home.Path() + "/autostart";
};

TEST_F(AutoStartTest, EntryLivesInTheConfigFolder) {
  EXPECT_EQ(TAutoStartEntry().EntryPath(), home.Path() + "/autostart/VelvetDial.desktop");
  EXPECT_EQ(TAutoStartEntry("/elsewhere/").EntryPath(), "/elsewhere/autostart/VelvetDial.desktop");
  EXPECT_EQ(XdgConfigHome(), home.Path());

  test::ScopedEnv homeDir("HOME", "/home/ann");
  test::ScopedEnv relative("XDG_CONFIG_HOME", std::string("not/absolute"));
  EXPECT_EQ(XdgConfigHome(), "/home/ann/.config");
  EXPECT_EQ(TAutoStartEntry().EntryPath(), "/home/ann/.config/autostart/VelvetDial.desktop");
}

struct ProgramPath {
  const char* what;
  std::string path;
};

class AutoStartPathTest : public AutoStartTest,
                          public ::testing::WithParamInterface<ProgramPath> {};

TEST_P(AutoStartPathTest, ExecLineNamesExactlyTheProgram) {
  const std::string& path = GetParam().path;
  TAutoStartEntry entry;
  entry.Write(path);

  const std::string value = ExecValue(entry.EntryPath());
  EXPECT_EQ(value, TAutoStartEntry::QuoteExecArgument(path));
  const auto unescaped = UnescapeStringValue(value);
  ASSERT_TRUE(unescaped) << value;
  const auto args = SplitExecLine(*unescaped);
  ASSERT_TRUE(args) << "a launcher would refuse: " << value;
  EXPECT_EQ(*args, std::vector<std::string>{path}) << value;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, AutoStartPathTest,
    ::testing::Values(ProgramPath{"plain", "/usr/bin/velvetdial"},
                      ProgramPath{"spaces", "/home/ann/My Programs/velvet dial"},
                      ProgramPath{"double quotes", "/opt/say \"hi\"/velvetdial"},
                      ProgramPath{"single quotes", "/home/ann/it's mine/velvetdial"},
                      ProgramPath{"dollar", "/opt/$HOME/${USER}/velvetdial"},
                      ProgramPath{"backquotes", "/opt/`id`/$(id)/velvetdial"},
                      ProgramPath{"backslashes", "/opt/back\\slash/two\\\\/end\\"},
                      ProgramPath{"percent", "/opt/100%/%f %u %%/velvetdial"},
                      ProgramPath{"escape lookalikes", "/opt/\\s\\n\\t/velvetdial"},
                      ProgramPath{"shell characters", "/opt/a;b&c|d<e>f~g*h?i#j(k)/velvetdial"},
                      ProgramPath{"control characters", "/opt/tab\there/new\nline/cr\rend"},
                      ProgramPath{"non-ASCII",
                                  "/opt/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC/velvetdial"},
                      ProgramPath{"edge spaces", " /opt/velvetdial "}),
    [](const ::testing::TestParamInfo<ProgramPath>& info) {
      std::string name;
      for (const char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(AutoStartTest, EntryIsAWholeDesktopFile) {
  TAutoStartEntry entry;
  entry.Write("/opt/new\nline/velvetdial");
  const auto lines = Lines(ReadFileBytes(entry.EntryPath()));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "[Desktop Entry]");
  for (const char* wanted :
       {"Type=Application", "Name=VelvetDial", "Terminal=false", "X-GNOME-Autostart-enabled=true"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), wanted), 1) << wanted;
  // Every line is a group header or key=value: the newline in the path did not split one.
  for (const auto& line : lines) {
    EXPECT_TRUE(line == "[Desktop Entry]" || line.find('=') != std::string::npos) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos);
  }
}

TEST_F(AutoStartTest, WriteMakesTheMissingFolderAndReplacesTheEntryWhole) {
  TAutoStartEntry entry;
  ASSERT_FALSE(std::filesystem::exists(folder));
  EXPECT_FALSE(entry.Exists());
  entry.Write("/usr/bin/velvetdial");
  EXPECT_TRUE(entry.Exists());
  EXPECT_EQ(test::PermissionBits(folder), 0700u);

  entry.Write("/home/ann/moved/velvetdial");
  EXPECT_EQ(SplitExecLine(*UnescapeStringValue(ExecValue(entry.EntryPath()))),
            std::vector<std::string>{"/home/ann/moved/velvetdial"});
  // No temporary file stays behind beside the entry.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"VelvetDial.desktop"});

  // The rest of a desktop's autostart folder is left alone.
  std::filesystem::remove(home.Path() + "/autostart/VelvetDial.desktop");
  test::WriteFileBytes(folder + "/other.desktop", "[Desktop Entry]\n");
  entry.Write("/usr/bin/velvetdial");
  EXPECT_EQ(ReadFileBytes(folder + "/other.desktop"), "[Desktop Entry]\n");
}

/// An entry file as a desktop may have left it, and whether it still starts the program.
struct EntryText {
  const char* what;
  const char* text;
  bool exists;
};

void PrintTo(const EntryText& entry, std::ostream* out) {
  *out << entry.what;
}

class AutoStartEntryTextTest : public AutoStartTest,
                               public ::testing::WithParamInterface<EntryText> {};

// Desktops turn an autostart entry off in the file itself rather than deleting it; such
// an entry must not count as there, or the start-up would rewrite it as enabled.
TEST_P(AutoStartEntryTextTest, ExistsOnlyWhileNoDesktopTurnedItOff) {
  TAutoStartEntry entry;
  std::filesystem::create_directories(folder);
  test::WriteFileBytes(entry.EntryPath(), GetParam().text);
  EXPECT_EQ(entry.Exists(), GetParam().exists) << GetParam().text;
}

constexpr const char* kEntryStart =
    "[Desktop Entry]\nType=Application\nName=VelvetDial\nExec=/usr/bin/velvetdial\n";

INSTANTIATE_TEST_SUITE_P(
    Texts, AutoStartEntryTextTest,
    ::testing::Values(
        EntryText{"enabled", "[Desktop Entry]\nType=Application\nExec=/usr/bin/velvetdial\n", true},
        EntryText{"enabled for GNOME too",
                  "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=true\nHidden=false\n", true},
        EntryText{"an empty file", "", true},
        EntryText{"Hidden true", "[Desktop Entry]\nExec=x\nHidden=true\n", false},
        EntryText{"Hidden false", "[Desktop Entry]\nExec=x\nHidden=false\n", true},
        EntryText{"GNOME off", "[Desktop Entry]\nExec=x\nX-GNOME-Autostart-enabled=false\n", false},
        EntryText{"GNOME on, Hidden true",
                  "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\nHidden=true\n", false},
        EntryText{"spaces around the equals sign", "[Desktop Entry]\nHidden = true\n", false},
        EntryText{"CR LF line ends", "[Desktop Entry]\r\nExec=x\r\nHidden=true\r\n", false},
        EntryText{"no line end at the end", "[Desktop Entry]\nHidden=true", false},
        EntryText{"among comments and blank lines",
                  "# written by hand\n\n[Desktop Entry]\n\n# turned off below\nExec=x\n\n"
                  "Hidden=true\n# the end\n",
                  false},
        EntryText{"in a comment only",
                  "[Desktop Entry]\nExec=x\n# Hidden=true\n#X-GNOME-Autostart-enabled=false\n",
                  true},
        EntryText{"in another group",
                  "[Desktop Entry]\nExec=x\n[Desktop Action Quit]\nHidden=true\n"
                  "X-GNOME-Autostart-enabled=false\n",
                  true},
        EntryText{"before any group", "Hidden=true\n[Desktop Entry]\nExec=x\n", true},
        EntryText{"back in the entry group after another",
                  "[Desktop Action Quit]\nExec=y\n[Desktop Entry]\nHidden=true\n", false},
        EntryText{"a repeated key counts with its last value",
                  "[Desktop Entry]\nHidden=true\nHidden=false\n", true},
        EntryText{"a localized key is another key", "[Desktop Entry]\nHidden[de]=true\n", true},
        EntryText{"keys are case-sensitive", "[Desktop Entry]\nhidden=true\n", true},
        EntryText{"booleans are lower-case words", "[Desktop Entry]\nHidden=TRUE\n", true},
        EntryText{"a key that merely starts alike", "[Desktop Entry]\nHiddenFlag=true\n", true}),
    [](const ::testing::TestParamInfo<EntryText>& info) {
      std::string name;
      for (const char c : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(AutoStartTest, WritingATurnedOffEntryTurnsItOnAgain) {
  TAutoStartEntry entry;
  std::filesystem::create_directories(folder);
  test::WriteFileBytes(entry.EntryPath(),
                       std::string(kEntryStart) + "X-GNOME-Autostart-enabled=false\n");
  ASSERT_FALSE(entry.Exists());
  entry.Write("/usr/bin/velvetdial");
  EXPECT_TRUE(entry.Exists());
  test::WriteFileBytes(entry.EntryPath(), std::string(kEntryStart) + "Hidden=true\n");
  ASSERT_FALSE(entry.Exists());
  // Turning off what a desktop turned off already keeps the desktop's own entry.
  EXPECT_FALSE(entry.Remove());
  EXPECT_EQ(ReadFileBytes(entry.EntryPath()), std::string(kEntryStart) + "Hidden=true\n");
}

// A package may install a system-wide entry of the same name. The user's entry overrides
// it; a user who turned autostart off, by the desktop or by the program, stays off.
TEST_F(AutoStartTest, ASystemWideEntryCountsUnlessTheUsersOwnTurnsItOff) {
  test::TempConfigHome system;
  const std::string systemEntry = system.Path() + "/autostart/VelvetDial.desktop";
  std::filesystem::create_directories(system.Path() + "/autostart");
  test::WriteFileBytes(systemEntry, kEntryStart);
  test::ScopedEnv dirs("XDG_CONFIG_DIRS", "/nonexistent:" + system.Path() + "/");
  const TAutoStartEntry entry(home.Path());

  EXPECT_TRUE(entry.Exists()) << "the system-wide entry starts the program";
  // Off through the program: the user's own entry now says so.
  EXPECT_TRUE(entry.Remove());
  EXPECT_FALSE(entry.Exists());
  EXPECT_EQ(ReadFileBytes(systemEntry), kEntryStart) << "the system's file is not touched";
  // What every start does, SetAutoStart(IsAutoStart()), keeps it off.
  EXPECT_FALSE(entry.Remove());
  EXPECT_FALSE(entry.Exists());
  // On again, and off again: off by an entry, not by deleting it.
  entry.Write("/usr/bin/velvetdial");
  EXPECT_TRUE(entry.Exists());
  EXPECT_TRUE(entry.Remove());
  EXPECT_FALSE(entry.Exists());

  // A desktop that turned it off its own way is left as it did it.
  const std::string gnomeOff = std::string(kEntryStart) + "X-GNOME-Autostart-enabled=false\n";
  test::WriteFileBytes(entry.EntryPath(), gnomeOff);
  EXPECT_FALSE(entry.Exists());
  EXPECT_FALSE(entry.Remove());
  EXPECT_EQ(ReadFileBytes(entry.EntryPath()), gnomeOff);

  // A system-wide entry that is itself off starts nothing; the user's is simply deleted.
  test::WriteFileBytes(systemEntry, std::string(kEntryStart) + "Hidden=true\n");
  entry.Write("/usr/bin/velvetdial");
  EXPECT_TRUE(entry.Remove());
  EXPECT_FALSE(std::filesystem::exists(entry.EntryPath()));
  EXPECT_FALSE(entry.Exists());
}

TEST_F(AutoStartTest, RemoveDeletesTheEntryOnce) {
  TAutoStartEntry entry;
  EXPECT_FALSE(entry.Remove());
  entry.Write("/usr/bin/velvetdial");
  EXPECT_TRUE(entry.Remove());
  EXPECT_FALSE(entry.Exists());
  EXPECT_FALSE(entry.Remove());
}

TEST_F(AutoStartTest, FailuresAreReportedNotHidden) {
  TAutoStartEntry entry;
  // A path that cannot go into a UTF-8 file, or no path at all, writes nothing.
  EXPECT_THROW(entry.Write("/opt/\xE9t\xE9/velvetdial"), ERegistryException);
  EXPECT_THROW(entry.Write(""), ERegistryException);
  EXPECT_FALSE(entry.Exists());

  // The autostart folder is taken by a plain file.
  test::WriteFileBytes(folder, "in the way");
  EXPECT_FALSE(entry.Exists());
  EXPECT_THROW(entry.Write("/usr/bin/velvetdial"), ERegistryException);
  EXPECT_FALSE(entry.Remove());
  std::filesystem::remove(folder);

  // Something at the entry's place that is no file to read.
  std::filesystem::create_directories(entry.EntryPath());
  EXPECT_THROW(entry.Exists(), ERegistryException);
  std::filesystem::remove(entry.EntryPath());
  ASSERT_EQ(mkfifo(entry.EntryPath().c_str(), 0600), 0);
  EXPECT_THROW(entry.Exists(), ERegistryException);  // and without waiting for a writer
  std::filesystem::remove_all(folder);

  // A folder that loops back on itself cannot tell whether the entry is there.
  std::filesystem::create_directory_symlink(folder, folder);
  EXPECT_THROW(entry.Exists(), ERegistryException);
  EXPECT_THROW(entry.Write("/usr/bin/velvetdial"), ERegistryException);
}

}  // namespace
}  // namespace vd
