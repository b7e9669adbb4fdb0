/*
 * Checks how the pointer code picks a desktop and its GSettings schema, and what reaches each
 * desktop's keys. ChoosePointerDesktop takes an XDG_CURRENT_DESKTOP value and a callback asking
 * whether a schema is installed. PointerMapping holds, per desktop, the schema id, key names and
 * speed conversion. MakePointerBackend combines an explicit backend name, the desktop and a trace
 * callback. Pure choices are checked in process with fake inputs, while writes run in EXPECT_EXIT
 * children that compile real or test schemas into a temporary folder, write through the backend,
 * read the keys back and print one "result:" line for the parent to match.
 */
#include <gio/gio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "PointerTestSupport.h"
#include "TempFolder.h"
#include "platform/pointer/PointerBackend.h"
#include "platform/pointer/PointerDesktop.h"

namespace r931 {
namespace {

namespace fs = std::filesystem;
using test::UseOnlySchemasIn;
using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kGnome = "org.gnome.desktop.peripherals.mouse";
constexpr const char* kCinnamon = "org.cinnamon.desktop.peripherals.mouse";
constexpr const char* kMate = "org.mate.peripherals-mouse";
// Every trace line explaining why nothing will be applied contains this phrase.
constexpr const char* kNotApplied = "they are kept with each profile but not applied";

TEST(ChoosePointerDesktop, FirstKnownEntryDecidesWhenItsSchemaIsInstalled) {
  const std::set<std::string> all{kGnome, kCinnamon, kMate};
  const std::set<std::string> gnomeOnly{kGnome};
  // Entries are compared without case and empty ones skipped. "ubuntu" and "Budgie" are passed
  // over for the GNOME after them, while a leading "xfce" settles the choice on None even though
  // GNOME follows.
  const struct {
    std::optional<const char*> xdg;
    std::set<std::string> installed;
    PointerDesktop desktop;
    const char* asked;  // the schema looked up, "" for none
    const char* note;   // part of the trace line, "" when a desktop is chosen
  } table[] = {
      {std::nullopt, all, PointerDesktop::None, "", "XDG_CURRENT_DESKTOP is not set"},
      {"", all, PointerDesktop::None, "", "XDG_CURRENT_DESKTOP is empty"},
      {"GNOME", all, PointerDesktop::Gnome, kGnome, ""},
      {"gnome", all, PointerDesktop::Gnome, kGnome, ""},
      {"ubuntu:GNOME", all, PointerDesktop::Gnome, kGnome, ""},
      {"GNOME-Classic:GNOME", all, PointerDesktop::Gnome, kGnome, ""},
      {"Budgie:GNOME", all, PointerDesktop::Gnome, kGnome, ""},
      {"Unity", all, PointerDesktop::Gnome, kGnome, ""},
      {"Pantheon", all, PointerDesktop::Gnome, kGnome, ""},
      {":GNOME:", all, PointerDesktop::Gnome, kGnome, ""},
      {"X-Cinnamon", all, PointerDesktop::Cinnamon, kCinnamon, ""},
      {"x-cinnamon", all, PointerDesktop::Cinnamon, kCinnamon, ""},
      {"MATE", all, PointerDesktop::Mate, kMate, ""},
      {"Mate", all, PointerDesktop::Mate, kMate, ""},
      {"XFCE", all, PointerDesktop::None, "", "the desktop \"XFCE\" is not one"},
      {"KDE", all, PointerDesktop::None, "", "the desktop \"KDE\" is not one"},
      {"xfce:GNOME", all, PointerDesktop::None, "", "the desktop \"xfce:GNOME\" is not one"},
      {"Hyprland:sway", all, PointerDesktop::None, "", "\"Hyprland:sway\" is not one"},
      {"GNOME",
       {},
       PointerDesktop::None,
       kGnome,
       "\"GNOME\" keeps them in org.gnome.desktop.peripherals.mouse, which is not installed"},
      // No stepping back to GNOME's keys, which these desktops do not read.
      {"X-Cinnamon", gnomeOnly, PointerDesktop::None, kCinnamon,
       "keeps them in org.cinnamon.desktop.peripherals.mouse, which is not installed"},
      {"MATE", gnomeOnly, PointerDesktop::None, kMate,
       "keeps them in org.mate.peripherals-mouse, which is not installed"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.xdg.value_or("(unset)"));
    std::vector<std::string> asked;
    // Records each schema the choice asks about, so the table can require exactly one lookup for a
    // named desktop and none when no desktop applies.
    const auto installed = [&](const PointerMapping& mapping) {
      asked.emplace_back(mapping.schemaId);
      return row.installed.contains(mapping.schemaId);
    };
    // Unset and empty are distinct inputs, nullopt versus an empty view, and each gets its own
    // note.
    const PointerDesktopChoice choice = ChoosePointerDesktop(
        row.xdg ? std::optional<std::string_view>(*row.xdg) : std::nullopt, installed);
    EXPECT_EQ(choice.desktop, row.desktop);
    EXPECT_EQ(asked, *row.asked != '\0' ? std::vector<std::string>{row.asked}
                                        : std::vector<std::string>{});
    if (row.desktop == PointerDesktop::None) {
      EXPECT_THAT(choice.note, AllOf(HasSubstr("pointer settings: "), HasSubstr(row.note),
                                     HasSubstr(kNotApplied)));
      // The note must stay on one line, since it is emitted as a single trace line.
      EXPECT_THAT(choice.note, Not(HasSubstr("\n")));
    } else {
      EXPECT_EQ(choice.note, "");
    }
  }
}

TEST(PointerMapping, SpeedBecomesEachDesktopsValue) {
  // The program's speed is 1..20 with 10 the default; GNOME and Cinnamon
  // take -1..1 with 0 the default, MATE a multiplier, half the speed.
  const struct {
    int speed;
    double centered;
    double halved;
  } table[] = {{1, -0.9, 0.5}, {2, -0.8, 1.0},  {10, 0.0, 5.0},  {15, 0.5, 7.5}, {20, 1.0, 10.0},
               {0, -1.0, 0.5}, {-7, -1.0, 0.5}, {21, 1.0, 10.0}, {40, 1.0, 10.0}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.speed);
    EXPECT_DOUBLE_EQ(CenteredSpeed(row.speed), row.centered);
    EXPECT_DOUBLE_EQ(HalvedSpeed(row.speed), row.halved);
  }
}

TEST(PointerMapping, EachDesktopHasItsSchemaAndKeys) {
  const struct {
    PointerDesktop desktop;
    const char* name;
    const char* schema;
    const char* speedKey;
    double (*speed)(int);
  } table[] = {{PointerDesktop::Gnome, "gsettings", kGnome, "speed", &CenteredSpeed},
               {PointerDesktop::Cinnamon, "cinnamon", kCinnamon, "speed", &CenteredSpeed},
               {PointerDesktop::Mate, "mate", kMate, "motion-acceleration", &HalvedSpeed}};
  // Exactly three mappings exist, one for each desktop other than None.
  ASSERT_EQ(PointerMappings().size(), std::size(table));
  EXPECT_EQ(MappingFor(PointerDesktop::None), nullptr);
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const PointerMapping* mapping = MappingFor(row.desktop);
    ASSERT_NE(mapping, nullptr);
    EXPECT_STREQ(mapping->backendName, row.name);
    EXPECT_STREQ(mapping->schemaId, row.schema);
    EXPECT_STREQ(mapping->speedKey, row.speedKey);
    // Compares function pointers, so each desktop must use the very conversion named in the table.
    EXPECT_EQ(mapping->speed, row.speed);
    EXPECT_STREQ(mapping->accelProfileKey, "accel-profile");
    EXPECT_STREQ(mapping->acceleratedNick, "adaptive");
    EXPECT_STREQ(mapping->flatNick, "flat");
    // The profile key, its two nicks and the double-click key are the same for all three desktops;
    // only backend name, schema, speed key and conversion differ.
    EXPECT_STREQ(mapping->doubleClickKey, "double-click");
  }
}

