/*
 * Exercises ProfileStore over two fresh TempFolders: one holds the profile files and the
 * msProfile.ini list, and the other stands for the program folder where FactoryProfilePath finds
 * factory profiles. The tests cover four areas. First-run setup writes three profile files and the
 * list. Load decodes one profile file into DeviceRegions and derives the pointer settings. Paths
 * are resolved through the names in the list. SaveCurrent writes the regions back to the selected
 * profile. The offsets used show a 16-byte header before the payload. Tests that skip first-run
 * setup call SetUpThreeProfiles, so indices 0 to 2 resolve to ProfilePath(i).
 */
#include "profiles/ProfileStore.h"

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "profiles/IniFile.h"

namespace r931 {
namespace {

using testing::Listing;
using testing::ReadAll;
using testing::TempFolder;
using testing::WriteAll;

// Offset of the 64-byte mode record inside the payload. The save test reads modeState byte 0 at
// payload offset 512, so the record directly follows the 512-byte image.
constexpr std::size_t kRecord = profilefile::kPayloadRecord;

// Sets byte i to (i * 7 + seed) mod 256, so two different seeds give payloads that differ in every
// byte and a copied profile can be told from a fresh one. For seed 1, bytes 0, 1 and 37 are 1, 8
// and 4 (260 mod 256).
ProfilePayload Pattern(std::uint8_t seed) {
  ProfilePayload payload;
  for (std::size_t i = 0; i < payload.size(); ++i)
    payload[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return payload;
}

class ProfileStoreTest : public ::testing::Test {
 protected:
  // The path the store resolves for index i when the list names it profile<i>, as both
  // SetUpThreeProfiles and first-run setup do.
  std::filesystem::path ProfilePath(int i) const {
    return profiles_ / ("profile" + std::to_string(i) + ".config");
  }
  void WriteList(const std::string& text) const { WriteAll(profiles_ / "msProfile.ini", text); }
  std::string List() const { return ReadAll(profiles_ / "msProfile.ini"); }
  // Writes a list with count 3, selection 0 and the names profile0 to profile2. That is enough for
  // Load and SaveCurrent to resolve indices 0 to 2 without running first-run setup, even though
  // the sections come in a different order than first-run setup writes them.
  void SetUpThreeProfiles() const {
    WriteList(
        "[PROFILEDEVICECOUNT]\ncount=3\n[PROFILEDEVICESELECT]\nselect=0\n"
        "[PROFILENAME]\n0=profile0\n1=profile1\n2=profile2\n");
  }

  // Declared before store_ because members are built in declaration order and store_ takes both
  // folder paths in its initializer.
  TempFolder profiles_;
  TempFolder program_;
  ProfileStore store_{profiles_.path(), program_.path()};
};

// With no factory files, every profile gets the encoding of an all-zero payload. The list gets its
// sections in the order checked below, with count 3, selection 0 and a DOUBLECLICK time of 2. The
// listing shows the folder ends up holding exactly those four files.
TEST_F(ProfileStoreTest, FirstRunWithoutFactoryFilesWritesZeroProfilesAndTheList) {
  const auto result = store_.RunFirstRunSetup();
  EXPECT_EQ(result.outcome, FirstRunOutcome::Created);
  const auto zero_file = EncodeProfileFile(ProfilePayload{});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadAll(ProfilePath(i)), zero_file) << i;
  EXPECT_EQ(
      List(),
      "[PROFILENAME]\n0=profile0\n1=profile1\n2=profile2\n"
      "[PROFILEDEVICECOUNT]\ncount=3\n[PROFILEDEVICESELECT]\nselect=0\n[DOUBLECLICK]\ntime=2\n");
  EXPECT_EQ(Listing(profiles_.path()),
            (std::set<std::string>{"msProfile.ini", "profile0.config", "profile1.config",
                                   "profile2.config"}));
}

// Only the payload of a factory file is taken. Profile 1's factory file was encoded with a second
// argument of 9 and has header byte 7 changed, yet its copy equals a default encoding of the same
// payload. The damaged third file falls back to an all-zero payload, and setup still reports
// Created.
TEST_F(ProfileStoreTest, FirstRunCopiesTheFactoryPayloadsWithAFreshHeader) {
  const auto factory0 = Pattern(1);
  auto odd_header = EncodeProfileFile(Pattern(2), 9);
  odd_header[7] = 'x';
  WriteAll(FactoryProfilePath(program_.path(), 0), EncodeProfileFile(factory0));
  WriteAll(FactoryProfilePath(program_.path(), 1), odd_header);
  WriteAll(FactoryProfilePath(program_.path(), 2), "\x55\xAA damaged");
  ASSERT_EQ(store_.RunFirstRunSetup().outcome, FirstRunOutcome::Created);
  EXPECT_EQ(ReadAll(ProfilePath(0)), EncodeProfileFile(factory0));
  EXPECT_EQ(ReadAll(ProfilePath(1)), EncodeProfileFile(Pattern(2)));
  EXPECT_EQ(ReadAll(ProfilePath(2)), EncodeProfileFile(ProfilePayload{}));
}

// Once the list exists, a second run reports AlreadySetUp and rewrites neither the user's edited
// profile nor the list.
TEST_F(ProfileStoreTest, SecondStartWritesNothing) {
  ASSERT_EQ(store_.RunFirstRunSetup().outcome, FirstRunOutcome::Created);
  WriteAll(ProfilePath(0), "edited by the user");
  const auto list = List();
  EXPECT_EQ(store_.RunFirstRunSetup().outcome, FirstRunOutcome::AlreadySetUp);
  EXPECT_EQ(ReadAll(ProfilePath(0)), "edited by the user");
  EXPECT_EQ(List(), list);
}

// A count of 0 counts as not set up. The run writes count=3 in place and keeps the comment line,
// the OTHER section and their order, as the prefix check shows; anything it adds comes after them.
TEST_F(ProfileStoreTest, CountZeroRunsTheSetupKeepingOtherLines) {
  WriteList("; kept\n[PROFILEDEVICECOUNT]\ncount=0\n[OTHER]\nk=v\n");
  ASSERT_EQ(store_.RunFirstRunSetup().outcome, FirstRunOutcome::Created);
  const auto list = IniFile::Parse(List());
  EXPECT_EQ(list.GetString("PROFILEDEVICECOUNT", "count", ""), "3");
  EXPECT_EQ(list.GetString("OTHER", "k", ""), "v");
  EXPECT_TRUE(List().starts_with("; kept\n[PROFILEDEVICECOUNT]\ncount=3\n[OTHER]\nk=v\n"));
}

// A directory in place of profile1.config makes that write fail, and the list is then not written.
// With no list, the next start sees no setup and runs again, and it succeeds once the directory is
// gone.
TEST_F(ProfileStoreTest, FailedSetupLeavesTheListUnwrittenSoTheNextStartRetries) {
  std::filesystem::create_directory(ProfilePath(1));
  ::testing::internal::CaptureStderr();
  const auto result = store_.RunFirstRunSetup();
  // The failure reaches stderr as exactly this one line.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "文件打开失败\n");
  EXPECT_EQ(result.outcome, FirstRunOutcome::Failed);
  EXPECT_FALSE(result.write.ok());
  EXPECT_FALSE(std::filesystem::exists(profiles_ / "msProfile.ini"));

  std::filesystem::remove(ProfilePath(1));
  EXPECT_EQ(store_.RunFirstRunSetup().outcome, FirstRunOutcome::Created);
}

// Load copies the 512-byte image into the current profile image, the 64-byte record into
// modeRecords[0], the record's first 36 bytes into modeState and record bytes 36 to 40 into the
// pointer fields. doubleClickTimeMs is not in the file, so the caller's 1234 survives, and the
// other mode records stay zero.
TEST_F(ProfileStoreTest, LoadFillsImageRecordStateAndPointerSettings) {
  SetUpThreeProfiles();
  auto payload = Pattern(5);
  payload[kRecord + 36] = 12;  // pointer speed
  payload[kRecord + 37] = 7;   // wheel lines
  payload[kRecord + 38] = 0;   // one page
  payload[kRecord + 39] = 2;   // double-click position
  payload[kRecord + 40] = 1;   // enhance precision
  WriteAll(ProfilePath(1), EncodeProfileFile(payload));

  DeviceRegions regions;
  regions.pointer.doubleClickTimeMs = 1234;
  const auto load = store_.Load(1, regions);
  EXPECT_EQ(load.result, ProfileReadResult::Read);
  // Record byte 38 is 0, so the one-page wheel check is not selected.
  EXPECT_FALSE(load.scrollCheckSelected);
  for (std::size_t i = 0; i < 512; ++i)
    ASSERT_EQ(regions.currentProfileImage()[i], payload[i]) << i;
  for (std::size_t i = 0; i < 64; ++i)
    ASSERT_EQ(regions.modeRecords[0][i], payload[kRecord + i]) << i;
  const auto state = regions.modeState.snapshot();
  for (std::size_t i = 0; i < 36; ++i) ASSERT_EQ(state[i], payload[kRecord + i]) << i;
  EXPECT_EQ(regions.pointer.pointerSpeed, 12);
  EXPECT_EQ(regions.pointer.wheelLines, 7);
  EXPECT_EQ(regions.pointer.doubleClickPosition, 2);
  EXPECT_EQ(regions.pointer.enhancePrecision, 1);
  EXPECT_EQ(regions.pointer.doubleClickTimeMs, 1234);  // derived by the callers
  for (const auto& record : {regions.modeRecords[1], regions.modeRecords[4]})
    for (auto b : record) ASSERT_EQ(b, 0);
}

// The rows show the defaults and limits. Zero speed becomes 14, zero wheel lines become 3, and
// zero position becomes 4. Any position above 9 becomes 9 (12 and 255 both give 9). Wheel lines
// have no upper bound, so 200 is kept. Any non-zero byte 38, even 0x80, selects the one-page
// check.
TEST_F(ProfileStoreTest, LoadGivesDefaultsForZeroAndOutOfRangePointerBytes) {
  struct Row {
    const char* name;
    std::uint8_t speed, wheel, onePage, position;
    std::uint8_t expectedSpeed, expectedWheel;
    std::int32_t expectedPosition;
    bool expectedScrollCheck;
  };
  const Row rows[] = {
      {"all zero", 0, 0, 0, 0, 14, 3, 4, false},
      {"position above nine", 0, 0, 0, 12, 14, 3, 9, false},
      {"values kept", 20, 1, 0, 9, 20, 1, 9, false},
      {"position 255", 5, 200, 0, 255, 5, 200, 9, false},
      {"one page flag", 10, 5, 1, 4, 10, 5, 4, true},
      {"any non-zero flag", 10, 5, 0x80, 1, 10, 5, 1, true},
  };
  SetUpThreeProfiles();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ProfilePayload payload{};
    payload[kRecord + 36] = row.speed;
    payload[kRecord + 37] = row.wheel;
    payload[kRecord + 38] = row.onePage;
    payload[kRecord + 39] = row.position;
    // Each row rewrites profile 0 and loads into fresh regions, so no row sees another row's
    // values.
    WriteAll(ProfilePath(0), EncodeProfileFile(payload));
    DeviceRegions regions;
    const auto load = store_.Load(0, regions);
    ASSERT_EQ(load.result, ProfileReadResult::Read);
    EXPECT_EQ(regions.pointer.pointerSpeed, row.expectedSpeed);
    EXPECT_EQ(regions.pointer.wheelLines, row.expectedWheel);
    EXPECT_EQ(regions.pointer.doubleClickPosition, row.expectedPosition);
    EXPECT_EQ(load.scrollCheckSelected, row.expectedScrollCheck);
    // The defaults apply to the pointer fields only: in the all-zero row wheelLines reads 3 while
    // record byte 37 stays 0.
    EXPECT_EQ(regions.modeRecords[0][37], row.wheel);  // the record keeps the file's bytes
  }
}

// A missing file, 592 bytes of 0x01 and an empty file each fail with their own result and one
// diagnostic line. The 0x42 sentinels show that a failed load writes nothing into the regions.
TEST_F(ProfileStoreTest, FailedLoadLeavesTheRegionsAndSaysWhy) {
  SetUpThreeProfiles();
  struct Row {
    const char* name;
    std::optional<std::string> content;
    ProfileReadResult expected;
    std::string diagnostic;
  };
  const Row rows[] = {
      {"missing", std::nullopt, ProfileReadResult::Missing, "配置文件丢失\n"},
      {"wrong magic", std::string(592, '\x01'), ProfileReadResult::FormatError,
       "配置文件格式错误\n"},
      {"empty", "", ProfileReadResult::FormatError, "配置文件格式错误\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Removing the file first lets the missing row start with no file, since that row writes
    // nothing.
    std::filesystem::remove(ProfilePath(0));
    if (row.content) WriteAll(ProfilePath(0), *row.content);
    DeviceRegions regions;
    regions.currentProfileImage().fill(0x42);
    regions.modeState.set(5, 0x42);
    regions.pointer.pointerSpeed = 0x42;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store_.Load(0, regions).result, row.expected);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), row.diagnostic);
    EXPECT_EQ(regions.currentProfileImage()[100], 0x42);
    EXPECT_EQ(regions.modeState.get(5), 0x42);
    EXPECT_EQ(regions.pointer.pointerSpeed, 0x42);
  }
}

