// Plasma's pointer settings: the values each profile setting becomes, the
// configuration files' edits, and the backend over a recorded bus.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include "TempFolder.h"
#include "platform/pointer/KdePointerBackend.h"
#include "platform/pointer/PointerApplier.h"

namespace r931 {
namespace {

using ::testing::ElementsAre;

std::string Read(const std::filesystem::path& file) {
  // Reads the whole file into one string, for comparing exact file contents.
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream is flushed and closed at the end of this statement, before the test reads
  // the file.
  std::ofstream(file) << text;
}

TEST(PlasmaMapping, EachValueBecomesWhatPlasmaWrites) {
  const struct {
    int speed;
    const char* acceleration;
  } speeds[] = {{1, "-0.900"},
                {5, "-0.500"},
                {9, "-0.100"},
                {10, "0.000"},
                {11, "0.100"},
                {15, "0.500"},
                {20, "1.000"},
                // The applier corrects speeds to 1..20; the mapping clamps anyway.
                {0, "-1.000"},
                {-5, "-1.000"},
                {40, "1.000"}};
  // Rows follow (speed - 10) / 10 clamped to -1..1, with three decimals: 15 gives 0.500, -5 gives
  // -1.5 held at -1.000, and 40 gives 3.0 held at 1.000.
  for (const auto& row : speeds) {
    SCOPED_TRACE(row.speed);
    EXPECT_EQ(PlasmaAccelerationText(PlasmaAcceleration(row.speed)), row.acceleration);
  }
  EXPECT_EQ(PlasmaAccelerationProfile(true), 2);   // adaptive
  EXPECT_EQ(PlasmaAccelerationProfile(false), 1);  // flat
  // On X11 the profile is written as a flat flag, so enhance true becomes "false".
  EXPECT_EQ(X11ProfileEntries(true).at(0).value, "false");
  EXPECT_EQ(X11ProfileEntries(false).at(0).value, "true");
  EXPECT_EQ(WheelLinesEntry(3).value, "3");
  EXPECT_EQ(WheelLinesEntry(255).value, "255");
  // Zero wheel lines is raised to 1; 255 passes unchanged.
  EXPECT_EQ(WheelLinesEntry(0).value, "1");
  EXPECT_EQ(DoubleClickEntry(830).value, "830");
  // The header is built from Libinput, vendor, product and name; the event node name is not part
  // of it.
  EXPECT_EQ(KdeGroupHeader(PlasmaMouseGroup({"event7", "A Mouse", 3141, 25940})),
            "[Libinput][3141][25940][A Mouse]");
}

TEST(KdeConfigFile, SetsOneKeyAndKeepsEveryOtherLine) {
  // One entry used for every row: a four-part group, a key and the value text.
  const KdeConfigEntry speed{{"Libinput", "1", "2", "M"}, "PointerAcceleration", "0.500"};
  const struct {
    const char* name;
    std::string before;
    std::string after;
  } table[] = {
      {"empty file", "", "[Libinput][1][2][M]\nPointerAcceleration=0.500\n"},
      {"other groups kept, new group at the end", "# comment\n[Keyboard]\nNumLock=0\n",
       "# comment\n[Keyboard]\nNumLock=0\n\n[Libinput][1][2][M]\nPointerAcceleration=0.500\n"},
      {"value replaced in place",
       "[Libinput][1][2][M]\nNaturalScroll=true\nPointerAcceleration=-0.200\nLeftHanded=false\n",
       "[Libinput][1][2][M]\nNaturalScroll=true\nPointerAcceleration=0.500\nLeftHanded=false\n"},
      {"missing key after the group's last entry, not after the blank line",
       "[Libinput][1][2][M]\nNaturalScroll=true\n\n[Mouse]\nX=1\n",
       "[Libinput][1][2][M]\nNaturalScroll=true\nPointerAcceleration=0.500\n\n[Mouse]\nX=1\n"},
      {"flags kept, a localised key is another entry",
       "[Libinput][1][2][M]\nPointerAcceleration[de]=x\nPointerAcceleration[$i]=0.1\n",
       "[Libinput][1][2][M]\nPointerAcceleration[de]=x\nPointerAcceleration[$i]=0.500\n"},
      {"a group of another mouse is not this one's",
       "[Libinput][1][2][M2]\nPointerAcceleration=0.1\n",
       "[Libinput][1][2][M2]\nPointerAcceleration=0.1\n\n[Libinput][1][2][M]\n"
       "PointerAcceleration=0.500\n"},
  };
  // Each row also reads the key back from the result, so writer and reader must agree on how
  // groups and keys match.
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(WithKdeEntries(row.before, {speed}), row.after);
    EXPECT_EQ(KdeEntryValue(row.after, speed.group, speed.key), "0.500");
  }
  // A name that cannot be written as a group is left out, not mangled.
  for (const std::string bad : {"A]B", "A[B", "A\nB", ""}) {
    EXPECT_EQ(KdeGroupHeader({"Libinput", bad}), "");
    EXPECT_EQ(WithKdeEntries("[K]\nA=1\n", {{{"Libinput", bad}, "X", "1"}}), "[K]\nA=1\n");
  }
}

// A bus that records the calls and offers the mice it was given.
class RecordedBus final : public PlasmaBus {
 public:
  explicit RecordedBus(std::vector<PlasmaMouse> mice, std::vector<std::string>& calls)
      : mice_(std::move(mice)), calls_(calls) {}
  std::vector<PlasmaMouse> mice() override { return mice_; }
  bool setAcceleration(const std::string& sysName, double acceleration) override {
    // Passes the value through PlasmaAccelerationText so the log shows the same three-decimal text
    // the files get.
    record(sysName + " acceleration " + PlasmaAccelerationText(acceleration));
    return true;
  }
  bool setAccelerationProfile(const std::string& sysName, bool enhance) override {
    record(sysName + (enhance ? " adaptive" : " flat"));
    return true;
  }
  void announceMouseSettings() override { record("announce"); }

