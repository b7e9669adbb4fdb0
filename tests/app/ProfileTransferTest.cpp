// The profile file's import, export and factory reset through the real
// window's buttons, against the simulated mouse: what the profile folder,
// the export's file and the mouse hold afterwards, byte for byte, and the
// message the user sees when a file is not a profile or cannot be written.
// Profile 1 is the selected one throughout, so that an action on the wrong
// profile shows.

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ExportTargets.h"
#include "FileSizeLimit.h"
#include "ScriptedAnswerer.h"
#include "SimulatedMouseWindowFixture.h"
#include "profiles/IniFile.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileStore.h"
#include "ui/ScriptedFileDialogs.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

using testing::Commands;
using testing::FileSizeLimit;
using testing::ReadAll;
using testing::ScriptedAnswerer;
using testing::WriteAll;
namespace fs = std::filesystem;

constexpr int kSelected = 1;
constexpr std::size_t kImageAt = 16;   // in the file: after the header
constexpr std::size_t kStateAt = 528;  // the mode state, first in the record
constexpr std::size_t kStateSize = 36;
constexpr std::size_t kImageSize = 512;
constexpr std::size_t kWheelLinesAt = kStateAt + 37;
constexpr std::size_t kOnePageAt = kStateAt + 38;
const char* const kMissing = "message_text_8";
const char* const kDamaged = "message_text_9";
const char* const kImportNotWritten = "message_import_write_text";
const char* const kResetNotWritten = "message_reset_write_text";
const char* const kExportNotWritten = "message_export_write_text";
const char* const kRefusedTarget = "message_export_target_text";
const char* const kResetQuestion = "message_text_21";

QString Text(const char* key) {
  return Skin::instance().resolve(QLatin1String(key));
}

QString Answer(const fs::path& path) {
  return QString::fromStdString(path.string());
}

// The file as the program writes it: the same payload behind a fresh header.
std::string WithFreshHeader(const std::string& file) {
  ProfilePayload payload{};
  std::copy(file.begin() + kImageAt, file.end(), payload.begin());
  return EncodeProfileFile(payload);
}

class ProfileTransferTest : public testing::SimulatedMouseWindowFixture {
 protected:
  ProfileTransferTest() : SimulatedMouseWindowFixture("transfer") {}

  void SetUp() override {
    SimulatedMouseWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int i = 0; i < profilelist::kProfileCount; ++i)
      fs::copy_file(FactoryProfilePath(R931_FACTORY_DIR, i), Factory(i));
  }

  // The window with profile 1 selected, loaded and sent; the file dialogs
  // take `answers` in turn.
  void Open(std::vector<std::optional<QString>> answers) {
    dialogs = std::make_shared<ScriptedFileDialogs>(std::move(answers));
    options.fileDialogs = dialogs;
    window = &build();
    testing::ExpectTheMouse(window->link());
    ASSERT_EQ(window->session().runFirstRunSetup().outcome, FirstRunOutcome::Created);
    Connect();
    window->sync().profileSwitch(kSelected);
    ASSERT_TRUE(window->sync().holdsProfile());
    mouse.log().clear();
  }

  void Press(const char* button) { deliver(notify::kClick, QLatin1String(button)); }

  fs::path Factory(int index) const { return environment_.programFolder / FactoryName(index); }
  static std::string FactoryName(int index) {
    return "msdevicedefault" + std::to_string(index) + ".config";
  }
  fs::path ProfilePath(int index) const {
    return paths().ProfileFolder() / ("profile" + std::to_string(index) + ".config");
  }
  std::string Profile(int index) const { return ReadAll(ProfilePath(index)); }
  std::string Image() const {
    const auto& image = window->regions().currentProfileImage();
    return {image.begin(), image.end()};
  }

  // The payload bytes the mouse received with `command`, in order.
  std::string Sent(std::uint8_t command) {
    std::string bytes;
    for (const auto& report : mouse.log().snapshot()) {
      if (report.bytes[frame::kCommandByte] != command) continue;
      const auto begin = report.bytes.begin() + frame::kPayloadByte;
      bytes.append(begin, begin + report.bytes[frame::kLengthByte]);
    }
    return bytes;
  }

  // The mouse got `file` by a profile switch: its mode state by command 6,
  // its button table by command 9, nothing else.
  void ExpectSent(const std::string& file) {
    std::vector<std::uint8_t> expected{6};
    expected.insert(expected.end(), 10, 9);
    EXPECT_EQ(Commands(mouse), expected);
    EXPECT_EQ(Sent(6), file.substr(kStateAt, kStateSize));
    EXPECT_EQ(Sent(9), file.substr(kImageAt, kImageSize));
  }

  // A profile file of the factory's with some bytes of its own and a header
  // the program does not write (another version, bytes in the unused part).
  std::string ForeignProfile(std::uint8_t mark) const {
    std::string file = ReadAll(Factory(2));
    file[4] = 7;
    file[9] = static_cast<char>(0xC3);
    file[kImageAt + 3] = static_cast<char>(mark);
    file[kImageAt + 500] = static_cast<char>(mark + 1);
    file[kStateAt + 19] = 3;  // the active stage
    return file;
  }

  std::shared_ptr<ScriptedFileDialogs> dialogs;
};

