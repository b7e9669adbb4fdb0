// The macro book's operations on a profile folder of two macros, "one"
// (A pressed and released) and "two" (no file), with a simulated mouse
// for the download, a fake clock for the recorder and a host whose rule
// and mouse each test sets.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "SimulatedMouseFixture.h"
#include "TempFolder.h"
#include "macros/MacroBlob.h"
#include "macros/MacroKeyMapping.h"
#include "macros/MacroReferences.h"
#include "macros/MacroStore.h"
#include "session/MacroBook.h"

namespace r931 {
namespace {

using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;
using Kinds = std::vector<ChangeKind>;
using Records = std::vector<std::string>;

// Two macros named in the index. "two" has no .mac file, so it loads with no steps, and the
// recording tests use it as an empty target.
constexpr char kIndex[] = "[MACROCOUNT]\ncount=2\n[MACRONAME]\n0=one\n1=two\n";
// Macro "one" as a file. The Export row expects this text back byte for byte, and the rule test
// expects it untouched.
constexpr char kOneFile[] =
    "[MACROACTIONCOUNT]\ncount=2\n[MACROACTION]\n0=0,0,138,4,1,keyboard_key_A\n"
    "1=0,0,10,4,0,keyboard_key_A\n";
// Records as MacroStore returns them. The first two fields are the delay's low and high bytes:
// 1000 ms is stored as 232,3, since 3 × 256 + 232 = 1000, and adding 10 to 65530 wraps to 4,
// stored as 4,0. The fifth field is 1 on presses and 0 on releases.
const Records kOne = {"0,0,138,4,1,keyboard_key_A", "0,0,10,4,0,keyboard_key_A"};
// "one" and "two" as the mouse's memory holds them: header, two offsets,
// two steps, no steps.
const std::vector<std::uint8_t> kImage = {0xAA, 0x55, 36, 0, 2,  0, 0,   0, 0, 0, 0,  0,
                                          0,    0,    0,  0, 20, 0, 32,  0,               // offsets
                                          2,    0,    0,  0, 0,  0, 138, 4, 0, 0, 10, 4,  // one
                                          0,    0,    0,  0};                             // two
constexpr std::uint8_t kUnits = 32;  // 4 KiB of macro memory
constexpr unsigned kKeyA = 0x41;
constexpr unsigned kKeyB = 0x42;

// The fixture is its own MacroBookHost. A row steers the book by setting rule, withMouse or
// regions, and every notification lands in changes or tableEdits.
class MacroBookTest : public testing::SimulatedMouseFixture, public MacroBookHost {
 public:
  // The files must exist before book.load(), and the units byte is set first because capacity is
  // read from it. changes is cleared last, so tests see only their own notifications.
  void SetUp() override {
    SimulatedMouseFixture::SetUp();
    WriteAll(Folder() / "msMacro.ini", kIndex);
    WriteAll(Folder() / "one.mac", kOneFile);
    regions.deviceInfo[layout::kInfoMacroMemoryUnits] = kUnits;
    book.load();
    book.select(0);
    changes.clear();
  }

  // Gives the same answer for every operation, so setting rule refuses all of them at once.
  Refusal mayRunMacros(Operation) const override { return rule; }
  // A null link stands for no mouse, which the DownloadWithoutAMouse row expects to be refused as
  // NoMouse.
  DeviceLink* macroLink() override { return withMouse ? &link : nullptr; }
  DeviceRegions& macroRegions() override { return regions; }
  // Read fresh on each call, so a row that changes the units byte changes the capacity seen by the
  // next download.
  std::uint32_t macroCapacityBytes() override { return MacroCapacityBytes(regions.deviceInfo); }
  void buttonTablesEdited() override { ++tableEdits; }
  void macroChanged(const SessionChange& change) override { changes.push_back(change.kind); }

  const std::filesystem::path& Folder() const { return home.path(); }
  // Reads through a separate MacroStore, so it reports what is on disk rather than what the book
  // holds in memory.
  Records Stored(const std::string& name) const {
    return MacroStore(Folder()).LoadSteps(name).records;
  }
  Records Shown(const std::vector<MacroStep>& steps) const {
    Records records;
    for (const MacroStep& step : steps) records.push_back(step.record);
    return records;
  }
  void Unplug() { mouse.unplug(); }
  // A file that cannot be read or written: a folder in its place.
  void Block(const std::string& file) {
    // Removed first because create_directory does not replace a file already at the path.
    std::filesystem::remove(Folder() / file);
    std::filesystem::create_directory(Folder() / file);
  }
  // Fifty macros, which the rows show is as many as the book takes. The book is reloaded and its
  // notifications dropped, so the row starts from a full list.
  void WriteFullIndex() {
    std::string index = "[MACROCOUNT]\ncount=50\n[MACRONAME]\n";
    for (int i = 0; i < 50; ++i) index += std::to_string(i) + "=m" + std::to_string(i) + "\n";
    WriteAll(Folder() / "msMacro.ini", index);
    book.load();
    changes.clear();
  }
  // Only the prefix as long as kImage is compared, so the rest of the simulated memory does not
  // matter; the cast keeps the iterator arithmetic signed.
  std::vector<std::uint8_t> Memory() {
    const std::vector<std::uint8_t> memory = mouse.firmware().macroMemory();
    return {memory.begin(), memory.begin() + static_cast<long>(kImage.size())};
  }

