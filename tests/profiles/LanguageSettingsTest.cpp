#include "profiles/LanguageSettings.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

TEST(LanguageChoiceTable, MapsTheConfigValueToANameAndFile) {
  EXPECT_EQ(LanguageForValue(0), (LanguageChoice{"en", "lan_en.xml"}));
  EXPECT_EQ(LanguageForValue(1), (LanguageChoice{"Spain", "lan_cn.xml"}));
  for (int other : {2, -1, 2020, 2147483647}) EXPECT_FALSE(LanguageForValue(other)) << other;
}

TEST(LanguageChoiceFile, ReadsLanguageOfSystemFromTheConfigFile) {
  TempFolder folder;
  const auto config = folder / "r931config.ini";
  struct Row {
    const char* name;
    std::optional<std::string> text;  // nothing: no file
    std::optional<std::string> expectedFile;
  };
  const Row rows[] = {
      {"no file reads as English", std::nullopt, "lan_en.xml"},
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
    const auto choice = ReadLanguageChoice(config);
    ASSERT_EQ(choice.has_value(), row.expectedFile.has_value());
    if (choice) {
      EXPECT_EQ(choice->file, *row.expectedFile);
    }
  }
}

TEST(LanguageFlag, InstallerValue2020GivesOneAndEverythingElseZero) {
  struct Row {
    const char* name;
    std::optional<std::string> installerText;  // nothing: no file
    std::string expectedFlag;
    std::string expectedDiagnostic;
  };
  const Row rows[] = {
      {"Chinese installer", "2020", "1", ""},
      {"with newline and blanks", "  2020\n", "1", ""},
      {"English installer", "2052", "0", ""},
      {"junk", "abc", "0", ""},
      {"no file", std::nullopt, "0", "读注册表失败了\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempFolder program;
    TempFolder data;
    if (row.installerText) WriteAll(program / kInstallerLanguageFile, *row.installerText);
    WriteAll(data / "main.ini", "[SKINIMAGE]\nFLAGS=1\nIMAGE=/pics/a.png\nLANGUAGE=7\n");
    ::testing::internal::CaptureStderr();
    const auto result = WriteLanguageFlag(data / "main.ini", program.path());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.expectedDiagnostic);
    ASSERT_TRUE(result) << result.message;
    EXPECT_EQ(ReadAll(data / "main.ini"),
              "[SKINIMAGE]\nFLAGS=1\nIMAGE=/pics/a.png\nLANGUAGE=" + row.expectedFlag + "\n");
  }
}

TEST(LanguageFlag, FolderInPlaceOfTheInstallerFileCountsAsMissing) {
  TempFolder program;
  std::filesystem::create_directory(program / kInstallerLanguageFile);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(LanguageFlagFromInstaller(program.path()), "0");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "读注册表失败了\n");
}

TEST(LanguageFlag, CreatesMainIniWhenMissing) {
  TempFolder program;
  TempFolder data;
  WriteAll(program / kInstallerLanguageFile, "2020\n");
  ASSERT_TRUE(WriteLanguageFlag(data / "main.ini", program.path()));
  EXPECT_EQ(ReadAll(data / "main.ini"), "[SKINIMAGE]\nLANGUAGE=1\n");
}

}  // namespace
}  // namespace r931
