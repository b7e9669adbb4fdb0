// The profile library dialog on the built skin over a library held in a
// table: driven through its own controls as a user would (choosing rows,
// typing names, clicking), checked on what it asked of the library, the
// rows it shows, the states of its buttons and the boxes it raised.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "ScriptedAnswerer.h"
#include "app/ControlNames.h"
#include "app/dialogs/ProfileLibraryDialog.h"
#include "ui/ScriptedFileDialogs.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;

// Folds case byte by byte, casting through unsigned char so std::tolower never gets a negative
// value. Refusal compares names with it, so "arena" clashes with "Arena".
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The library as a table: each call is logged as one line, and names are
// refused as the files refuse them.
class TableLibrary final : public LibraryAccess {
 public:
  // Builds five rows with indexes 0 to 4. Row 1 starts selected. Row 3, "Arena", is the only row
  // with applications and its own stages; the rest keep Add's stages.
  TableLibrary() {
    for (const char* name : {"0", "1", "2", "Arena", "Racing"}) Add(name);
    rows[1].selected = true;
    rows[3].applications = {"quake", "xonotic"};
    rows[3].stageDpi = {400, 800, 1600, 3200, 6400};
  }

  // Returns a copy of the rows on each call, so every refresh of the dialog sees the table as the
  // calls so far left it.
  std::vector<LibraryProfile> profiles() const override { return rows; }
  // Logs before checking the name, so a refused create still appears in the log; the refusal cases
  // expect exactly one logged call. The kind indexes `kinds`, so a factory source with index 1
  // logs "create Fresh from factory 1".
  LibraryAnswer create(const std::string& name, ProfileSource from) override {
    static const char* const kinds[] = {"current", "profile", "factory"};
    log.push_back("create " + name + " from " + kinds[static_cast<int>(from.kind)] + " " +
                  std::to_string(from.index));
    // Passing -1 as the row being renamed means no row is skipped in the name check. Refusal's
    // empty answer passes this test, and the same empty answer reports success below.
    if (LibraryAnswer refused = Refusal(name, -1); !refused.done) return refused;
    Add(name);
    return {};
  }
  // Passes its own index to Refusal, so a row may take its own name in another case: row 4
  // "Racing" becomes "RACING", but "ARENA" clashes with row 3.
  LibraryAnswer rename(int index, const std::string& name) override {
    log.push_back("rename " + std::to_string(index) + " " + name);
    if (LibraryAnswer refused = Refusal(name, index); !refused.done) return refused;
    rows[static_cast<std::size_t>(index)].name = name;
    return {};
  }
  // Gives the chosen row's applications. In the delete test, row 3's non-empty list leads to a
  // question and row 4's empty list does not.
  std::vector<std::string> rulesChoosing(int index) const override {
    return rows[static_cast<std::size_t>(index)].applications;
  }
  // After erasing, renumbers every row so its index equals its position again. Removing 3 leaves
  // "Racing" at index 3.
  LibraryAnswer remove(int index) override {
    log.push_back("remove " + std::to_string(index));
    rows.erase(rows.begin() + index);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].index = static_cast<int>(i);
    return {};
  }
  // Refuses names by the same rules as create, after logging the call.
  LibraryAnswer importAsNew(const std::filesystem::path& source, const std::string& name) override {
    log.push_back("import " + source.string() + " as " + name);
    if (LibraryAnswer refused = Refusal(name, -1); !refused.done) return refused;
    Add(name);
    return {};
  }
  // Only logs: it never refuses and never changes the rows.
  LibraryAnswer exportTo(int index, const std::filesystem::path& target) override {
    log.push_back("export " + std::to_string(index) + " to " + target.string());
    return {};
  }
  // Logs even when refusing. When allowed, it moves the mark so the row with `index` is the only
  // selected one.
  LibraryAnswer use(int index) override {
    log.push_back("use " + std::to_string(index));
    if (refuseUse) return {false, "ui_library_refused_unsaved", "unsaved changes"};
    for (LibraryProfile& row : rows) row.selected = row.index == index;
    return {};
  }

  // These members are public so tests can set the selection directly and read the log after the
  // dialog closes.
  std::vector<LibraryProfile> rows;
  std::vector<std::string> log;
  bool refuseUse = false;

 private:
  // The new row's index is the row count before the push, so index and position stay equal.
  void Add(const std::string& name) {
    LibraryProfile row;
    row.index = static_cast<int>(rows.size());
    row.name = name;
    row.stageDpi = {800, 1600, 2400, 3200, 4800};
    rows.push_back(row);
  }
  // Checks run in this order: empty, then digits only, then in use. The empty check must come
  // first because std::all_of on an empty range is true, so "" would otherwise be reported as
  // digits. `renaming` is the index to skip, or -1 for none.
  LibraryAnswer Refusal(const std::string& name, int renaming) const {
    if (name.empty()) return {false, "ui_library_name_empty", {}};
    if (std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
      return {false, "ui_library_name_digits", {}};
    for (const LibraryProfile& row : rows)
      if (row.index != renaming && Lower(row.name) == Lower(name))
        return {false, "ui_library_name_in_use", {}};
    return {};
  }
};