TEST_F(ProfileTransferTest, ImportKeepsTheFileAsTheSelectedProfileAndSendsIt) {
  const fs::path first = home_.path() / "first.config";
  const fs::path second = home_.path() / "second.config";
  WriteAll(first, ForeignProfile(0x21));
  WriteAll(second, ForeignProfile(0x42));
  Open({Answer(first), Answer(second)});
  const std::string others[] = {Profile(0), Profile(2)};
  ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
  for (const auto& [button, file] :
       {std::pair{names::kDeviceImportButton, first}, std::pair{names::kImportButton, second}}) {
    SCOPED_TRACE(button);
    mouse.log().clear();
    Press(button);
    EXPECT_EQ(Profile(kSelected), WithFreshHeader(ReadAll(file)));
    ExpectSent(ReadAll(file));
    EXPECT_EQ(Image(), ReadAll(file).substr(kImageAt, kImageSize));
  }
  EXPECT_EQ(boxes.shown, 0);
  EXPECT_EQ(Profile(0), others[0]);
  EXPECT_EQ(Profile(2), others[1]);
  EXPECT_EQ(window->profiles().SelectedIndex(), kSelected);
  ASSERT_EQ(dialogs->calls().size(), 2u);
  for (const FileDialogCall& call : dialogs->calls()) {
    EXPECT_EQ(call.kind, FileDialogKind::Open);
    EXPECT_EQ(call.owner, window);
    EXPECT_EQ(call.patterns, QStringList{QStringLiteral("*.config")});
    EXPECT_EQ(call.suffix, QStringLiteral("config"));
  }
}

