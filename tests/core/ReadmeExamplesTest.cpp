// The README's examples do what its text says they do: the time formats show the texts it
// gives, and its registry file brings the settings and the alarm it describes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "TempConfigHome.h"
#include "alarms/AlarmStore.h"
#include "alarms/RepeatKind.h"
#include "alarms/Talarms.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatDateTime.h"
#include "platform/text/Utf8.h"
#include "settings/RegTransfer.h"
#include "settings/SettingsStore.h"

namespace vd {
namespace {

std::string Readme() {
  std::ifstream file(VD_TEST_DATA_DIR "/../../README.md", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// "`format` shows "text"" in the section on time formats, at the moment the section names.
TEST(ReadmeExamples, EveryTimeFormatShowsWhatTheTextSays) {
  const std::string readme = Readme();
  const auto start = readme.find("## Time formats");
  ASSERT_NE(start, std::string::npos);
  const std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  ASSERT_NE(section.find("At 14:07:09 on Tuesday 5 March 2024, in\nEnglish"), std::string::npos);
  const TDateTime moment = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);

  // The text runs over lines: one blank stands for any run of blanks and line breaks.
  const std::string flat = std::regex_replace(section, std::regex("\\s+"), " ");
  const std::regex example("`([^`]+)`(?: \\(the default\\))? shows \"([^\"]*)\"");
  int examples = 0;
  for (auto it = std::sregex_iterator(flat.begin(), flat.end(), example);
       it != std::sregex_iterator(); ++it) {
    const std::string format = (*it)[1];
    SCOPED_TRACE(format);
    EXPECT_EQ(FormatDateTime(format, moment, EnglishFormatSettings()), (*it)[2].str());
    ++examples;
  }
  EXPECT_GE(examples, 5);
}

// The hand-made file, imported as the registry editor would have saved it.
TEST(ReadmeExamples, TheRegistryFileBringsTheAlarmItDescribes) {
  const std::string readme = Readme();
  const auto begin = readme.find("```\nWindows Registry Editor Version 5.00\n");
  ASSERT_NE(begin, std::string::npos);
  const auto body = readme.find("\n\n", begin) + 2;
  const std::string lines = readme.substr(body, readme.find("```", body) - body);
  const std::string prose = std::regex_replace(readme, std::regex("\\s+"), " ");
  ASSERT_NE(prose.find("\"Tea\" with the reminder \"Kettle\", daily at 16:30 from 1 June 2030"),
            std::string::npos);

  test::TempConfigHome home;
  TRegistry store;
  ImportRegFile(store,
                "\xFF\xFE" + Utf8ToUtf16Le("Windows Registry Editor Version 5.00\r\n\r\n" + lines));
  SettingsStore = std::make_unique<TRegistry>();
  ASSERT_TRUE(SettingsStore->OpenKey(SettingsKey, false));
  EXPECT_EQ(SettingsStore->ReadString("TimeFormat"), "hh:mm");
  EXPECT_EQ(SettingsStore->ReadInteger("WinLeft"), 200);
  Talarms alarms;
  LoadAlarms(&alarms);
  SettingsStore.reset();
  ASSERT_EQ(alarms.Count(), 1);
  const Talarm& tea = *alarms.Items(0);
  EXPECT_EQ(tea.FAlarmName, "Tea");
  EXPECT_EQ(tea.FReminder, "Kettle");
  EXPECT_EQ(tea.FSound, "");
  EXPECT_EQ(tea.FRepeat, static_cast<std::uint8_t>(RepeatKind::Daily));
  EXPECT_TRUE(tea.FArmed);
  EXPECT_DOUBLE_EQ(tea.FWhen, EncodeDate(2030, 6, 1) + EncodeTime(16, 30, 0, 0));
}

}  // namespace
}  // namespace vd