// Resolves a skin key to the loaded language's text, so expectations match what the dialog shows.
QString Text(const char* key) {
  return Skin::instance().resolve(QLatin1String(key));
}

class ProfileLibraryDialogTest : public ::testing::Test {
 protected:
  // Loads the built skin with the English language file before each test, so Text and the dialog
  // resolve keys the same way.
  void SetUp() override {
    testing::LoadSkin(QStringLiteral(R931_BUILT_SKIN_DIR), QStringLiteral("lan_en.xml"));
  }
  // Delivers pending deferred deletes, so widgets scheduled for deletion are gone before the next
  // test starts.
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Opens the dialog and runs `act` in it; every message box it raises is
  // answered with `boxAnswer` and its text kept in `boxes`.
  void Open(const std::function<void(WindowBase&)>& act, int boxAnswer = 0) {
    // Every shown window whose title is not the dialog's is treated as a box and closed with
    // `boxAnswer`. The dialog itself runs `act` and is then cancelled, which is why Run is
    // expected to return false.
    ScriptedAnswerer answer([&](WindowBase& window) {
      if (window.windowTitle() != QLatin1String(ProfileLibraryDialog::kTitle)) {
        window.Close(boxAnswer);
        return;
      }
      act(window);
      Click(window, names::kDialogCancelButton);
    });
    ProfileLibraryDialog dialog(library, files);
    EXPECT_FALSE(dialog.Run(&owner));
    // Drops the first text, which belongs to the dialog itself, so `boxes` holds only the boxes it
    // raised.
    boxes = answer.texts.mid(1);
  }