TEST_F(ProfileTransferTest, ExportWritesTheSelectedPayloadWithAFreshHeaderAndSendsNothing) {
  const fs::path target = home_.path() / "out" / "exported.config";
  const fs::path afterDelete = home_.path() / "out" / "none.config";
  fs::create_directories(target.parent_path());
  Open({Answer(target), std::nullopt, Answer(afterDelete)});
  WriteAll(ProfilePath(kSelected), ForeignProfile(0x33));
  const auto listing = testing::Listing(paths().ProfileFolder());
  const std::string selected = Profile(kSelected);
  const std::string image = Image();
  ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));

  Press(names::kDeviceExportButton);
  EXPECT_EQ(ReadAll(target), WithFreshHeader(selected));
  EXPECT_EQ(ReadAll(target).substr(0, 6), std::string("\xAA\x55\0\0\x02\0", 6));
  EXPECT_EQ(boxes.shown, 0);

  Press(names::kExportButton);  // cancelled: nothing at all
  EXPECT_EQ(testing::Listing(target.parent_path()), std::set<std::string>{"exported.config"});

  fs::remove(ProfilePath(kSelected));
  Press(names::kDeviceExportButton);
  EXPECT_EQ(boxes.texts, QStringList{Text(kMissing)});
  EXPECT_FALSE(fs::exists(afterDelete));

  EXPECT_TRUE(Commands(mouse).empty());
  EXPECT_EQ(Image(), image);
  auto remaining = listing;
  remaining.erase("profile1.config");
  EXPECT_EQ(testing::Listing(paths().ProfileFolder()), remaining);
  ASSERT_EQ(dialogs->calls().size(), 3u);
  EXPECT_EQ(dialogs->calls()[0].kind, FileDialogKind::Save);
  EXPECT_EQ(dialogs->calls()[0].owner, window);
  EXPECT_EQ(dialogs->calls()[0].patterns, QStringList{QStringLiteral("*.config")});
  EXPECT_EQ(dialogs->calls()[0].suffix, QStringLiteral("config"));
}

// The reset's own question is open when "btn_reset" is clicked again: the
// busy notice shows and only the one reset runs.
TEST_F(ProfileTransferTest, ConfirmedResetPutsTheFactoryProfileInTheFileAndTheMouse) {
  Open({});
  WriteAll(ProfilePath(kSelected), ForeignProfile(0x55));
  window->sync().profileSwitch(kSelected);
  mouse.log().clear();
  const std::string factory = ReadAll(Factory(kSelected));
  ASSERT_NE(Image(), factory.substr(kImageAt, kImageSize));

  bool again = true;
  ScriptedAnswerer boxes([&](WindowBase& box) {
    if (std::exchange(again, false)) Press(names::kResetButton);
    box.Close(1);
  });
  Press(names::kResetButton);
  EXPECT_EQ(boxes.texts, (QStringList{Text(kResetQuestion), Text("message_text_22")}));
  EXPECT_EQ(Profile(kSelected), WithFreshHeader(factory));
  ExpectSent(factory);
  EXPECT_EQ(Image(), factory.substr(kImageAt, kImageSize));
}

TEST_F(ProfileTransferTest, DeclinedResetChangesNothing) {
  Open({});
  const std::string selected = Profile(kSelected);
  ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(0));
  Press(names::kDeviceResetButton);
  EXPECT_EQ(boxes.texts, QStringList{Text(kResetQuestion)});
  EXPECT_EQ(Profile(kSelected), selected);
  EXPECT_TRUE(Commands(mouse).empty());
}

// A factory profile that scrolls a page at a time keeps that through the
// reset's save (a load alone leaves the wheel lines at the slider's
// position, which the save would store as lines).
TEST_F(ProfileTransferTest, ResetKeepsTheFactoryOnePageScroll) {
  std::string factory = ReadAll(Factory(kSelected));
  factory[kWheelLinesAt] = 7;
  factory[kOnePageAt] = 1;
  WriteAll(Factory(kSelected), factory);
  Open({});
  ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
  Press(names::kDeviceResetButton);
  EXPECT_EQ(Profile(kSelected), WithFreshHeader(factory));
  EXPECT_TRUE(find(names::kScrollCheck).isSelected());
}

