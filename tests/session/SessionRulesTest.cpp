#include <gtest/gtest.h>

#include "session/SessionRules.h"

namespace r931 {
namespace {

struct MayRunRow {
  Operation operation;
  bool dialogOpen;
  bool unsavedEdits;
  bool running;
  Refusal expected;
};

class MayRunTest : public ::testing::TestWithParam<MayRunRow> {};

TEST_P(MayRunTest, AnswersFromTheThreeInputs) {
  const MayRunRow& row = GetParam();
  EXPECT_EQ(MayRun(row.operation, FrontEndState{row.dialogOpen}, row.unsavedEdits, row.running),
            row.expected);
}

constexpr Operation kSwitch = Operation::SwitchProfile;
constexpr Operation kExport = Operation::ExportProfile;

INSTANTIATE_TEST_SUITE_P(
    Table, MayRunTest,
    ::testing::Values(
        MayRunRow{kSwitch, false, false, false, Refusal::None},
        MayRunRow{Operation::LoadProfile, false, true, false, Refusal::UnsavedEdits},
        MayRunRow{kSwitch, false, true, false, Refusal::UnsavedEdits},
        MayRunRow{Operation::SetStage, false, true, false, Refusal::UnsavedEdits},
        MayRunRow{Operation::ImportProfile, false, true, false, Refusal::UnsavedEdits},
        // The stored file goes out, not the edits.
        MayRunRow{kExport, false, true, false, Refusal::None},
        MayRunRow{kExport, true, false, false, Refusal::DialogOpen},
        MayRunRow{kSwitch, true, true, false, Refusal::DialogOpen},
        MayRunRow{kExport, false, false, true, Refusal::OperationRunning},
        MayRunRow{kSwitch, true, true, true, Refusal::OperationRunning},
        // The macros keep files of their own: settings edits do not hold
        // them back, a dialog or a running operation does.
        MayRunRow{Operation::NewMacro, false, true, false, Refusal::None},
        MayRunRow{Operation::EditMacroSteps, false, true, false, Refusal::None},
        MayRunRow{Operation::DownloadMacros, false, true, false, Refusal::None},
        MayRunRow{Operation::ReleaseMacroBindings, false, true, false, Refusal::None},
        MayRunRow{Operation::ImportMacro, true, false, false, Refusal::DialogOpen},
        MayRunRow{Operation::RecordMacro, true, false, false, Refusal::DialogOpen},
        MayRunRow{Operation::DownloadMacros, false, false, true, Refusal::OperationRunning}));

// Every operation against each state a front end can be in, asked from
// the screen and from outside.
struct AskedRow {
  Operation operation;
  Asker asker;
  bool dialogOpen;
  bool unsavedEdits;
  bool running;
  Refusal expected;
};

class MayRunAskedTest : public ::testing::TestWithParam<AskedRow> {};

TEST_P(MayRunAskedTest, AnswersForTheAsker) {
  const AskedRow& row = GetParam();
  EXPECT_EQ(MayRun(row.operation, FrontEndState{row.dialogOpen}, row.unsavedEdits, row.running,
                   row.asker),
            row.expected);
}

constexpr Asker kScreen = Asker::Screen;
constexpr Asker kOutside = Asker::Outside;

INSTANTIATE_TEST_SUITE_P(
    Table, MayRunAskedTest,
    ::testing::Values(
        // The user on screen drops the edits knowingly; from outside nobody does.
        AskedRow{kSwitch, kScreen, false, true, false, Refusal::None},
        AskedRow{Operation::ImportProfile, kScreen, false, true, false, Refusal::None},
        AskedRow{Operation::ResetProfile, kScreen, false, true, false, Refusal::None},
        AskedRow{Operation::ResetProfile, kOutside, false, true, false, Refusal::UnsavedEdits},
        AskedRow{kSwitch, kScreen, true, false, false, Refusal::DialogOpen},
        // Apply, cancel and the edits are what unsaved edits are for.
        AskedRow{Operation::Apply, kScreen, false, true, false, Refusal::None},
        AskedRow{Operation::Cancel, kScreen, false, true, false, Refusal::None},
        AskedRow{Operation::Edit, kScreen, false, true, false, Refusal::None},
        AskedRow{Operation::Edit, kScreen, true, false, false, Refusal::DialogOpen},
        AskedRow{Operation::Edit, kScreen, false, false, true, Refusal::OperationRunning},
        AskedRow{Operation::Apply, kScreen, true, true, false, Refusal::DialogOpen},
        // The mouse that comes back gets its profile whatever is open or edited,
        // but never from inside another operation.
        AskedRow{Operation::SendProfile, kScreen, true, true, false, Refusal::None},
        AskedRow{Operation::SendProfile, kOutside, true, true, true, Refusal::OperationRunning}));

TEST(OperationResultTest, ARefusalWithoutAReasonGetsItsOwnLine) {
  const OperationResult refused = OperationResult::Refused(Refusal::DialogOpen);
  EXPECT_EQ(refused.kind, ResultKind::Refused);
  EXPECT_EQ(refused.reason, "busy: a dialog is open");
  EXPECT_FALSE(refused.done());
  EXPECT_EQ(OperationResult::Refused(Refusal::BadInput, "no stage 9").reason, "no stage 9");
  EXPECT_TRUE(OperationResult{}.done());
}

}  // namespace
}  // namespace r931
