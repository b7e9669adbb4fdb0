/*
 * Checks that LanguageTexts reads key and value pairs from the <Text> elements of a <Language>
 * file, decodes entities and character references into UTF-8, and resolves any key it lacks to the
 * key itself. Parse and Load report a failure through the error string.
 */
#include "cli/LanguageFile.h"

#include <gtest/gtest.h>

namespace r931::ctl {
namespace {

TEST(LanguageTexts, ReadsKeysAndDecodesEntities) {
  std::string error;
  // Attributes may come in either order. &#x4E2D; and &#25991; decode to the two three-byte UTF-8
  // sequences expected below.
  const auto texts = LanguageTexts::Parse(
      "<?xml version=\"1.0\"?>\n<Language name=\"en\">\n"
      "  <Text key=\"mouse_key_left\" value=\"Left button\"/>\n"
      "  <Text value=\"&apos;&lt;&amp;&#x4E2D;&#25991;\" key=\"keyboard_key_&apos;\" />\n"
      "  <TextStyle key=\"ignored\" value=\"no\"/>\n"
      "</Language>\n",
      &error);
  ASSERT_TRUE(texts) << error;
  EXPECT_EQ(texts->resolve("mouse_key_left"), "Left button");
  EXPECT_EQ(texts->resolve("keyboard_key_'"), "'<&\xE4\xB8\xAD\xE6\x96\x87");
  // Only <Text> elements count, so the <TextStyle> key falls back to itself.
  EXPECT_EQ(texts->resolve("ignored"), "ignored");
  EXPECT_EQ(texts->resolve("no_such_key"), "no_such_key");
}

TEST(LanguageTexts, RefusesWhatIsNotALanguageFile) {
  std::string error;
  EXPECT_FALSE(LanguageTexts::Parse("<Window/>", &error));
  EXPECT_NE(error.find("<Language>"), std::string::npos);
  EXPECT_FALSE(LanguageTexts::Parse("<Language><Text key=\"a\" value=\"&bogus;\"/>", &error));
  EXPECT_NE(error.find("character reference"), std::string::npos);
  EXPECT_FALSE(LanguageTexts::Load("/nonexistent/lan_en.xml", &error));
  EXPECT_NE(error.find("/nonexistent/lan_en.xml"), std::string::npos);
}

TEST(LanguageTexts, TheSkinsFilesNameTheButtonFunctions) {
  for (const bool chinese : {false, true}) {
    std::string error;
    // R931_SKIN_DIR is set at build time, and LanguageFileName picks the English or the Chinese
    // file.
    const auto texts = LanguageTexts::Load(
        std::filesystem::path(R931_SKIN_DIR) / LanguageFileName(chinese), &error);
    ASSERT_TRUE(texts) << error;
    EXPECT_EQ(texts->resolve("mouse_key_left"), chinese ? "左键" : "Left button");
  }
}

}  // namespace
}  // namespace r931::ctl