  // Names the control in the failure message; an ASSERT failure here returns from this helper
  // only.
  static void Click(WindowBase& dialog, const char* name) {
    QWidget* widget = dialog.find(QLatin1String(name)).widget();
    ASSERT_NE(widget, nullptr) << name;
    QTest::mouseClick(widget, Qt::LeftButton);
  }
  // Clears the field before typing, so each call's text replaces whatever was there.
  static void Type(WindowBase& dialog, const QString& text) {
    auto* edit = dialog.find(QLatin1String(names::kLibraryNameEdit)).as<QLineEdit>();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  // Fire::Yes makes the dialog react as to a user's choice, updating its buttons and tooltips.
  static void Choose(WindowBase& dialog, int row) {
    dialog.find(QLatin1String(names::kLibraryList)).selectRow(row, false, Fire::Yes);
  }
  // The rows as shown: "name|stages|applications" each.
  static QStringList Rows(WindowBase& dialog) {
    // Joins each row's three labels with "|", giving for example "Arena|400 · 800 · 1600 · 3200 ·
    // 6400|quake, xonotic".
    QStringList rows;
    const Control list = dialog.find(QLatin1String(names::kLibraryList));
    for (int i = 0; i < list.count(); ++i)
      rows << list.row(i).label(0).text() + "|" + list.row(i).label(1).text() + "|" +
                  list.row(i).label(2).text();
    return rows;
  }
  static int ChosenRow(WindowBase& dialog) {
    return dialog.find(QLatin1String(names::kLibraryList)).currentIndex();
  }
  static QString Status(WindowBase& dialog) {
    return dialog.find(QLatin1String(names::kLibraryStatus)).text();
  }

  QWidget owner;
  TableLibrary library;
  ScriptedFileDialogs files;
  QStringList boxes;
};

// The row in use is prefixed "● ", stages are joined by " · ", and a row with no rules shows the
// ui_library_no_rules text. Showing the dialog alone asks the library for no change.
TEST_F(ProfileLibraryDialogTest,
       ShowsEachProfileWithItsStagesAndApplicationsAndChoosesTheOneInUse) {
  Open([&](WindowBase& dialog) {
    const QString dash = Text("ui_library_no_rules");
    EXPECT_EQ(Rows(dialog), (QStringList{
                                "0|800 · 1600 · 2400 · 3200 · 4800|" + dash,
                                "● 1|800 · 1600 · 2400 · 3200 · 4800|" + dash,
                                "2|800 · 1600 · 2400 · 3200 · 4800|" + dash,
                                "Arena|400 · 800 · 1600 · 3200 · 6400|quake, xonotic",
                                "Racing|800 · 1600 · 2400 · 3200 · 4800|" + dash,
                            }));
    EXPECT_EQ(ChosenRow(dialog), 1);
  });
  EXPECT_TRUE(library.log.empty());
}

// What the buttons offer for the chosen row, and why not where they do not.
TEST_F(ProfileLibraryDialogTest, ButtonsOfferOnlyWhatTheChosenProfileAllows) {
  // Moves the mark to row 4, so the in-use row is one whose name can change; this keeps "in use"
  // apart from the fixed rows.
  library.rows[1].selected = false;
  library.rows[4].selected = true;
  struct Case {
    int row;
    bool rename, remove, use;
    const char* renameTip;
    const char* deleteTip;
  };
  // Rows 0 and 2 (named by digits) get neither rename nor delete, with the "fixed" tip. Row 3
  // allows everything. Row 4, in use, can be renamed but not deleted or used. Duplicate is enabled
  // in all four cases.
  const Case cases[] = {
      {0, false, false, true, "ui_library_tip_fixed", "ui_library_tip_fixed"},
      {2, false, false, true, "ui_library_tip_fixed", "ui_library_tip_fixed"},
      {3, true, true, true, "ui_tip_library_rename", "ui_tip_library_delete"},
      {4, true, false, false, "ui_tip_library_rename", "ui_library_tip_in_use"},
  };
  Open([&](WindowBase& dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.row);
      Choose(dialog, c.row);
      const Control rename = dialog.find(QLatin1String(names::kLibraryRenameButton));
      const Control remove = dialog.find(QLatin1String(names::kLibraryDeleteButton));
      EXPECT_EQ(rename.isEnabled(), c.rename);
      EXPECT_EQ(remove.isEnabled(), c.remove);
      EXPECT_EQ(dialog.find(QLatin1String(names::kLibraryUseButton)).isEnabled(), c.use);
      EXPECT_TRUE(dialog.find(QLatin1String(names::kLibraryDuplicateButton)).isEnabled());
      EXPECT_EQ(rename.toolTip(), Text(c.renameTip));
      EXPECT_EQ(remove.toolTip(), Text(c.deleteTip));
    }
  });
}