// Files that are not whole profiles: a message, and nothing changes. The
// import takes only a regular file of exactly 592 bytes with the magic.
TEST_F(ProfileTransferTest, ImportOfWhatIsNotAProfileSaysSoAndChangesNothing) {
  const fs::path dir = home_.path() / "in";
  fs::create_directories(dir);
  const std::string good = ForeignProfile(0x11);
  struct Row {
    const char* name;
    std::function<fs::path()> make;
    const char* text;
  };
  const std::vector<Row> rows = {
      {"missing", [&] { return dir / "absent.config"; }, kMissing},
      {"folder",
       [&] {
         fs::create_directory(dir / "folder.config");
         return dir / "folder.config";
       },
       kMissing},
      {"pipe",
       [&] {
         ::mkfifo((dir / "pipe.config").c_str(), 0644);
         return dir / "pipe.config";
       },
       kMissing},
      {"device", [] { return fs::path("/dev/null"); }, kMissing},
      {"through a file",
       [&] {
         WriteAll(dir / "plain", good);
         return dir / "plain" / "x.config";
       },
       kMissing},
      {"empty",
       [&] {
         WriteAll(dir / "empty.config", "");
         return dir / "empty.config";
       },
       kDamaged},
      {"magic only",
       [&] {
         WriteAll(dir / "2.config", good.substr(0, 2));
         return dir / "2.config";
       },
       kDamaged},
      {"100 bytes",
       [&] {
         WriteAll(dir / "100.config", good.substr(0, 100));
         return dir / "100.config";
       },
       kDamaged},
      {"one byte short",
       [&] {
         WriteAll(dir / "591.config", good.substr(0, 591));
         return dir / "591.config";
       },
       kDamaged},
      {"one byte long",
       [&] {
         WriteAll(dir / "593.config", good + "x");
         return dir / "593.config";
       },
       kDamaged},
      {"big-endian magic",
       [&] {
         WriteAll(dir / "be.config", "\x55\xAA" + good.substr(2));
         return dir / "be.config";
       },
       kDamaged},
      // A regular file no one may read, root included: the kernel's
      // write-only settings refuse a reader whatever its rights. Only read.
      {"unreadable", [] { return fs::path("/proc/sys/vm/drop_caches"); }, kMissing},
  };
  std::vector<std::optional<QString>> answers;
  for (const Row& row : rows) answers.push_back(Answer(row.make()));
  Open(answers);
  const std::string selected = Profile(kSelected);
  const std::string image = Image();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
    Press(names::kDeviceImportButton);
    EXPECT_EQ(boxes.texts, QStringList{Text(row.text)});
    EXPECT_EQ(Profile(kSelected), selected);
    EXPECT_EQ(Image(), image);
    EXPECT_TRUE(Commands(mouse).empty());
  }
  EXPECT_EQ(dialogs->calls().size(), std::size(rows));
}

// A missing or damaged factory profile ends the reset after its question.
TEST_F(ProfileTransferTest, ResetWithoutAUsableFactoryProfileSaysSoAndChangesNothing) {
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* text;
  };
  const std::string factory = ReadAll(Factory(kSelected));
  const Row rows[] = {
      {"missing", [](const fs::path& p) { fs::remove(p); }, kMissing},
      {"folder",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       kMissing},
      {"wrong magic", [&](const fs::path& p) { WriteAll(p, "\0\0" + factory.substr(2)); },
       kDamaged},
      {"100 bytes", [&](const fs::path& p) { WriteAll(p, factory.substr(0, 100)); }, kDamaged},
  };
  Open({});
  const std::string selected = Profile(kSelected);
  const std::string image = Image();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove_all(Factory(kSelected));
    WriteAll(Factory(kSelected), factory);
    row.spoil(Factory(kSelected));
    ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
    Press(names::kDeviceResetButton);
    EXPECT_EQ(boxes.texts, (QStringList{Text(kResetQuestion), Text(row.text)}));
    EXPECT_EQ(Profile(kSelected), selected);
    EXPECT_EQ(Image(), image);
    EXPECT_TRUE(Commands(mouse).empty());
  }
}