 private:
  // The applier calls from its speed and wheel threads as well.
  void record(std::string call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<PlasmaMouse> mice_;
  // A reference to the test's vector, which is declared before the backend so it outlives this
  // bus.
  std::vector<std::string>& calls_;
};

PointerSettings Profile() {
  PointerSettings settings;
  settings.pointerSpeed = 15;
  settings.wheelLines = 7;
  settings.doubleClickTimeMs = 480;
  // 0 means not enhanced, so the flat profile is expected below.
  settings.enhancePrecision = 0;
  return settings;
}

TEST(KdePointerBackend, WaylandGoesLiveToEachMouseAndIntoItsGroup) {
  const testing::TempFolder home{"kde-wayland"};
  Write(home.path() / "kdeglobals", "[General]\nColorScheme=BreezeDark\n");
  std::vector<std::string> calls;
  KdePointerBackend backend(
      KdePointerBackend::Session::Wayland, home.path(),
      std::make_unique<RecordedBus>(
          std::vector<PlasmaMouse>{{"event3", "Mouse A", 1, 2}, {"event9", "Mouse B", 3, 4}},
          calls));
  PointerApplier applier(backend);
  PointerSettings settings = Profile();
  // apply() does work on other threads; wait() must come before any check of calls or files.
  applier.apply(settings);
  applier.wait();
  // The speed and wheel go on threads of their own: their order is free.
  std::sort(calls.begin(), calls.end());
  EXPECT_THAT(calls, ElementsAre("announce", "announce", "event3 acceleration 0.500", "event3 flat",
                                 "event9 acceleration 0.500", "event9 flat"));
  const std::string input = Read(backend.inputFile());
  for (const char* group : {"[Libinput][1][2][Mouse A]", "[Libinput][3][4][Mouse B]"}) {
    EXPECT_NE(input.find(std::string(group) + "\n"), std::string::npos) << input;
  }
  EXPECT_EQ(ReadKdeEntry(backend.inputFile(), {"Libinput", "3", "4", "Mouse B"},
                         "PointerAccelerationProfile"),
            "1");
  const std::string globals = Read(backend.globalsFile());
  // rfind at position 0 tests for a prefix: the existing group stays first and the KDE group
  // follows a blank line.
  EXPECT_EQ(globals.rfind("[General]\nColorScheme=BreezeDark\n\n[KDE]\n", 0), 0u) << globals;
  EXPECT_EQ(KdeEntryValue(globals, {"KDE"}, "DoubleClickInterval"), "480");
  EXPECT_EQ(KdeEntryValue(globals, {"KDE"}, "WheelScrollLines"), "7");
  MouseAcceleration values{};
  ASSERT_TRUE(backend.getMouse(values));
  // The third value reads the flat profile back as 0.
  EXPECT_EQ(values[2], 0);

  // Defaults: acceleration 0.000, the value of speed 10, and three wheel lines.
  applier.restoreDesktopDefaults();
  EXPECT_EQ(
      ReadKdeEntry(backend.inputFile(), {"Libinput", "1", "2", "Mouse A"}, "PointerAcceleration"),
      "0.000");
  EXPECT_EQ(ReadKdeEntry(backend.globalsFile(), {"KDE"}, "WheelScrollLines"), "3");
}

TEST(KdePointerBackend, X11WritesTheKeysPlasmaAppliesAtLogin) {
  const testing::TempFolder home{"kde-x11"};
  std::vector<std::string> calls;
  KdePointerBackend backend(
      KdePointerBackend::Session::X11, home.path() / "made" / "here",
      std::make_unique<RecordedBus>(std::vector<PlasmaMouse>{{"event3", "M", 1, 2}}, calls));
  // Speed 4 maps to (4 - 10) / 10 = -0.600.
  EXPECT_TRUE(backend.setMouseSpeed(4));
  EXPECT_TRUE(backend.setMouse({6, 10, 1}));
  // On X11 both keys go into one [Mouse] group, not a per-device Libinput group; a third value of
  // 1 writes the flat flag as false.
  EXPECT_EQ(Read(backend.inputFile()),
            "[Mouse]\nXLbInptPointerAcceleration=-0.600\nXLbInptAccelProfileFlat=false\n");
  EXPECT_TRUE(calls.empty()) << "nothing live on X11";
  MouseAcceleration values{};
  EXPECT_TRUE(backend.setMouse({6, 10, 0}));
  ASSERT_TRUE(backend.getMouse(values));
  // After a second setMouse, all three values read back as set.
  EXPECT_EQ(values, (MouseAcceleration{6, 10, 0}));
}

TEST(KdePointerBackend, FailuresAreReportedAndLoseNothing) {
  const testing::TempFolder home{"kde-fail"};
  std::vector<std::string> calls;
  // No mouse on KWin's list: nothing to set, said so.
  KdePointerBackend noMice(KdePointerBackend::Session::Wayland, home.path(),
                           std::make_unique<RecordedBus>(std::vector<PlasmaMouse>{}, calls));
  // With no mouse listed there is nothing to set, and the input file is not even created.
  EXPECT_FALSE(noMice.setMouseSpeed(12));
  EXPECT_FALSE(std::filesystem::exists(noMice.inputFile()));
  // A kdeglobals that is a folder is left alone.
  std::filesystem::create_directory(home.path() / "kdeglobals");
  // A folder at the file's path makes the write fail rather than be replaced.
  EXPECT_FALSE(noMice.setWheelScrollLines(5));
  EXPECT_TRUE(std::filesystem::is_directory(home.path() / "kdeglobals"));
  // No configuration folder at all.
  KdePointerBackend nowhere(KdePointerBackend::Session::X11, {}, nullptr);
  EXPECT_FALSE(nowhere.setDoubleClickTime(400));
}

}  // namespace
}  // namespace r931