TEST(PointerMapping, BackendNamesPickTheirDesktop) {
  const struct {
    const char* name;
    PointerDesktop desktop;
  } table[] = {{"gsettings", PointerDesktop::Gnome}, {"gnome", PointerDesktop::Gnome},
               {"GNOME", PointerDesktop::Gnome},     {"cinnamon", PointerDesktop::Cinnamon},
               {"mate", PointerDesktop::Mate},       {"MATE", PointerDesktop::Mate},
               {"xfce", PointerDesktop::None},       {"", PointerDesktop::None},
               {"null", PointerDesktop::None},       {"x-cinnamon", PointerDesktop::None}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    // Backend names and desktop names are both accepted without case, but "x-cinnamon" is an XDG
    // value rather than a name, and "null" has no mapping.
    EXPECT_EQ(MappingNamed(row.name), MappingFor(row.desktop));
  }
}

// None of these touches GSettings, so they run in this process.
TEST(MakePointerBackend, TracesOnceWhyNothingWillBeApplied) {
  const testing::TempFolder folder{"pointer-trace"};
  const auto dir = folder.path();
  const std::string record = "record:" + (dir / "calls").string();
  // choice plays the part of R931_POINTER_BACKEND: empty defers to the desktop, and a usable name
  // wins over it. "null" asked for by name is silent, and an unusable name or an unusable desktop
  // gives null with exactly one trace line.
  const struct {
    std::string choice;
    std::optional<const char*> xdg;
    const char* name;
    const char* trace;  // part of the one trace line, "" for none
  } table[] = {
      {"", "XFCE", "null", "the desktop \"XFCE\" is not one whose settings this program changes"},
      {"", "LXQt", "null", "the desktop \"LXQt\" is not one"},
      // Plasma has a backend of its own (connected at its first use).
      {"", "KDE", "kde", ""},
      {"kde", "GNOME", "kde", ""},
      {"", std::nullopt, "null", "XDG_CURRENT_DESKTOP is not set"},
      {"", "", "null", "XDG_CURRENT_DESKTOP is empty"},
      {"bogus", "GNOME", "null", "R931_POINTER_BACKEND=bogus names no backend"},
      {"record:", "GNOME", "null", "R931_POINTER_BACKEND=record: names no backend"},
      {"null", "GNOME", "null", ""},
      {"null", "XFCE", "null", ""},
      {record, "XFCE", "record", ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.choice + " / " + row.xdg.value_or("(unset)"));
    std::vector<std::string> lines;
    // The third argument receives each trace line; the table allows at most one per row.
    auto backend = MakePointerBackend(
        row.choice, row.xdg ? std::optional<std::string_view>(*row.xdg) : std::nullopt,
        [&lines](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(backend->name(), row.name);
    if (*row.trace == '\0') {
      EXPECT_THAT(lines, ::testing::IsEmpty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_THAT(lines[0], AllOf(HasSubstr(row.trace), HasSubstr(kNotApplied)));
    }
  }
}

// Compiles the schemas the named Debian packages install into `dir`; fails,
// naming the package, when one is not installed.
struct SchemaPackage {
  // Debian package named in the failure message when one of its files is absent.
  const char* package;
  // File names under R931_SYSTEM_SCHEMA_DIR, enums included, since the schemas refer to them.
  std::initializer_list<const char*> files;
};
constexpr SchemaPackage kGnomeSchemas{
    "gsettings-desktop-schemas",
    {"org.gnome.desktop.peripherals.gschema.xml", "org.gnome.desktop.enums.xml"}};
constexpr SchemaPackage kCinnamonSchemas{
    "cinnamon-desktop-data",
    {"org.cinnamon.desktop.peripherals.gschema.xml", "org.cinnamon.desktop.enums.xml"}};
constexpr SchemaPackage kMateSchemas{"mate-settings-daemon-common",
                                     {"org.mate.peripherals-mouse.gschema.xml"}};

::testing::AssertionResult CompileSchemas(const fs::path& dir,
                                          std::initializer_list<SchemaPackage> packages) {
  // Copies every file before compiling and stops at the first one missing, naming its package, so
  // a missing dependency does not show up as a compile error.
  for (const auto& package : packages) {
    for (const char* file : package.files) {
      const fs::path from = fs::path(R931_SYSTEM_SCHEMA_DIR) / file;
      std::error_code error;
      fs::copy_file(from, dir / file, error);
      if (error)
        return ::testing::AssertionFailure()
               << from << " is missing (" << error.message() << "): install " << package.package
               << " (bash scripts/deps.sh does)";
    }
  }
  // With --strict, glib-compile-schemas fails on any schema error instead of skipping the faulty
  // file.
  const std::string command = "glib-compile-schemas --strict " + dir.string();
  if (std::system(command.c_str()) != 0)
    return ::testing::AssertionFailure() << command << " failed";
  return ::testing::AssertionSuccess();
}

// %g prints the shortest form, so 1.0 becomes "1" and 7.5 stays "7.5", matching the expected
// strings.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The accel-profile key as "nick/number": the number shows which enum the
// nick went through.
std::string Profile(GSettings* settings, const char* key) {
  // The nick is a newly allocated copy, freed below; the enum number is read from the same key.
  gchar* nick = g_settings_get_string(settings, key);
  const std::string text =
      std::string(nick) + "/" + std::to_string(g_settings_get_enum(settings, key));
  g_free(nick);
  return text;
}

std::string Accel(PointerBackend& backend) {
  MouseAcceleration mouse{};
  // A failed read shows as "unread" in the result line instead of ending the child early.
  if (!backend.getMouse(mouse)) return "unread";
  return std::to_string(mouse[0]) + "," + std::to_string(mouse[1]) + "," + std::to_string(mouse[2]);
}

// The schemas of PointerMappings() that hold a value written by this process.
std::string Touched() {
  std::string touched;
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  for (const auto& mapping : PointerMappings()) {
    // Schemas not installed are skipped, so with a partial folder only installed ones can appear.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, mapping.schemaId, TRUE);
    if (schema == nullptr) continue;
    GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
    bool written = false;
    for (const char* key : {mapping.speedKey, mapping.accelProfileKey, mapping.doubleClickKey}) {
      // g_settings_get_user_value returns a value only when one was written over the schema
      // default, so a key left at its default does not count.
      if (GVariant* value = g_settings_get_user_value(settings, key)) {
        written = true;
        g_variant_unref(value);
      }
    }
    // Joined with commas in PointerMappings() order; empty when nothing was written.
    if (written) touched += std::string(touched.empty() ? "" : ",") + mapping.schemaId;
    g_object_unref(settings);
    g_settings_schema_unref(schema);
  }
  return touched;
}

// In a death test's process: makes the backend as the program does, writes
// through it, reads the keys back and prints "result: ..." and any trace
// line on standard error. A GLib warning or critical ends it with an abort.
[[noreturn]] void WriteAndReadBack(const fs::path& schemas, const std::string& choice,
                                   std::optional<std::string_view> xdg) {
  UseOnlySchemasIn(schemas);
  // Warnings and criticals become fatal, so a wrong key name or type aborts the child and the
  // expected exit code 0 is missed.
  g_log_set_always_fatal(
      static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING | G_LOG_LEVEL_ERROR));
  std::vector<std::string> traces;
  // Each trace line is kept for the count and echoed to standard error so the parent can match its
  // text.
  auto backend = MakePointerBackend(choice, xdg, [&traces](std::string_view line) {
    traces.emplace_back(line);
    std::fprintf(stderr, "trace: %.*s\n", static_cast<int>(line.size()), line.data());
  });
  std::string result = "name=" + backend->name() + " traces=" + std::to_string(traces.size());
  // Only a backend whose name has a mapping is exercised; the null backend leaves just name, trace
  // count and touched.
  if (const PointerMapping* mapping = MappingNamed(backend->name())) {
    // A separate GSettings object on the same schema reads back what the backend wrote.
    GSettings* settings = g_settings_new(mapping->schemaId);
    result += " accel(default)=" + Accel(*backend);
    // 40 lies above the range and must come out as the top value; 15 then checks the conversion
    // inside the range.
    backend->setMouseSpeed(40);
    result += " speed(40)=" + Number(g_settings_get_double(settings, mapping->speedKey));
    backend->setMouseSpeed(15);
    result += " speed(15)=" + Number(g_settings_get_double(settings, mapping->speedKey));
    backend->setDoubleClickTime(830);
    result +=
        " double-click=" + std::to_string(g_settings_get_int(settings, mapping->doubleClickKey));
    backend->setMouse({6, 10, 1});
    result += " on=" + Profile(settings, mapping->accelProfileKey) + " accel=" + Accel(*backend);
    backend->setMouse({6, 10, 0});
    result += " off=" + Profile(settings, mapping->accelProfileKey) + " accel=" + Accel(*backend);
    // Only the returned flag is reported; every expected result here says refused.
    result += backend->setWheelScrollLines(3) ? " wheel=taken" : " wheel=refused";
    backend->flush();
    g_object_unref(settings);
  }
  // Computed after flush from freshly created GSettings objects, so it names every mapped schema
  // holding a written value, including schemas of other desktops.
  result += " touched=" + Touched();
  std::fprintf(stderr, "result: %s\n", result.c_str());
  std::exit(0);
}

class DesktopSchemas : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(DesktopSchemas, EachDesktopWritesItsOwnSchemasKeys) {
  const testing::TempFolder folder{"pointer-desktops"};
  const auto dir = folder.path();
  // Fails with the package name when a desktop's schemas are not installed on this machine.
  ASSERT_TRUE(CompileSchemas(dir, {kGnomeSchemas, kCinnamonSchemas, kMateSchemas}));
  // GNOME's and Cinnamon's enums number flat 1 and adaptive 2, MATE's the
  // other way round: the nick is what must arrive.
  const std::string gnomeLike =
      " traces=0 accel(default)=6,10,1 speed(40)=1 speed(15)=0.5 double-click=830"
      " on=adaptive/2 accel=6,10,1 off=flat/1 accel=6,10,0 wheel=refused touched=";
  const std::string mate =
      "name=mate traces=0 accel(default)=6,10,1 speed(40)=10 speed(15)=7.5 double-click=830"
      " on=adaptive/1 accel=6,10,1 off=flat/2 accel=6,10,0 wheel=refused touched=";
  const struct {
    std::string choice;
    std::optional<const char*> xdg;
    std::string result;
  } table[] = {
      {"", "GNOME", "name=gsettings" + gnomeLike + kGnome},
      {"", "ubuntu:GNOME", "name=gsettings" + gnomeLike + kGnome},
      {"", "Budgie:GNOME", "name=gsettings" + gnomeLike + kGnome},
      {"", "X-Cinnamon", "name=cinnamon" + gnomeLike + kCinnamon},
      {"", "MATE", mate + kMate},
      {"", "mate", mate + kMate},
      {"", "XFCE", "name=null traces=1 touched="},
      {"", "LXQt", "name=null traces=1 touched="},
      {"", std::nullopt, "name=null traces=1 touched="},
      // R931_POINTER_BACKEND overrides the desktop.
      {"gsettings", "XFCE", "name=gsettings" + gnomeLike + kGnome},
      {"cinnamon", "GNOME", "name=cinnamon" + gnomeLike + kCinnamon},
      {"mate", std::nullopt, mate + kMate},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.choice + " / " + row.xdg.value_or("(unset)"));
    // Each row runs in its own child process, so the schema setup of one row ends with it.
    EXPECT_EXIT(WriteAndReadBack(dir, row.choice, row.xdg), ::testing::ExitedWithCode(0),
                HasSubstr("result: " + row.result + "\n"));
  }
}

TEST_F(DesktopSchemas, ADesktopWithoutItsSchemaChangesNothing) {
  const testing::TempFolder folder{"pointer-gnomeonly"};
  const auto dir = folder.path();
  // Only GNOME's schemas are compiled, so Cinnamon and MATE must give up with a trace naming their
  // missing schema, and the empty touched shows they did not fall back to GNOME's keys.
  ASSERT_TRUE(CompileSchemas(dir, {kGnomeSchemas}));
  // A desktop's trace says it "keeps them in" its schema, while an explicit R931_POINTER_BACKEND
  // name is traced as needing it.
  const struct {
    std::string choice;
    const char* xdg;
    std::string trace;
  } table[] = {
      {"", "X-Cinnamon",
       "trace: pointer settings: the desktop \"X-Cinnamon\" keeps them in " +
           std::string(kCinnamon) + ", which is not installed; " + kNotApplied + "\n"},
      {"", "MATE",
       "trace: pointer settings: the desktop \"MATE\" keeps them in " + std::string(kMate) +
           ", which is not installed; " + kNotApplied + "\n"},
      {"mate", "GNOME",
       "trace: pointer settings: R931_POINTER_BACKEND=mate needs " + std::string(kMate) +
           ", which is not installed; " + kNotApplied + "\n"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.choice + " / " + row.xdg);
    EXPECT_EXIT(WriteAndReadBack(dir, row.choice, row.xdg), ::testing::ExitedWithCode(0),
                AllOf(HasSubstr(row.trace), HasSubstr("result: name=null traces=1 touched=\n")));
  }
  // The same folder serves GNOME itself.
  EXPECT_EXIT(WriteAndReadBack(dir, "", "GNOME"), ::testing::ExitedWithCode(0),
              HasSubstr("result: name=gsettings traces=0 "));
}

TEST_F(DesktopSchemas, ValuesAreBroughtIntoTheKeysRange) {
  const testing::TempFolder folder{"pointer-ranged"};
  const auto dir = folder.path();
  // The test schema narrows both keys, so out-of-range values must be brought to that key's own
  // limits.
  fs::copy_file(R931_TEST_RANGED_SCHEMA_XML, dir / "ranged-mouse.gschema.xml");
  ASSERT_EQ(std::system(("glib-compile-schemas " + dir.string()).c_str()), 0);
  // The speed key takes -0.5..0.25, the double-click time 100..2000.
  EXPECT_EXIT(
      {
        UseOnlySchemasIn(dir);
        g_log_set_always_fatal(
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
        auto backend = MakePointerBackend("gsettings", "GNOME", [](std::string_view) {});
        GSettings* settings = g_settings_new(kGnome);
        std::string result = "name=" + backend->name();
        for (const int speed : {20, 12, 1}) {
          // Speed 20 converts to 1.0, held at 0.25; 12 converts to 0.2, inside the range; 1
          // converts to -0.9, held at -0.5.
          const bool ok = backend->setMouseSpeed(speed);
          // A "!" marks a false return; the expected line has none, so a write held at a limit
          // still reports success.
          result += " speed(" + std::to_string(speed) +
                    ")=" + Number(g_settings_get_double(settings, "speed")) + (ok ? "" : "!");
        }
        for (const int milliseconds : {5000, 830, 50}) {
          // 5000 is held at 2000 and 50 raised to 100, while 830 passes unchanged.
          const bool ok = backend->setDoubleClickTime(milliseconds);
          result += " double-click(" + std::to_string(milliseconds) +
                    ")=" + std::to_string(g_settings_get_int(settings, "double-click")) +
                    (ok ? "" : "!");
        }
        g_object_unref(settings);
        std::fprintf(stderr, "result: %s\n", result.c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      HasSubstr("result: name=gsettings speed(20)=0.25 speed(12)=0.2 speed(1)=-0.5"
                " double-click(5000)=2000 double-click(830)=830 double-click(50)=100\n"));
}

}  // namespace
}  // namespace r931
