// Every refusal of the profile library has its text in both language
// files, and the English one is the line r931ctl prints.

#include <gtest/gtest.h>

#include "cli/LanguageFile.h"
#include "profiles/ProfileList.h"

namespace r931::ctl {
namespace {

// The list is written by hand, so a new LibraryRefusal enumerator is checked only once it is added
// here.
constexpr LibraryRefusal kRefusals[] = {
    LibraryRefusal::NameEmpty,       LibraryRefusal::NameUnusable,   LibraryRefusal::NameEdges,
    LibraryRefusal::NameTooLong,     LibraryRefusal::NameDigitsOnly, LibraryRefusal::NameInUse,
    LibraryRefusal::FileThere,       LibraryRefusal::Full,           LibraryRefusal::FixedProfile,
    LibraryRefusal::SelectedProfile, LibraryRefusal::NoSuchProfile,
};

TEST(LibraryTextsTest, EachRefusalIsInBothLanguagesAndPrintedInEnglish) {
  std::string error;
  const auto english = LanguageTexts::Load(std::string(R931_SKIN_DIR) + "/lan_en.xml", &error);
  ASSERT_TRUE(english) << error;
  const auto chinese = LanguageTexts::Load(std::string(R931_SKIN_DIR) + "/lan_cn.xml", &error);
  ASSERT_TRUE(chinese) << error;
  for (const LibraryRefusal refusal : kRefusals) {
    const std::string key = LibraryRefusalKey(refusal);
    // Each refusal needs a key of its own before its texts can be compared.
    ASSERT_FALSE(key.empty()) << static_cast<int>(refusal);
    EXPECT_EQ(english->resolve(key), LibraryRefusalText(refusal)) << key;
    // resolve returns the key itself when a file lacks it. A Chinese text equal to the key
    // therefore means none was given, and one equal to the English text means it was left
    // untranslated.
    EXPECT_NE(chinese->resolve(key), key) << key << " has no Chinese text";
    EXPECT_NE(chinese->resolve(key), english->resolve(key)) << key << " is not translated";
  }
}

}  // namespace
}  // namespace r931::ctl
