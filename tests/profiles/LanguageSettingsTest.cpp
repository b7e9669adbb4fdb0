/*
 * Tests the language settings, each through the pure function that decides it. The first function
 * is a fixed table from a config value to a language name and file. The second picks a value from
 * locale environment variables, read through an injected lookup. The third reads the Language key
 * of the [System] section of a config file, and consults the locale only when no file exists. The
 * last sets a LANGUAGE flag in main.ini from an installer file in the program folder. Table tests
 * loop over rows under SCOPED_TRACE, so a failure names its row, and stderr is captured wherever
 * the code must print nothing.
 */
#include "profiles/LanguageSettings.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Only 0 and 1 map to a choice; every other value gives an empty optional. That includes negative
// numbers, the installer value 2020 and INT_MAX.
TEST(LanguageChoiceTable, MapsTheConfigValueToANameAndFile) {
  EXPECT_EQ(LanguageForValue(0), (LanguageChoice{"en", "lan_en.xml"}));
  EXPECT_EQ(LanguageForValue(1), (LanguageChoice{"Spain", "lan_cn.xml"}));
  for (int other : {2, -1, 2020, 2147483647}) EXPECT_FALSE(LanguageForValue(other)) << other;
}

// An environment with only the given variables set.
class FakeEnvironment {
 public:
  // Takes the map by value and moves it in, so each row's map is copied once into the fake.
  explicit FakeEnvironment(std::map<std::string, std::string> variables)
      : variables_(std::move(variables)) {}
  EnvironmentLookup lookup() const {
    // The lambda captures this, and the returned pointers point into variables_. The
    // FakeEnvironment must therefore outlive every call of the lookup it hands out.
    return [this](const char* name) -> const char* {
      const auto found = variables_.find(name);
      // An unset variable reads as nullptr, so the code under test must tell nullptr apart from an
      // empty string.
      return found == variables_.end() ? nullptr : found->second.c_str();
    };
  }

 private:
  std::map<std::string, std::string> variables_;
};

// A lookup for which every variable is unset, so the locale never decides.
const EnvironmentLookup kNoLocale = [](const char*) -> const char* { return nullptr; };