// A file of a 16-byte header and only four payload bytes still loads, because the payload is
// padded with zeros. The image then holds key function 0 as 0x10, 0x02, 0x00 and holds 0x13 at
// byte 3. Every later byte, including record byte 63, overwrites the 0x42 sentinel with 0, and the
// zero speed byte becomes the default 14.
TEST_F(ProfileStoreTest, ShortFileLoadsAsItsBytesFollowedByZeros) {
  SetUpThreeProfiles();
  WriteAll(ProfilePath(0),
           std::string("\xAA\x55", 2) + std::string(14, '\0') + std::string("\x10\x02\x00\x13", 4));
  DeviceRegions regions;
  regions.currentProfileImage().fill(0x42);
  regions.modeRecords[0].fill(0x42);
  ASSERT_EQ(store_.Load(0, regions).result, ProfileReadResult::Read);
  EXPECT_EQ(ReadKeyFunction(regions.currentProfileImage(), 0), (KeyFunction{0x10, 0x02, 0x00}));
  EXPECT_EQ(regions.currentProfileImage()[3], 0x13);
  for (std::size_t i = 4; i < 512; ++i) ASSERT_EQ(regions.currentProfileImage()[i], 0) << i;
  EXPECT_EQ(regions.modeRecords[0][63], 0);
  EXPECT_EQ(regions.pointer.pointerSpeed, 14);
}

