/*
 * Checks RulesListing, which holds per-window-class profile rules and a fallback together with
 * their source and the rules that were left out. The tests cover its text and JSON forms and
 * ParseRulesJson, which gives nothing for answers the rules could not hold. Profiles are stored
 * counting from 0 and printed counting from 1.
 */
#include "cli/RulesListing.h"

#include <gtest/gtest.h>

#include "cli/MouseStatus.h"

namespace r931::ctl {
namespace {

RulesListing Sample() {
  RulesListing listing{
      kFromWindow, {}, {"rule \"Game=7\" left out: the profile must be 1, 2 or 3"}};
  // SetAppRule takes the zero-based profile, so 1 prints as 2 below.
  SetAppRule(listing.rules, "Xmessage", 1);
  SetAppRule(listing.rules, "Google \"Chrome\" beta", 2);
  listing.rules.fallback = 0;
  return listing;
}

TEST(RulesListingTest, TextHasOneTabbedLinePerRuleThenTheFallback) {
  RulesListing listing = Sample();
  EXPECT_EQ(FormatRulesText(listing),
            "rule\tXmessage\t2\n"
            "rule\tGoogle \"Chrome\" beta\t3\n"
            "fallback\t1\n");
  listing.rules.fallback.reset();
  listing.rules.rules.clear();
  // With no fallback, the text says "hand" instead of giving a number.
  EXPECT_EQ(FormatRulesText(listing), "fallback\thand\n");
}

TEST(RulesListingTest, JsonReadsBackAsItWasWritten) {
  RulesListing listing = Sample();
  const std::string json = FormatRulesJson(listing);
  EXPECT_EQ(json,
            "{\"source\":\"window\",\"rules\":[{\"class\":\"Xmessage\",\"profile\":2},"
            "{\"class\":\"Google \\\"Chrome\\\" beta\",\"profile\":3}],\"fallback\":1,"
            "\"leftOut\":[\"rule \\\"Game=7\\\" left out: the profile must be 1, 2 or 3\"]}");
  EXPECT_EQ(ParseRulesJson(json), listing);
  listing.rules.fallback.reset();
  listing.leftOut.clear();
  // A missing fallback and an empty leftOut are still written, as null and [].
  EXPECT_TRUE(FormatRulesJson(listing).ends_with(",\"fallback\":null,\"leftOut\":[]}"));
  EXPECT_EQ(ParseRulesJson(FormatRulesJson(listing)), listing);
}

// What the window could never have sent (or another program on the socket)
// gives nothing, rather than rules the file could not hold.
TEST(RulesListingTest, AnswersThatAreNotRulesGiveNothing) {
  // In order: empty text, an error reply, no leftOut field, profile 4 beyond 3, a class containing
  // '=', a profile of 2^32 + 1 that would wrap to 1, two classes that differ only by case,
  // fallback 0 below the first profile, a fallback written as text, and a leftOut entry that is
  // not a string.
  const char* const refused[] = {
      "",
      "ERR what",
      "{\"source\":\"window\",\"rules\":[],\"fallback\":null}",
      "{\"source\":\"window\",\"rules\":[{\"class\":\"X\",\"profile\":4}],\"fallback\":null,"
      "\"leftOut\":[]}",
      "{\"source\":\"window\",\"rules\":[{\"class\":\"a=b\",\"profile\":1}],\"fallback\":null,"
      "\"leftOut\":[]}",
      "{\"source\":\"window\",\"rules\":[{\"class\":\"X\",\"profile\":4294967297}],"
      "\"fallback\":null,\"leftOut\":[]}",
      "{\"source\":\"window\",\"rules\":[{\"class\":\"X\",\"profile\":1},{\"class\":\"x\","
      "\"profile\":2}],\"fallback\":null,\"leftOut\":[]}",
      "{\"source\":\"window\",\"rules\":[],\"fallback\":0,\"leftOut\":[]}",
      "{\"source\":\"window\",\"rules\":[],\"fallback\":\"hand\",\"leftOut\":[]}",
      "{\"source\":\"window\",\"rules\":[],\"fallback\":null,\"leftOut\":[1]}",
  };
  for (const char* answer : refused) {
    SCOPED_TRACE(answer);
    EXPECT_FALSE(ParseRulesJson(answer));
  }
}

}  // namespace
}  // namespace r931::ctl