// The variables are tried in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and the first one that
// is set and non-empty decides. It gives 1 only when its value begins with "zh". For example,
// LANGUAGE="en_GB:zh_CN" gives 0 even with a Chinese LANG, because only the lead of the list
// counts. LC_CTYPE is never read.
TEST(LanguageFromLocale, FirstSetAndNonEmptyVariableDecides) {
  struct Row {
    const char* name;
    std::map<std::string, std::string> variables;
    int expected;
  };
  const Row rows[] = {
      {"nothing set", {}, 0},
      {"C locale", {{"LANG", "C.UTF-8"}}, 0},
      {"Chinese LANG", {{"LANG", "zh_CN.UTF-8"}}, 1},
      {"Taiwanese LANG", {{"LANG", "zh_TW"}}, 1},
      {"English LANG", {{"LANG", "en_US.UTF-8"}}, 0},
      {"LANGUAGE list led by Chinese", {{"LANGUAGE", "zh_CN:en"}, {"LANG", "en_US.UTF-8"}}, 1},
      {"LANGUAGE before LANG", {{"LANGUAGE", "en_GB:zh_CN"}, {"LANG", "zh_CN.UTF-8"}}, 0},
      {"LC_ALL before LC_MESSAGES", {{"LC_ALL", "C"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, 0},
      {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "zh_HK.UTF-8"}, {"LANG", "en_US"}}, 1},
      {"empty ones are skipped",
       {{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "zh_SG"}},
       1},
      {"other variables do not count", {{"LC_CTYPE", "zh_CN.UTF-8"}, {"LANG", "fr_FR"}}, 0},
      {"zh only at the start", {{"LANG", "en_US@zh"}}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const FakeEnvironment environment(row.variables);
    EXPECT_EQ(LanguageValueFromLocale(environment.lookup()), row.expected);
  }
  // A default-constructed std::function must be checked before it is called, and it is treated as
  // an environment with nothing set.
  EXPECT_EQ(LanguageValueFromLocale(EnvironmentLookup{}), 0) << "an empty lookup sets nothing";
}

// With a file present, its value wins over a Chinese or English LANG. An empty file reads as value
// 0, and value 2 maps to no choice at all.
TEST(LanguageChoiceFile, TheLocaleDecidesOnlyWhenTheFileIsMissing) {
  TempFolder folder;
  const auto config = folder / "r931config.ini";
  struct Row {
    const char* name;
    std::optional<std::string> text;  // nothing: no file
    const char* lang;
    std::optional<std::string> expectedFile;
  };
  const Row rows[] = {
      {"no file, Chinese locale", std::nullopt, "zh_CN.UTF-8", "lan_cn.xml"},
      {"no file, English locale", std::nullopt, "en_US.UTF-8", "lan_en.xml"},
      {"file says English", "[System]\nLanguage=0\n", "zh_CN.UTF-8", "lan_en.xml"},
      {"file says Chinese", "[System]\nLanguage=1\n", "en_US.UTF-8", "lan_cn.xml"},
      {"empty file reads as 0", "", "zh_CN.UTF-8", "lan_en.xml"},
      {"other value loads no file", "[System]\nLanguage=2\n", "zh_CN.UTF-8", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the previous row's file; remove returns false rather than throwing when nothing is
    // there.
    std::filesystem::remove(config);
    if (row.text) WriteAll(config, *row.text);
    const FakeEnvironment environment(std::map<std::string, std::string>{{"LANG", row.lang}});
    const auto choice = ReadLanguageChoice(config, environment.lookup());
    // Asserted rather than expected, so *row.expectedFile is dereferenced only when a choice
    // exists.
    ASSERT_EQ(choice.has_value(), row.expectedFile.has_value());
    if (choice) {
      EXPECT_EQ(choice->file, *row.expectedFile);
    }
    // Reading must never rewrite an existing file or create a missing one.
    if (row.text) {
      EXPECT_EQ(ReadAll(config), *row.text) << "the file is only read";
    } else {
      EXPECT_FALSE(std::filesystem::exists(config)) << "no file is made";
    }
  }
}

// A directory at the config path counts as present, so the Chinese LANG is ignored. Nothing
// readable comes out of it, so it reads as value 0, which is English. The directory is left in
// place.
TEST(LanguageChoiceFile, AFolderInPlaceOfTheFileIsReadAsAFileNotTheLocale) {
  TempFolder folder;
  const auto config = folder / "r931config.ini";
  std::filesystem::create_directory(config);
  const FakeEnvironment environment(std::map<std::string, std::string>{{"LANG", "zh_CN.UTF-8"}});
  const auto choice = ReadLanguageChoice(config, environment.lookup());
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->file, "lan_en.xml");
  EXPECT_TRUE(std::filesystem::is_directory(config));
}

// Uses kNoLocale so that only the file decides. Section and key names match without case, blanks
// around '=' and surrounding quotes are dropped, and an empty or non-numeric value reads as 0.
TEST(LanguageChoiceFile, ReadsLanguageOfSystemFromTheConfigFile) {
  TempFolder folder;
  const auto config = folder / "r931config.ini";
  struct Row {
    const char* name;
    std::optional<std::string> text;  // nothing: no file
    std::optional<std::string> expectedFile;
  };
  const Row rows[] = {
      {"no file and no locale reads as English", std::nullopt, "lan_en.xml"},
      {"Chinese", "[System]\nLanguage=1\n", "lan_cn.xml"},
      {"case-blind names and quotes", "[SYSTEM]\nlanguage = \"1\"\n", "lan_cn.xml"},
      {"other value loads no file", "[System]\nLanguage=2\n", std::nullopt},
      {"empty value reads as 0", "[System]\nLanguage=\n", "lan_en.xml"},
      {"text reads as 0", "[System]\nLanguage=cn\n", "lan_en.xml"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(config);
    if (row.text) WriteAll(config, *row.text);
    const auto choice = ReadLanguageChoice(config, kNoLocale);
    ASSERT_EQ(choice.has_value(), row.expectedFile.has_value());
    if (choice) {
      EXPECT_EQ(choice->file, *row.expectedFile);
    }
  }
}

// The installer file is trimmed and compared with 2020; any other text, or no file, gives "0".
// Only the LANGUAGE line of main.ini changes, and the other keys keep their values and order.
TEST(LanguageFlag, InstallerValue2020GivesOneAndEverythingElseZero) {
  struct Row {
    const char* name;
    std::optional<std::string> installerText;  // nothing: no file
    std::string expectedFlag;
  };
  const Row rows[] = {
      {"Chinese installer", "2020", "1"}, {"with newline and blanks", "  2020\n", "1"},
      {"English installer", "2052", "0"}, {"junk", "abc", "0"},
      {"no file", std::nullopt, "0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder program;
    TempFolder data;
    if (row.installerText) WriteAll(program / kInstallerLanguageFile, *row.installerText);
    WriteAll(data / "main.ini", "[SKINIMAGE]\nFLAGS=1\nIMAGE=/pics/a.png\nLANGUAGE=7\n");
    ::testing::internal::CaptureStderr();
    const auto result = WriteLanguageFlag(data / "main.ini", program.path());
    // A missing file is the usual case, not worth a line.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The result converts to bool and carries a message for the failure output.
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(ReadAll(data / "main.ini"),
              "[SKINIMAGE]\nFLAGS=1\nIMAGE=/pics/a.png\nLANGUAGE=" + row.expectedFlag + "\n");
  }
}

// A directory named like the installer file reads the same as a missing file: flag "0" and nothing
// on stderr.
TEST(LanguageFlag, FolderInPlaceOfTheInstallerFileCountsAsMissing) {
  TempFolder program;
  std::filesystem::create_directory(program / kInstallerLanguageFile);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LanguageFlagFromInstaller(program.path()), "0");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// When main.ini is absent, it is created holding only the SKINIMAGE section and its LANGUAGE key.
TEST(LanguageFlag, CreatesMainIniWhenMissing) {
  TempFolder program;
  TempFolder data;
  WriteAll(program / kInstallerLanguageFile, "2020\n");
  ASSERT_TRUE(WriteLanguageFlag(data / "main.ini", program.path()));
  EXPECT_EQ(ReadAll(data / "main.ini"), "[SKINIMAGE]\nLANGUAGE=1\n");
}

}  // namespace
}  // namespace r931
