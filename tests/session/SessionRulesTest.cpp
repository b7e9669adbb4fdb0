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