// Each change through its button: what the library was asked, the row
// chosen after it and the status line; a refusal shows its text in a box
// and changes neither the rows nor the choice.
TEST_F(ProfileLibraryDialogTest, ChangesAskTheLibraryAndRefusalsAreShownInABox) {
  struct Case {
    const char* name;
    int row;  // chosen first
    const char* typed;
    int source;  // the source combo's entry
    const char* button;
    const char* call;
    const char* chosenName;  // the row chosen after; null: refused
    const char* refusalKey;
  };
  // Source entry 0 is the profile in use, 1 is the chosen profile, and entry 3 asks for factory 1.
  // Duplicate ignores the combo and copies the chosen row; with nothing typed, it picks its own
  // name. Refused cases still log their single call.
  const Case cases[] = {
      {"new from the profile in use", 3, "Quake", 0, names::kLibraryNewButton,
       "create Quake from current 0", "Quake", nullptr},
      {"new from the chosen profile", 3, "Arena two", 1, names::kLibraryNewButton,
       "create Arena two from profile 3", "Arena two", nullptr},
      {"new from factory profile 2", 0, "Fresh", 3, names::kLibraryNewButton,
       "create Fresh from factory 1", "Fresh", nullptr},
      {"duplicate under the typed name", 4, "Rally", 0, names::kLibraryDuplicateButton,
       "create Rally from profile 4", "Rally", nullptr},
      {"duplicate under a name of its own", 3, "", 0, names::kLibraryDuplicateButton,
       "create Arena copy from profile 3", "Arena copy", nullptr},
      {"rename", 4, "Drift", 0, names::kLibraryRenameButton, "rename 4 Drift", "Drift", nullptr},
      {"rename to its own name in another case", 4, "RACING", 0, names::kLibraryRenameButton,
       "rename 4 RACING", "RACING", nullptr},
      {"new without a name", 3, "", 0, names::kLibraryNewButton, "create  from current 0", nullptr,
       "ui_library_name_empty"},
      {"new of digits alone", 3, "42", 0, names::kLibraryNewButton, "create 42 from current 0",
       nullptr, "ui_library_name_digits"},
      {"new with a name in use", 3, "arena", 0, names::kLibraryNewButton,
       "create arena from current 0", nullptr, "ui_library_name_in_use"},
      {"rename to another's name", 4, "ARENA", 0, names::kLibraryRenameButton, "rename 4 ARENA",
       nullptr, "ui_library_name_in_use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table for each case, so one case's new or renamed rows cannot reach the next.
    library = TableLibrary();
    QStringList before;
    Open([&](WindowBase& dialog) {
      Choose(dialog, c.row);
      before = Rows(dialog);
      Type(dialog, QString::fromUtf8(c.typed));
      // The combo is set after typing and fires, so the dialog sees the chosen source before the
      // click.
      dialog.find(QLatin1String(names::kLibrarySourceCombo)).selectIndex(c.source, Fire::Yes);
      Click(dialog, c.button);
      // On success, the newly chosen row has the expected name both in the table and in the list,
      // the status line says something, and the name field is cleared.
      if (c.chosenName) {
        const int row = ChosenRow(dialog);
        ASSERT_GE(row, 0);
        EXPECT_EQ(library.rows[static_cast<std::size_t>(row)].name, c.chosenName);
        EXPECT_EQ(Rows(dialog)[row].section('|', 0, 0), QString::fromUtf8(c.chosenName));
        EXPECT_FALSE(Status(dialog).isEmpty());
        // The typed name was used: the field is empty for the next one.
        EXPECT_EQ(dialog.find(QLatin1String(names::kLibraryNameEdit)).text(), QString());
      } else {
        // A refused name stays, to be mended.
        EXPECT_EQ(dialog.find(QLatin1String(names::kLibraryNameEdit)).text(),
                  QString::fromUtf8(c.typed));
        EXPECT_EQ(Rows(dialog), before);
        EXPECT_EQ(ChosenRow(dialog), c.row);
        EXPECT_EQ(Status(dialog), QString());
      }
    });
    // Each case makes exactly one call on the library, whether refused or not.
    EXPECT_EQ(library.log, std::vector<std::string>{c.call});
    // A box appears only for a refusal, and it shows the refusal key's text.
    EXPECT_EQ(boxes, c.refusalKey ? QStringList{Text(c.refusalKey)} : QStringList{});
  }
}

// Row 3 is chosen before each click because a duplicate moves the choice to the new row. With
// nothing typed, each copy skips names already taken: "Arena copy", then "Arena copy 2", then
// "Arena copy 3".
TEST_F(ProfileLibraryDialogTest, DuplicatesTakeTheNextFreeName) {
  Open([&](WindowBase& dialog) {
    for (int i = 0; i < 3; ++i) {
      Choose(dialog, 3);
      Click(dialog, names::kLibraryDuplicateButton);
    }
  });
  EXPECT_EQ(library.log, (std::vector<std::string>{"create Arena copy from profile 3",
                                                   "create Arena copy 2 from profile 3",
                                                   "create Arena copy 3 from profile 3"}));
}

// A profile that rules choose is deleted only when the user agrees to the
// question that names them; one that none choose goes without a question.
TEST_F(ProfileLibraryDialogTest, DeleteAsksFirstWhenRulesChooseTheProfile) {
  struct Case {
    int row;
    int answer;
    bool asked;
    std::vector<std::string> log;
    int rowsAfter;
  };
  // Row 3 has rules: answer 0 declines, so nothing is removed and 5 rows remain; answer 1 agrees
  // and removes it. Row 4 has no rules and is removed without a box.
  const Case cases[] = {
      {3, 0, true, {}, 5},
      {3, 1, true, {"remove 3"}, 4},
      {4, 0, false, {"remove 4"}, 4},
  };
  for (const Case& c : cases) {
    // Combines row and answer into one trace label: 30, 31 and 40 tell the cases apart.
    SCOPED_TRACE(c.row * 10 + c.answer);
    library = TableLibrary();
    int rowsAfter = -1;
    Open(
        [&](WindowBase& dialog) {
          Choose(dialog, c.row);
          Click(dialog, names::kLibraryDeleteButton);
          rowsAfter = static_cast<int>(Rows(dialog).size());
        },
        c.answer);
    EXPECT_EQ(library.log, c.log);
    EXPECT_EQ(rowsAfter, c.rowsAfter);
    // The question fills the skin text's placeholder with the applications joined by ", ".
    EXPECT_EQ(boxes, c.asked ? QStringList{Text("ui_library_delete_rules").arg("quake, xonotic")}
                             : QStringList{});
  }
}

// The four scripted answers serve two imports and two exports in turn. The nullopt answers cancel,
// so they reach no library call but still count among the four file-dialog calls.
TEST_F(ProfileLibraryDialogTest, ImportAndExportGoThroughTheFileDialogs) {
  files = ScriptedFileDialogs({QStringLiteral("/tmp/in.config"), std::nullopt,
                               QStringLiteral("/tmp/out.config"), std::nullopt});
  Open([&](WindowBase& dialog) {
    Type(dialog, QStringLiteral("Imported"));
    Click(dialog, names::kLibraryImportButton);
    // The import adds a sixth row and chooses it, at index 5.
    EXPECT_EQ(Rows(dialog).size(), 6);
    EXPECT_EQ(ChosenRow(dialog), 5);
    Click(dialog, names::kLibraryImportButton);  // cancelled
    Choose(dialog, 3);
    Click(dialog, names::kLibraryExportButton);
    Click(dialog, names::kLibraryExportButton);  // cancelled
  });
  EXPECT_EQ(library.log, (std::vector<std::string>{"import /tmp/in.config as Imported",
                                                   "export 3 to /tmp/out.config"}));
  ASSERT_EQ(files.calls().size(), 4u);
  EXPECT_EQ(files.calls()[0].kind, FileDialogKind::Open);
  EXPECT_EQ(files.calls()[2].kind, FileDialogKind::Save);
  EXPECT_EQ(files.calls()[2].patterns, QStringList{"*.config"});
}

// When allowed, "Use" marks row 4, unmarks row 1 and disables the button, since the chosen row is
// now in use. When refused, the marks stay as they were and the button stays enabled. Both runs
// log "use 4".
TEST_F(ProfileLibraryDialogTest, UseSwitchesAndMarksTheProfileOrShowsTheRefusal) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused);
    library = TableLibrary();
    library.refuseUse = refused;
    Open([&](WindowBase& dialog) {
      Choose(dialog, 4);
      Click(dialog, names::kLibraryUseButton);
      EXPECT_EQ(Rows(dialog)[4].startsWith(QStringLiteral("● Racing")), !refused);
      EXPECT_EQ(Rows(dialog)[1].startsWith(QStringLiteral("● 1")), refused);
      EXPECT_EQ(dialog.find(QLatin1String(names::kLibraryUseButton)).isEnabled(), refused);
    });
    EXPECT_EQ(library.log, std::vector<std::string>{"use 4"});
    EXPECT_EQ(boxes, refused ? QStringList{Text("ui_library_refused_unsaved")} : QStringList{});
  }
}

}  // namespace
}  // namespace r931
