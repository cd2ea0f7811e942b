#include "platform/AutoStart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "TempConfigHome.h"
#include "platform/TRegistry.h"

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

  // A folder that loops back on itself cannot tell whether the entry is there.
  std::filesystem::create_directory_symlink(folder, folder);
  EXPECT_THROW(entry.Exists(), ERegistryException);
  EXPECT_THROW(entry.Write("/usr/bin/velvetdial"), ERegistryException);
}

}  // namespace
}  // namespace vd
