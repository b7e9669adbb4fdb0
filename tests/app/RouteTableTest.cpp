/*
 * Checks how RouteTable passes a notification or a chosen menu command to the handlers registered
 * for it. Each parameter row builds a fresh table with a named row, a family (prefix) row and one
 * more row, routes one input, and compares the handlers' log and the returned Handling with the
 * row. The rows show that matching ignores case. They show that a family row matches only when the
 * part after its prefix is a plain number, and passes that number on. They also show that Done or
 * Ended from the named handler stops later rows and becomes the result.
 */
#include <gtest/gtest.h>

#include "app/RouteTable.h"

namespace r931 {
namespace {

// Three rows answer "click" from "ms_key_3": the name, the family and any
// control; `ends` is what the named row answers. `ran` lists the rows
// that ran, with the number each was given.
struct RouteRow {
  const char* label;
  const char* type;
  const char* sender;
  Handling named;
  const char* ran;
  Handling result;
};

// In the first row all three run in the order they were added: the named and any handlers get 0,
// the family handler gets 3, taken from "ms_key_3". "ms_key_3_0" is no family member, so only the
// any row runs; "msenter" reaches no row at all and still yields Continue.
const RouteRow kRouteRows[] = {
    {"all_in_order", "click", "ms_key_3", Handling::Continue, "name:0 family:3 any:0",
     Handling::Continue},
    {"done_stops_the_rest", "click", "ms_key_3", Handling::Done, "name:0", Handling::Done},
    {"ended_stops_the_rest", "click", "ms_key_3", Handling::Ended, "name:0", Handling::Ended},
    {"case_is_ignored", "CLICK", "MS_KEY_3", Handling::Continue, "name:0 family:3 any:0",
     Handling::Continue},
    {"family_member_only", "click", "ms_key_12", Handling::Continue, "family:12 any:0",
     Handling::Continue},
    {"not_a_member", "click", "ms_key_3_0", Handling::Continue, "any:0", Handling::Continue},
    {"other_type", "msenter", "ms_key_3", Handling::Continue, "", Handling::Continue},
};

class RouteTableTest : public ::testing::TestWithParam<RouteRow> {};

TEST_P(RouteTableTest, RunsTheMatchingRowsInOrderUntilOneEnds) {
  const RouteRow& row = GetParam();
  QStringList ran;
  RouteTable table;
  // Only this handler's answer changes from row to row; the other two always answer Continue, so
  // any stop in a row comes from here.
  table.add(QStringLiteral("click"), QStringLiteral("ms_key_3"), [&](const Notification&, int n) {
    ran << QStringLiteral("name:%1").arg(n);
    return row.named;
  });
  table.addFamily(QStringLiteral("click"), QStringLiteral("ms_key_"),
                  [&](const Notification&, int n) {
                    ran << QStringLiteral("family:%1").arg(n);
                    return Handling::Continue;
                  });
  table.addAny(QStringLiteral("click"), [&](const Notification&, int n) {
    ran << QStringLiteral("any:%1").arg(n);
    return Handling::Continue;
  });

  const Handling result = table.route(
      Notification{QString::fromLatin1(row.type), QString::fromLatin1(row.sender), nullptr});

  // The log is joined with spaces, so when nothing ran it is the empty string the "other_type" row
  // expects.
  EXPECT_EQ(ran.join(QLatin1Char(' ')).toStdString(), row.ran);
  EXPECT_EQ(result, row.result);
}

// Each label becomes the test's name, so labels must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Rows, RouteTableTest, ::testing::ValuesIn(kRouteRows),
                         [](const auto& info) { return std::string(info.param.label); });

// A chosen menu entry against a named entry row, a family row and a
// notification row of the same name: only the menu rows answer, with the
// command as it was chosen.
struct MenuRouteRow {
  const char* label;
  const char* entry;
  Handling named;
  const char* ran;
  Handling result;
};

const MenuRouteRow kMenuRouteRows[] = {
    {"both_in_order", "ms_dpi_1", Handling::Continue, "entry:0:4 family:1:4", Handling::Continue},
    {"done_stops_the_rest", "ms_dpi_1", Handling::Done, "entry:0:4", Handling::Done},
    {"case_is_ignored", "MS_DPI_1", Handling::Continue, "entry:0:4 family:1:4", Handling::Continue},
    {"family_member_only", "ms_dpi_2", Handling::Continue, "family:2:4", Handling::Continue},
    {"not_a_member", "ms_dpix_1", Handling::Continue, "", Handling::Continue},
    {"other_entry", "exit", Handling::Continue, "", Handling::Continue},
};

class MenuRouteTest : public ::testing::TestWithParam<MenuRouteRow> {};

TEST_P(MenuRouteTest, RunsTheMatchingMenuRowsInOrderUntilOneEnds) {
  const MenuRouteRow& row = GetParam();
  QStringList ran;
  RouteTable table;
  // A notification row under notify::kMenu with the entry's own name; no expected log holds
  // "notification", so a chosen menu command never reaches notification rows.
  table.add(notify::kMenu, QStringLiteral("ms_dpi_1"), [&](const Notification&, int) {
    ran << QStringLiteral("notification");
    return Handling::Continue;
  });
  table.addMenu(QStringLiteral("ms_dpi_1"), [&](const MenuCommand& c, int n) {
    ran << QStringLiteral("entry:%1:%2").arg(n).arg(c.menuData);
    return row.named;
  });
  table.addMenuFamily(QStringLiteral("ms_dpi_"), [&](const MenuCommand& c, int n) {
    ran << QStringLiteral("family:%1:%2").arg(n).arg(c.menuData);
    return Handling::Continue;
  });
  // The fourth field, "4", shows up as menuData in every logged call, so each handler gets the
  // command as it was chosen.
  const MenuCommand command{QString::fromLatin1(row.entry), {}, {}, QStringLiteral("4")};

  // matchesMenu must agree with routeMenu: it is true exactly when some menu row will run, that
  // is, when the expected log is not empty.
  EXPECT_EQ(table.matchesMenu(command), std::string(row.ran) != "");
  const Handling result = table.routeMenu(command);

  EXPECT_EQ(ran.join(QLatin1Char(' ')).toStdString(), row.ran);
  EXPECT_EQ(result, row.result);
}

INSTANTIATE_TEST_SUITE_P(Rows, MenuRouteTest, ::testing::ValuesIn(kMenuRouteRows),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace r931