// The list names only index 0, so index 2 has no name and resolves to 0.config, which Load then
// reads like any other profile file.
TEST_F(ProfileStoreTest, NameMissingFromTheListUsesZeroDotConfig) {
  WriteList("[PROFILENAME]\n0=profile0\n");
  EXPECT_EQ(store_.PathOf(2).path, profiles_ / "0.config");
  WriteAll(profiles_ / "0.config", EncodeProfileFile(Pattern(9)));
  DeviceRegions regions;
  EXPECT_EQ(store_.Load(2, regions).result, ProfileReadResult::Read);
  EXPECT_EQ(regions.currentProfileImage()[0], Pattern(9)[0]);
}

// Each name either leaves the folder, is empty or holds a control character. For each one, PathOf
// reports a problem with an empty path. Load returns RefusedName after the missing-file line and
// leaves the regions alone. SaveCurrent returns InvalidArgument with a message mentioning refused
// and writes nothing, either in the folder or beside it.
TEST_F(ProfileStoreTest, UnsafeNamesInTheListAreRefusedForLoadAndSave) {
  const std::filesystem::path outside = profiles_.path().parent_path() / "r931-outside.config";
  const char* names[] = {"../r931-outside", "sub/profile", "a\\b", "..", "bad\x01name", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    WriteList(std::string("[PROFILEDEVICESELECT]\nselect=0\n[PROFILENAME]\n0=\"") + name + "\"\n");
    EXPECT_NE(store_.PathOf(0).problem, NameProblem::None);
    EXPECT_TRUE(store_.PathOf(0).path.empty());

    DeviceRegions regions;
    regions.pointer.pointerSpeed = 0x42;
    ::testing::internal::CaptureStderr();
    const auto load = store_.Load(0, regions);
    const auto diagnostics = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(load.result, ProfileReadResult::RefusedName);
    EXPECT_NE(load.nameProblem, NameProblem::None);
    EXPECT_TRUE(diagnostics.starts_with("配置文件丢失\n")) << diagnostics;
    EXPECT_EQ(regions.pointer.pointerSpeed, 0x42);

    ::testing::internal::CaptureStderr();
    // The second argument is the position saved as wheel lines when wheelLines is 255; here the
    // save is refused before it matters.
    const auto save = store_.SaveCurrent(regions, 3);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(save.error, FileError::InvalidArgument);
    EXPECT_NE(save.message.find("refused"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(Listing(profiles_.path()), (std::set<std::string>{"msProfile.ini"}));
  }
}

TEST_F(ProfileStoreTest, SaveWritesTheRegionsToTheSelectedProfile) {
  SetUpThreeProfiles();
  ASSERT_TRUE(store_.SetSelectedIndex(2));
  EXPECT_EQ(store_.SelectedIndex(), 2);
  DeviceRegions regions;
  for (std::size_t i = 0; i < 512; ++i)
    regions.currentProfileImage()[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < 36; ++i)
    regions.modeState.set(i, static_cast<std::uint8_t>(0x80 + i));
  for (std::size_t i = 36; i < 64; ++i)
    regions.modeRecords[0][i] = static_cast<std::uint8_t>(0xC0 + i);
  regions.pointer = {16, 6, 7, 410, 1};

  ASSERT_TRUE(store_.SaveCurrent(regions, 99));
  EXPECT_FALSE(std::filesystem::exists(ProfilePath(0)));
  const auto file = ReadAll(ProfilePath(2));
  ASSERT_EQ(file.size(), 592u);
  // Maps a payload offset to its file offset past the 16-byte header.
  auto at = [&](std::size_t payloadOffset) {
    return static_cast<std::uint8_t>(file[16 + payloadOffset]);
  };
  EXPECT_EQ(at(0), 0);
  // Image byte 511 was set to 511, which truncates to 0xFF.
  EXPECT_EQ(at(511), 0xFF);
  EXPECT_EQ(at(512), 0x80);
  EXPECT_EQ(at(547), 0x80 + 35);
  EXPECT_EQ(at(548), 16);
  EXPECT_EQ(at(549), 6);
  EXPECT_EQ(at(550), 0);
  EXPECT_EQ(at(551), 7);
  EXPECT_EQ(at(552), 1);
  // Record bytes 41 to 63 come from modeRecords[0]. Bytes 36 to 40 there held 0xC0 + i but are
  // replaced by the pointer values, and bytes 0 to 35 come from modeState.
  for (std::size_t i = 41; i < 64; ++i) EXPECT_EQ(at(512 + i), 0xC0 + i) << i;
  // ModeRecord 0 now holds what was saved.
  EXPECT_EQ(regions.modeRecords[0][0], 0x80);
  // Speed 16 replaced the 0xE4 (0xC0 + 36) that record byte 36 held before the save.
  EXPECT_EQ(regions.modeRecords[0][36], 16);
}

// Wheel lines of 255 mean one page. The file stores the position passed to SaveCurrent (5) as
// wheel lines and sets flag byte 550, and loading the file back selects the check and restores 5.
TEST_F(ProfileStoreTest, OnePageWheelStoresTheSliderPositionAndTheFlag) {
  SetUpThreeProfiles();
  DeviceRegions regions;
  regions.pointer = {10, 255, 4, 0, 0};
  ASSERT_TRUE(store_.SaveCurrent(regions, 5));
  const auto file = ReadAll(ProfilePath(0));
  EXPECT_EQ(file[16 + 549], 5);
  EXPECT_EQ(file[16 + 550], 1);

  DeviceRegions loaded;
  const auto load = store_.Load(0, loaded);
  EXPECT_TRUE(load.scrollCheckSelected);
  EXPECT_EQ(loaded.pointer.wheelLines, 5);
}

// A load followed by a save reproduces the file exactly. Every payload byte, including record
// bytes 41 to 63 that only modeRecords[0] carries, passes through the regions unchanged.
TEST_F(ProfileStoreTest, LoadThenSaveKeepsEveryByteIncludingTheRecordTail) {
  SetUpThreeProfiles();
  auto payload = Pattern(3);
  payload[kRecord + 36] = 8;
  payload[kRecord + 37] = 4;
  payload[kRecord + 38] = 0;
  payload[kRecord + 39] = 6;
  payload[kRecord + 40] = 1;
  const auto original = EncodeProfileFile(payload);
  WriteAll(ProfilePath(0), original);

  DeviceRegions regions;
  ASSERT_EQ(store_.Load(0, regions).result, ProfileReadResult::Read);
  ASSERT_TRUE(store_.SaveCurrent(regions, 4));
  EXPECT_EQ(ReadAll(ProfilePath(0)), original);

  // An edit changes its byte only; bytes 56..63 of the record stay.
  regions.modeState.set(layout::kStateReportRate, 1);
  // Only record byte kStateReportRate changes, now reading 1 from modeState; every other byte
  // still matches the original file.
  ASSERT_TRUE(store_.SaveCurrent(regions, 4));
  auto expected = original;
  expected[16 + kRecord + layout::kStateReportRate] = 1;
  EXPECT_EQ(ReadAll(ProfilePath(0)), expected);
}

// A directory at the profile path makes the save fail with the Rename error and one diagnostic
// line. The directory is left in place, so whatever occupied the path survives a failed save.
TEST_F(ProfileStoreTest, FailedSaveKeepsTheOldFileAndReports) {
  SetUpThreeProfiles();
  std::filesystem::create_directory(ProfilePath(0));
  DeviceRegions regions;
  ::testing::internal::CaptureStderr();
  const auto result = store_.SaveCurrent(regions, 3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "文件打开失败\n");
  EXPECT_EQ(result.error, FileError::Rename);
  EXPECT_TRUE(std::filesystem::is_directory(ProfilePath(0)));
}

}  // namespace
}  // namespace r931