// A selected profile whose stored name would leave the profile folder: no
// action touches a file or sends anything.
TEST_F(ProfileTransferTest, RefusedProfileNameStopsEveryAction) {
  const fs::path source = home_.path() / "source.config";
  WriteAll(source, ForeignProfile(0x66));
  const fs::path target = home_.path() / "target.config";
  const char* const refused[] = {"../escape", "sub/profile1", ".."};
  std::vector<std::optional<QString>> answers;
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    answers.push_back(Answer(source));
    answers.push_back(Answer(target));
  }
  Open(answers);
  fs::create_directories(paths().ProfileFolder() / "sub");
  const auto folder = testing::Listing(paths().ProfileFolder());
  const auto above = testing::Listing(paths().ProfileFolder().parent_path());
  const std::string image = Image();
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteIniString(paths().ProfileList(), profilelist::kNameSection, "1", name).ok());
    const std::string list = ReadAll(paths().ProfileList());
    ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
    Press(names::kDeviceImportButton);
    Press(names::kDeviceExportButton);
    Press(names::kDeviceResetButton);
    EXPECT_EQ(boxes.texts,
              (QStringList{Text(kMissing), Text(kMissing), Text(kResetQuestion), Text(kMissing)}));
    EXPECT_EQ(testing::Listing(paths().ProfileFolder()), folder);
    EXPECT_TRUE(fs::is_empty(paths().ProfileFolder() / "sub"));
    EXPECT_EQ(testing::Listing(paths().ProfileFolder().parent_path()), above);
    EXPECT_EQ(ReadAll(paths().ProfileList()), list);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(Image(), image);
    EXPECT_TRUE(Commands(mouse).empty());
  }
}

// Every place a user can choose, through the export button: the message
// for a refused place and for a failed write, and the place as it was.
TEST_F(ProfileTransferTest, ExportToEveryKindOfPlaceWritesOrSaysWhyNot) {
  const std::vector<testing::ExportTarget> rows = testing::ExportTargets();
  std::vector<std::optional<QString>> answers;
  for (const testing::ExportTarget& row : rows) {
    const fs::path folder = home_.path() / "targets" / row.name;
    fs::create_directories(folder);
    answers.push_back(Answer(row.make(folder)));
  }
  Open(answers);
  const std::string exported = WithFreshHeader(Profile(kSelected));
  const std::map<testing::ExportEnd, QStringList> texts = {
      {testing::ExportEnd::Written, {}},
      {testing::ExportEnd::Refused, {Text(kRefusedTarget)}},
      {testing::ExportEnd::WriteFailed, {Text(kExportNotWritten)}}};
  for (const testing::ExportTarget& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path folder = home_.path() / "targets" / row.name;
    const auto before = testing::Snapshot(folder);
    ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
    Press(names::kDeviceExportButton);
    EXPECT_EQ(boxes.texts, texts.at(row.end));
    EXPECT_EQ(testing::Snapshot(folder), testing::ExpectedAfter(row, before, exported));
  }
  EXPECT_EQ(dialogs->calls().size(), rows.size());
  EXPECT_TRUE(Commands(mouse).empty());
}

// A profile file that cannot be written: the message, then the switch as
// always, which puts the file as it still is back in the program and the
// mouse.
TEST_F(ProfileTransferTest, FailedWriteSaysSoAndTheSwitchSendsTheOldProfile) {
  const fs::path source = home_.path() / "source.config";
  WriteAll(source, ForeignProfile(0x77));
  Open({Answer(source)});
  const std::string selected = Profile(kSelected);
  const std::pair<const char*, QStringList> rows[] = {
      {names::kDeviceImportButton, {Text(kImportNotWritten)}},
      {names::kDeviceResetButton, {Text(kResetQuestion), Text(kResetNotWritten)}},
  };
  for (const auto& [button, texts] : rows) {
    SCOPED_TRACE(button);
    mouse.log().clear();
    ScriptedAnswerer boxes(ScriptedAnswerer::CloseWith(1));
    {
      FileSizeLimit limit(100);
      Press(button);
    }
    EXPECT_EQ(boxes.texts, texts);
    EXPECT_EQ(Profile(kSelected), selected);
    ExpectSent(selected);
    EXPECT_EQ(Image(), selected.substr(kImageAt, kImageSize));
  }
}

}  // namespace
}  // namespace r931