  // Members initialize in order, so the folder, regions and now exist before book, which keeps a
  // reference to this host and a clock that reads now.
  TempFolder home{"macrobook"};
  DeviceRegions regions;
  Refusal rule = Refusal::None;
  bool withMouse = true;
  int tableEdits = 0;
  Kinds changes;
  // Time moves by assigning to now; the recorder reads it through the clock lambda.
  std::uint32_t now = 1000;
  MacroBook book{home.path(), *this, [this] { return now; }};
};

// ---- every operation's result, the files it leaves and what it reports ---------

struct OperationRow {
  // One operation case. arrange runs before the snapshot, act is the call under test, and check
  // adds what the common assertions cannot see.
  const char* name;
  std::function<void(MacroBookTest&)> arrange;
  std::function<OperationResult(MacroBookTest&)> act;
  ResultKind kind;
  Refusal refusal;
  std::vector<std::string> names;  // the list after
  Kinds changes;
  std::function<void(MacroBookTest&)> check;  // what else the row leaves
};
// Lets gtest name the row in failure messages instead of dumping its std::function members.
void PrintTo(const OperationRow& row, std::ostream* out) {
  *out << row.name;
}

class MacroOperationTest : public MacroBookTest,
                           public ::testing::WithParamInterface<OperationRow> {};

// arrange runs first, then changes is cleared and the index, listing and memory are captured. Only
// act is measured, and a refusal can be compared against the state just before it.
TEST_P(MacroOperationTest, ReturnsWritesAndReports) {
  const OperationRow& row = GetParam();
  if (row.arrange) row.arrange(*this);
  changes.clear();
  const std::string index = ReadAll(Folder() / "msMacro.ini");
  const std::set<std::string> listing = testing::Listing(Folder());
  const std::vector<std::uint8_t> memory = Memory();
  const OperationResult result = row.act(*this);
  EXPECT_EQ(result.kind, row.kind) << result.reason;
  EXPECT_EQ(result.refusal, row.refusal) << result.reason;
  // A reason is given exactly when the operation did not finish.
  EXPECT_EQ(result.reason.empty(), result.done()) << result.reason;
  EXPECT_EQ(book.list().names(), row.names);
  EXPECT_EQ(changes, row.changes);
  if (result.kind == ResultKind::Refused) {
    // A refusal leaves every file as it was, and the mouse's memory.
    EXPECT_EQ(ReadAll(Folder() / "msMacro.ini"), index);
    EXPECT_EQ(testing::Listing(Folder()), listing);
    EXPECT_EQ(Memory(), memory);
  }
  if (row.check) row.check(*this);
}

using T = MacroBookTest;
const std::vector<std::string> kBoth = {"one", "two"};
// Names m0 to m49, as WriteFullIndex writes them.
const std::vector<std::string> kFifty = [] {
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("m" + std::to_string(i));
  return names;
}();
const std::filesystem::path kSource = "source.mac";
constexpr char kSourceFile[] =
    "[MACROACTIONCOUNT]\ncount=1\n[MACROACTION]\n0=0,0,138,5,1,keyboard_key_B\n";

// Operations on the list and how each refusal arises. A new macro or an import with fifty macros
// gives LimitReached, and an open panel blocks a new macro. Deleting without a selection gives
// NothingSelected. TWO clashes with two, so names compare without case, and ../one is unusable. An
// import one byte over 1 MiB is TooLarge, and a folder as the source is Unreadable.
INSTANTIATE_TEST_SUITE_P(
    List, MacroOperationTest,
    ::testing::Values(
        OperationRow{"NewMacro",
                     nullptr,
                     [](T& t) { return t.book.newMacro(); },
                     ResultKind::Done,
                     Refusal::None,
                     {"one", "two", "name_3"},
                     {ChangeKind::MacroListChanged},
                     [](T& t) {
                       // With two macros, the new one is named name_3 and appended at index 2. It
                       // is selected and empty, and its name is written to the index at once.
                       EXPECT_EQ(t.book.list().selected(), std::optional<std::size_t>(2));
                       EXPECT_TRUE(t.book.steps().empty());
                       EXPECT_NE(ReadAll(t.Folder() / "msMacro.ini").find("2=name_3"),
                                 std::string::npos);
                     }},
        OperationRow{"NewMacroAtTheLimit",
                     [](T& t) { t.WriteFullIndex(); },
                     [](T& t) { return t.book.newMacro(); },
                     ResultKind::Refused,
                     Refusal::LimitReached,
                     kFifty,
                     {},
                     nullptr},
        OperationRow{"NewMacroWhileThePanelIsOpen",
                     [](T& t) { t.book.openPanel(); },
                     [](T& t) { return t.book.newMacro(); },
                     ResultKind::Refused,
                     Refusal::PanelOpen,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"DeleteMacro",
                     nullptr,
                     [](T& t) { return t.book.deleteMacro(); },
                     ResultKind::Done,
                     Refusal::None,
                     {"two"},
                     {ChangeKind::MacroListChanged},
                     [](T& t) {
                       // Deleting removes the macro's file, and the selection stays at index 0,
                       // which now holds two.
                       EXPECT_FALSE(std::filesystem::exists(t.Folder() / "one.mac"));
                       EXPECT_EQ(t.book.list().selected(), std::optional<std::size_t>(0));
                     }},
        OperationRow{"DeleteWithNothingSelected",
                     [](T& t) { t.book.select(std::nullopt); },
                     [](T& t) { return t.book.deleteMacro(); },
                     ResultKind::Refused,
                     Refusal::NothingSelected,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"Rename",
                     nullptr,
                     [](T& t) { return t.book.renameMacro("renamed"); },
                     ResultKind::Done,
                     Refusal::None,
                     {"renamed", "two"},
                     {ChangeKind::MacroListChanged},
                     [](T& t) {
                       // A rename carries the steps over to renamed.mac and removes one.mac.
                       EXPECT_EQ(t.Stored("renamed"), kOne);
                       EXPECT_FALSE(std::filesystem::exists(t.Folder() / "one.mac"));
                     }},
        OperationRow{"RenameToANameInUse",
                     nullptr,
                     [](T& t) { return t.book.renameMacro("TWO"); },
                     ResultKind::Refused,
                     Refusal::NameInUse,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"RenameOutOfTheFolder",
                     nullptr,
                     [](T& t) { return t.book.renameMacro("../one"); },
                     ResultKind::Refused,
                     Refusal::UnusableName,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"Import",
                     [](T& t) { WriteAll(t.Folder() / "in" / kSource, kSourceFile); },
                     [](T& t) { return t.book.importMacro(t.Folder() / "in" / kSource); },
                     ResultKind::Done,
                     Refusal::None,
                     {"one", "two", "name_3"},
                     {ChangeKind::MacroListChanged},
                     [](T& t) {
                       // The import is copied verbatim under the generated name and becomes the
                       // selected macro, since steps now shows its record.
                       EXPECT_EQ(ReadAll(t.Folder() / "name_3.mac"), kSourceFile);
                       EXPECT_EQ(t.Shown(t.book.steps()), Records{"0,0,138,5,1,keyboard_key_B"});
                     }},
        OperationRow{
            "ImportTooLarge",
            [](T& t) { WriteAll(t.Folder() / "in" / kSource, std::string((1u << 20) + 1, '0')); },
            [](T& t) { return t.book.importMacro(t.Folder() / "in" / kSource); },
            ResultKind::Refused,
            Refusal::TooLarge,
            kBoth,
            {},
            nullptr},
        OperationRow{"ImportAFolder",
                     [](T& t) { std::filesystem::create_directories(t.Folder() / "in" / kSource); },
                     [](T& t) { return t.book.importMacro(t.Folder() / "in" / kSource); },
                     ResultKind::Refused,
                     Refusal::Unreadable,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"ImportAtTheLimit",
                     [](T& t) {
                       t.WriteFullIndex();
                       WriteAll(t.Folder() / "in" / kSource, kSourceFile);
                     },
                     [](T& t) { return t.book.importMacro(t.Folder() / "in" / kSource); },
                     ResultKind::Refused,
                     Refusal::LimitReached,
                     kFifty,
                     {},
                     nullptr},
        OperationRow{"Export",
                     nullptr,
                     [](T& t) { return t.book.exportMacro(t.Folder() / "out.mac"); },
                     ResultKind::Done,
                     Refusal::None,
                     kBoth,
                     {},
                     [](T& t) { EXPECT_EQ(ReadAll(t.Folder() / "out.mac"), kOneFile); }},
        OperationRow{"ExportOntoAFolder",
                     [](T& t) { std::filesystem::create_directory(t.Folder() / "out.mac"); },
                     [](T& t) { return t.book.exportMacro(t.Folder() / "out.mac"); },
                     ResultKind::Refused,
                     Refusal::RefusedTarget,
                     kBoth,
                     {},
                     nullptr}),
    [](const ::testing::TestParamInfo<OperationRow>& info) { return info.param.name; });

// A step edit is written at once; a failed write keeps it for the next save.
INSTANTIATE_TEST_SUITE_P(
    Steps, MacroOperationTest,
    ::testing::Values(
        OperationRow{"ClickBeforeTheSecondStep",
                     nullptr,
                     [](T& t) {
                       // Inserting at index 1 places the click's press and release together before
                       // the second step, and a single MacroStepsChanged covers both records.
                       return t.book.insertClick(1, mousemessage::kLeftDown, mousemessage::kLeftUp);
                     },
                     ResultKind::Done,
                     Refusal::None,
                     kBoth,
                     {ChangeKind::MacroStepsChanged},
                     [](T& t) {
                       const Records expected{
                           "0,0,138,4,1,keyboard_key_A", "0,0,129,1,1,mouse_key_left",
                           "0,0,1,1,0,mouse_key_left", "0,0,10,4,0,keyboard_key_A"};
                       // The file and the book agree, since each edit is written at once.
                       EXPECT_EQ(t.Stored("one"), expected);
                       EXPECT_EQ(t.Shown(t.book.steps()), expected);
                     }},
        OperationRow{"KeyAtTheEnd",
                     nullptr,
                     [](T& t) { return t.book.insertKey(std::nullopt, "keyboard_key_B"); },
                     ResultKind::Done,
                     Refusal::None,
                     kBoth,
                     {ChangeKind::MacroStepsChanged},
                     [](T& t) {
                       // Without an index the key goes at the end as a press and a release, and
                       // the whole file is rewritten with count 4. B's rows match A's except for
                       // the fourth field, 5 instead of 4.
                       EXPECT_EQ(ReadAll(t.Folder() / "one.mac"),
                                 "[MACROACTIONCOUNT]\ncount=4\n[MACROACTION]\n"
                                 "0=0,0,138,4,1,keyboard_key_A\n1=0,0,10,4,0,keyboard_key_A\n"
                                 "2=0,0,138,5,1,keyboard_key_B\n3=0,0,10,5,0,keyboard_key_B\n");
                     }},
        OperationRow{"DelayReplaced",
                     nullptr,
                     [](T& t) { return t.book.setDelay(0, 1000); },
                     ResultKind::Done,
                     Refusal::None,
                     kBoth,
                     {ChangeKind::MacroStepsChanged},
                     [](T& t) { EXPECT_EQ(t.Stored("one")[0], "232,3,138,4,1,keyboard_key_A"); }},
        OperationRow{"DelayAddedInSixteenBits",
                     [](T& t) { t.book.setDelay(0, 65530); },
                     [](T& t) { return t.book.addDelay(0, 10); },
                     ResultKind::Done,
                     Refusal::None,
                     kBoth,
                     {ChangeKind::MacroStepsChanged},
                     [](T& t) { EXPECT_EQ(t.Stored("one")[0], "4,0,138,4,1,keyboard_key_A"); }},
        OperationRow{
            "KeyOfAMouseStepKeepsItsPress",
            [](T& t) { t.book.insertClick(0, mousemessage::kRightDown, mousemessage::kRightUp); },
            [](T& t) { return t.book.setStepKey(1, "keyboard_key_B"); },
            ResultKind::Done,
            Refusal::None,
            kBoth,
            {ChangeKind::MacroStepsChanged},
            [](T& t) {
              // Inserting the right click at 0 makes step 1 its release. Setting a key on that
              // step keeps it a release and takes the key's release fields, giving the same record
              // as a B release, while the press at step 0 is untouched.
              EXPECT_EQ(t.Stored("one")[0], "0,0,129,2,1,mouse_key_right");
              EXPECT_EQ(t.Stored("one")[1], "0,0,10,5,0,keyboard_key_B");
            }},
        OperationRow{
            "DeleteStep",
            nullptr,
            [](T& t) { return t.book.deleteStep(0); },
            ResultKind::Done,
            Refusal::None,
            kBoth,
            {ChangeKind::MacroStepsChanged},
            [](T& t) { EXPECT_EQ(t.Stored("one"), Records{"0,0,10,4,0,keyboard_key_A"}); }},
        OperationRow{"DeleteAStepBeyondTheEnd",
                     nullptr,
                     [](T& t) { return t.book.deleteStep(2); },
                     ResultKind::Refused,
                     Refusal::NothingSelected,
                     kBoth,
                     {},
                     [](T& t) { EXPECT_EQ(t.Stored("one"), kOne); }},
        OperationRow{"EditWithNoMacroChosen",
                     [](T& t) { t.book.select(std::nullopt); },
                     [](T& t) { return t.book.insertKey(std::nullopt, "keyboard_key_B"); },
                     ResultKind::Refused,
                     Refusal::NothingSelected,
                     kBoth,
                     {},
                     [](T& t) { EXPECT_TRUE(t.book.steps().empty()); }},
        OperationRow{"EditWhileThePanelIsOpen",
                     [](T& t) { t.book.openPanel(); },
                     [](T& t) { return t.book.deleteStep(0); },
                     ResultKind::Refused,
                     Refusal::PanelOpen,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"StepsNotWritten",
                     [](T& t) { t.Block("one.mac"); },
                     [](T& t) {
                       // The folder in place of one.mac makes the write fail. The book still keeps
                       // the two new records and reports the change, so the result is Failed
                       // rather than Refused.
                       return t.book.insertClick(std::nullopt, mousemessage::kLeftDown,
                                                 mousemessage::kLeftUp);
                     },
                     ResultKind::Failed,
                     Refusal::None,
                     kBoth,
                     {ChangeKind::MacroStepsChanged},
                     [](T& t) {
                       // The two original steps plus the click's two records.
                       EXPECT_EQ(t.book.steps().size(), 4u);
                       // The next save writes them all.
                       std::filesystem::remove(t.Folder() / "one.mac");
                       // Any later edit writes the whole step list, including the records the
                       // failed write left only in memory.
                       EXPECT_TRUE(t.book.setDelay(0, 7).done());
                       EXPECT_EQ(t.Stored("one").size(), 4u);
                     }}),
    [](const ::testing::TestParamInfo<OperationRow>& info) { return info.param.name; });

// Talking to the mouse. Download writes both macros into the mouse's memory as kImage, and zero
// units of capacity gives TooLarge. An unreadable macro file or a missing link is refused with the
// memory unchanged, while an unplugged mouse makes the send itself fail.
INSTANTIATE_TEST_SUITE_P(
    Mouse, MacroOperationTest,
    ::testing::Values(
        OperationRow{"Download",
                     nullptr,
                     [](T& t) { return t.book.download(); },
                     ResultKind::Done,
                     Refusal::None,
                     kBoth,
                     {},
                     [](T& t) { EXPECT_EQ(t.Memory(), kImage); }},
        // 36 bytes against none: 36 / 4 + 1.
        OperationRow{"DownloadTooLarge",
                     [](T& t) { t.regions.deviceInfo[layout::kInfoMacroMemoryUnits] = 0; },
                     [](T& t) {
                       const OperationResult result = t.book.download();
                       // Checked inside act because the row compares only kind, refusal, names and
                       // changes.
                       EXPECT_EQ(result.count, 10);
                       return result;
                     },
                     ResultKind::Refused,
                     Refusal::TooLarge,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"DownloadWithAnUnreadableFile",
                     [](T& t) { t.Block("one.mac"); },
                     [](T& t) { return t.book.download(); },
                     ResultKind::Refused,
                     Refusal::Unreadable,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"DownloadWithoutAMouse",
                     [](T& t) { t.withMouse = false; },
                     [](T& t) { return t.book.download(); },
                     ResultKind::Refused,
                     Refusal::NoMouse,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{"DownloadToAMouseGone",
                     [](T& t) { t.Unplug(); },
                     [](T& t) { return t.book.download(); },
                     ResultKind::Failed,
                     Refusal::None,
                     kBoth,
                     {},
                     nullptr},
        OperationRow{
            "ReleaseBindings",
            [](T& t) {
              // Two bindings: profile 0's key 2 refers to the selected macro at index 0, and
              // profile 3's key 4 refers to macro index 1.
              WriteKeyFunction(t.regions.profileImages[0], 2, KeyFunction{0x70, 0, 2});
              WriteKeyFunction(t.regions.profileImages[3], 4, KeyFunction{0x71, 1, 10});
            },
            [](T& t) {
              // True because profile 0's key 2 refers to the selected macro.
              EXPECT_TRUE(t.book.selectedHasBindings());
              return t.book.releaseBindings();
            },
            ResultKind::Done,
            Refusal::None,
            kBoth,
            {},
            [](T& t) {
              // The tables are edited once for both bindings, and the released key takes back the
              // device image's function for that key.
              EXPECT_EQ(t.tableEdits, 1);
              EXPECT_EQ(ReadKeyFunction(t.regions.profileImages[0], 2),
                        ReadKeyFunction(t.regions.deviceImage, 2));
              // Renumbered for the index it takes once "one" is deleted.
              EXPECT_EQ(ReadKeyFunction(t.regions.profileImages[3], 4), (KeyFunction{0x71, 0, 10}));
            }}),
    [](const ::testing::TestParamInfo<OperationRow>& info) { return info.param.name; });

// ---- the rule: nothing runs while the owner says no --------------------------

TEST_F(MacroBookTest, EveryOperationThatWritesOrSendsAsksTheRuleFirst) {
  // Every call that writes a file, sends to the mouse or starts the recorder; each must consult
  // mayRunMacros before doing anything.
  const std::vector<std::pair<const char*, std::function<OperationResult()>>> operations = {
      {"new", [this] { return book.newMacro(); }},
      {"delete", [this] { return book.deleteMacro(); }},
      {"rename", [this] { return book.renameMacro("renamed"); }},
      {"import", [this] { return book.importMacro(Folder() / "one.mac"); }},
      {"export", [this] { return book.exportMacro(Folder() / "out.mac"); }},
      {"key", [this] { return book.insertKey(0, "keyboard_key_B"); }},
      {"click", [this] { return book.insertClick(0, 513, 514); }},
      {"step_key", [this] { return book.setStepKey(0, "keyboard_key_B"); }},
      {"delay", [this] { return book.setDelay(0, 5); }},
      {"add_delay", [this] { return book.addDelay(0, 5); }},
      {"delete_step", [this] { return book.deleteStep(0); }},
      {"record", [this] { return book.startRecording(); }},
      {"download", [this] { return book.download(); }},
      {"release", [this] { return book.releaseBindings(); }},
  };
  // Captured once, before either refusal, so the final checks cover all twenty-eight refused
  // calls.
  const std::set<std::string> listing = testing::Listing(Folder());
  const std::vector<std::uint8_t> memory = Memory();
  for (const Refusal refusal : {Refusal::DialogOpen, Refusal::OperationRunning}) {
    rule = refusal;
    for (const auto& [label, operation] : operations) {
      SCOPED_TRACE(label);
      const OperationResult result = operation();
      EXPECT_EQ(result.kind, ResultKind::Refused);
      EXPECT_EQ(result.refusal, refusal);
      // The reason is exactly RefusalText of the rule's refusal, whichever operation was refused.
      EXPECT_EQ(result.reason, RefusalText(refusal));
    }
  }
  // No notification and no recording afterwards, and the files and memory are as they were.
  EXPECT_TRUE(changes.empty());
  EXPECT_FALSE(book.recording());
  EXPECT_EQ(testing::Listing(Folder()), listing);
  EXPECT_EQ(ReadAll(Folder() / "msMacro.ini"), kIndex);
  EXPECT_EQ(ReadAll(Folder() / "one.mac"), kOneFile);
  EXPECT_EQ(Memory(), memory);
}

// ---- the edit panel's working copy ----------------------------------------

struct PanelRow {
  const char* name;
  std::function<void(MacroBook&)> edit;
  bool save;
  ResultKind kind;
  Records stored;  // "one" after
  bool openAfter;
  Kinds changes;  // from the edit on
};
void PrintTo(const PanelRow& row, std::ostream* out) {
  *out << row.name;
}

class MacroPanelTest : public MacroBookTest, public ::testing::WithParamInterface<PanelRow> {};

// The steps of "one" for the panel tests: an A press and release, then a B press with a 7 ms
// delay.
const Records kThree = {"0,0,138,4,1,keyboard_key_A", "0,0,10,4,0,keyboard_key_A",
                        "7,0,138,5,1,keyboard_key_B"};

TEST_P(MacroPanelTest, KeepsItsCopyUntilSaveOrCancel) {
  const PanelRow& row = GetParam();
  // The three-step file replaces the fixture's, and selecting 0 again makes the book read it
  // before the panel opens.
  WriteAll(Folder() / "one.mac", "[MACROACTIONCOUNT]\ncount=3\n[MACROACTION]\n0=" + kThree[0] +
                                     "\n1=" + kThree[1] + "\n2=" + kThree[2] + "\n");
  book.select(0);
  ASSERT_TRUE(book.openPanel().done());
  EXPECT_EQ(Shown(book.panelSteps()), kThree);
  changes.clear();
  // Edits touch only the panel's copy.
  row.edit(book);
  EXPECT_EQ(Stored("one"), kThree) << "nothing written before the save";
  OperationResult result;
  if (row.save) {
    result = book.savePanel();
  } else {
    book.cancelPanel();
  }
  // A cancel leaves result default-constructed, and the rows give that default as Done.
  EXPECT_EQ(result.kind, row.kind);
  EXPECT_EQ(Stored("one"), row.stored);
  EXPECT_EQ(book.panelOpen(), row.openAfter);
  EXPECT_EQ(changes, row.changes);
  // Closed, the main editor shows the file.
  if (!row.openAfter) {
    EXPECT_EQ(Shown(book.steps()), row.stored);
  }
}

// Each of the two edits reports a step change, then closing the panel reports a panel change.
const Kinds kMovedThenClosed = {ChangeKind::MacroStepsChanged, ChangeKind::MacroStepsChanged,
                                ChangeKind::MacroPanelChanged};

INSTANTIATE_TEST_SUITE_P(
    Table, MacroPanelTest,
    ::testing::Values(PanelRow{"Saved",
                               [](MacroBook& b) {
                                 // Moving step 2 to 0 gives B, A press, A release; deleting step 1
                                 // then leaves B and the A release, which is what the save writes.
                                 b.movePanelStep(2, 0);
                                 b.deletePanelStep(1);
                               },
                               true, ResultKind::Done, Records{kThree[2], kThree[1]}, false,
                               kMovedThenClosed},
                      PanelRow{"Cancelled",
                               [](MacroBook& b) {
                                 // The same edits as in Saved are discarded by the cancel, yet
                                 // they were still reported as they happened.
                                 b.movePanelStep(2, 0);
                                 b.deletePanelStep(1);
                               },
                               false, ResultKind::Done, kThree, false, kMovedThenClosed},
                      PanelRow{"EmptiedAndSaved",
                               [](MacroBook& b) { b.clearPanel(); },
                               true,
                               ResultKind::Done,
                               Records{},
                               false,
                               {ChangeKind::MacroStepsChanged, ChangeKind::MacroPanelChanged}},
                      PanelRow{"MovedBeyondTheEnd",
                               [](MacroBook& b) { EXPECT_FALSE(b.movePanelStep(0, 3).done()); },
                               true,
                               ResultKind::Done,
                               kThree,
                               false,
                               {ChangeKind::MacroPanelChanged}}),
    [](const ::testing::TestParamInfo<PanelRow>& info) { return info.param.name; });

// A failed panel save keeps the panel open with the edited copy. With no macro selected the save
// is refused and writes nothing. Once a macro is selected again, the same copy is saved.
TEST_F(MacroBookTest, APanelSaveThatFailsOrHasNoMacroKeepsThePanelOpen) {
  ASSERT_TRUE(book.openPanel().done());
  book.deletePanelStep(0);
  Block("one.mac");
  EXPECT_EQ(book.savePanel().kind, ResultKind::Failed);
  EXPECT_TRUE(book.panelOpen());
  EXPECT_EQ(Shown(book.panelSteps()), Records{kOne[1]});

  std::filesystem::remove(Folder() / "one.mac");
  book.select(std::nullopt);
  EXPECT_EQ(book.savePanel().refusal, Refusal::NothingSelected);
  EXPECT_TRUE(book.panelOpen());
  EXPECT_FALSE(std::filesystem::exists(Folder() / "one.mac"));
  book.select(0);
  ASSERT_TRUE(book.savePanel().done());
  EXPECT_EQ(Stored("one"), Records{kOne[1]});
  // Unlike the step edits, whose exact output KeyAtTheEnd checks, a panel save also writes a
  // MACROSELECTNAME section naming the macro.
  EXPECT_NE(ReadAll(Folder() / "one.mac").find("[MACROSELECTNAME]\nname=one"), std::string::npos);
}

// ---- the recorder and its clock ------------------------------------------

struct KeyAt {
  std::uint32_t afterMs;  // since the event before
  unsigned key;
  bool pressed;
};

struct RecordingRow {
  const char* name;
  std::uint32_t startMs;
  bool withDelay;
  std::vector<KeyAt> keys;
  Records stored;
};
void PrintTo(const RecordingRow& row, std::ostream* out) {
  *out << row.name;
}

class MacroRecordingTest : public MacroBookTest,
                           public ::testing::WithParamInterface<RecordingRow> {};

// Records into "two", which starts empty. The clock is moved before each key, and nothing is
// written until the stop. The notifications are one RecordingChanged at each end, with one
// MacroStepsChanged per recorded step between them.
TEST_P(MacroRecordingTest, RecordsKeysWithTheDelaysBetweenThem) {
  const RecordingRow& row = GetParam();
  book.select(1);  // "two", no steps
  now = row.startMs;
  changes.clear();
  ASSERT_TRUE(book.startRecording().done());
  for (const KeyAt& key : row.keys) {
    now += key.afterMs;
    book.recordKey(key.key, key.pressed, row.withDelay);
  }
  EXPECT_FALSE(std::filesystem::exists(Folder() / "two.mac")) << "written when it stops";
  ASSERT_TRUE(book.stopRecording().done());
  EXPECT_EQ(Stored("two"), row.stored);
  EXPECT_EQ(Shown(book.steps()), row.stored);
  Kinds expected{ChangeKind::RecordingChanged};
  // One step change per stored record, so a swallowed key or a dropped repeat adds none.
  expected.insert(expected.end(), row.stored.size(), ChangeKind::MacroStepsChanged);
  expected.push_back(ChangeKind::RecordingChanged);
  EXPECT_EQ(changes, expected);
}

// In DelaysMeasured, A is pressed at 1000, repeats at 1300 and is released at 1300, and B is
// pressed at 1500. The repeat is dropped, so A's press holds the 300 ms until the release (44,1,
// as 256 + 44), the release holds 200, and the last step holds 0. Without delays every delay is 0,
// and 70000 ms is held at 65535 (255,255). A start at 0xFFFFFF00 plus 0x200 wraps the clock, yet
// the difference still comes out as 512 (0,2).
INSTANTIATE_TEST_SUITE_P(
    Table, MacroRecordingTest,
    ::testing::Values(
        RecordingRow{"DelaysMeasured",
                     1000,
                     true,
                     {{0, kKeyA, true},
                      {300, kKeyA, true},  // a repeat that got through is still one press
                      {0, kKeyA, false},
                      {200, kKeyB, true}},
                     {"44,1,138,4,1,keyboard_key_A", "200,0,10,4,0,keyboard_key_A",
                      "0,0,138,5,1,keyboard_key_B"}},
        RecordingRow{"DelaysOff",
                     1000,
                     false,
                     {{0, kKeyA, true}, {300, kKeyA, false}},
                     {"0,0,138,4,1,keyboard_key_A", "0,0,10,4,0,keyboard_key_A"}},
        RecordingRow{"LongPauseHeldToTheLongestDelay",
                     1000,
                     true,
                     {{0, kKeyA, true}, {70000, kKeyA, false}},
                     {"255,255,138,4,1,keyboard_key_A", "0,0,10,4,0,keyboard_key_A"}},
        RecordingRow{"ClockWraps",
                     0xFFFFFF00u,
                     true,
                     {{0, kKeyA, true}, {0x200, kKeyA, false}},
                     {"0,2,138,4,1,keyboard_key_A", "0,0,10,4,0,keyboard_key_A"}},
        // Volume Up (0xAF) is a catalogue row beyond the plain keys: swallowed,
        // not recorded, and its time does not count.
        RecordingRow{"KeysBeyondThePlainOnesSwallowed",
                     1000,
                     true,
                     {{0, kKeyA, true}, {100, 0xAF, true}, {100, 0xAF, false}, {100, kKeyA, false}},
                     {"44,1,138,4,1,keyboard_key_A", "0,0,10,4,0,keyboard_key_A"}}),
    [](const ::testing::TestParamInfo<RecordingRow>& info) { return info.param.name; });

// B's press is recorded before the first stop, and the second session keeps only B's release, so
// the file ends with one press and one release.
TEST_F(MacroBookTest, AKeyHeldAcrossAStopLosesItsNextPress) {
  book.select(1);
  ASSERT_TRUE(book.startRecording().done());
  book.recordKey(kKeyB, true, false);
  ASSERT_TRUE(book.stopRecording().done());
  ASSERT_TRUE(book.startRecording().done());
  book.recordKey(kKeyB, true, false);
  book.recordKey(kKeyB, false, false);
  ASSERT_TRUE(book.stopRecording().done());
  EXPECT_EQ(Stored("two"), (Records{"0,0,138,5,1,keyboard_key_B", "0,0,10,5,0,keyboard_key_B"}));
}

// What a recording holds reaches the macro it was recorded into before
// another one is chosen or made; recording goes on into the next one.
TEST_F(MacroBookTest, RecordedStepsAreWrittenBeforeAnythingLosesThem) {
  struct Ending {
    const char* label;
    std::function<void(MacroBook&)> end;
    unsigned key;  // each its own: a key held across a stop loses its next press
    std::string record;
  };
  const Ending endings[] = {
      {"another_chosen", [](MacroBook& b) { b.select(0); }, kKeyA, "0,0,138,4,1,keyboard_key_A"},
      {"new_macro", [](MacroBook& b) { b.newMacro(); }, kKeyB, "0,0,138,5,1,keyboard_key_B"},
  };
  // For each ending, the recording into "two" is written as soon as the selection changes or a new
  // macro is made. Recording continues, and the later stop adds nothing more to "two".
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.label);
    // Removing two.mac makes each pass start from an empty file, so the check sees only that
    // pass's record.
    std::filesystem::remove(Folder() / "two.mac");
    book.select(1);
    ASSERT_TRUE(book.startRecording().done());
    book.recordKey(ending.key, true, false);
    ending.end(book);
    EXPECT_EQ(Stored("two"), Records{ending.record});
    EXPECT_TRUE(book.recording());
    ASSERT_TRUE(book.stopRecording().done());
    EXPECT_EQ(Stored("two"), Records{ending.record});
  }
}

// Each blocks the other. The open panel refuses the recorder with PanelOpen, and a running
// recording refuses the panel with OperationRunning, leaving it closed.
TEST_F(MacroBookTest, TheRecorderAndThePanelExcludeEachOther) {
  ASSERT_TRUE(book.openPanel().done());
  EXPECT_EQ(book.startRecording().refusal, Refusal::PanelOpen);
  book.cancelPanel();
  ASSERT_TRUE(book.startRecording().done());
  EXPECT_EQ(book.openPanel().refusal, Refusal::OperationRunning);
  EXPECT_FALSE(book.panelOpen());
}

}  // namespace
}  // namespace r931
