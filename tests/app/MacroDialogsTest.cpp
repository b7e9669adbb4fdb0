// The four macro dialogs on the built skin: each run modally, answered by
// clicks and typing as a user would, and read afterwards as their callers do.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QtTestSupport.h"
#include "RecordingKeyboardOwner.h"
#include "ScriptedAnswerer.h"
#include "app/dialogs/CKbkey.h"
#include "app/dialogs/Cdelay.h"
#include "app/dialogs/Cmacro.h"
#include "app/dialogs/Cname.h"
#include "app/dialogs/PromptDialog.h"
#include "platform/keyboard/FakeKeyboardGrab.h"
#include "settings/ButtonCatalogues.h"
#include "ui/Skin.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;

// Each test runs against the built skin with the English language file. TearDown runs pending
// deferred deletes, so windows from one test are gone before the next test begins.
class MacroDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::LoadSkin(QStringLiteral(R931_BUILT_SKIN_DIR), QStringLiteral("lan_en.xml"));
  }
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // Passed to every Run and compared with the owner the dialog reports.
  QWidget owner_;  // plays the main window
  // A fake grab that every key dialog in these tests uses. Tests check that it is inactive once a
  // dialog has ended.
  FakeKeyboardGrab grab_;
};

// A missing widget records a non-fatal failure and yields null, so the callers can return early
// instead of crashing.
QWidget* Widget(WindowBase& dialog, const QString& name) {
  QWidget* widget = dialog.find(name).widget();
  EXPECT_NE(widget, nullptr) << name.toStdString();
  return widget;
}

// Options take clicks only on their mark and text, at their left.
void Click(WindowBase& dialog, const QString& name) {
  // Radio buttons are clicked six pixels in from the left at half their height. Every other widget
  // is clicked at its centre.
  QWidget* widget = Widget(dialog, name);
  if (!widget) return;
  const QPoint at = qobject_cast<QRadioButton*>(widget) ? QPoint(6, widget->height() / 2)
                                                        : widget->rect().center();
  QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

// Replaces the edit's text by typing, as a user does.
void Type(WindowBase& dialog, const QString& name, const QString& text) {
  // Inside this void helper the ASSERT returns only from Type, not from the calling test.
  auto* edit = qobject_cast<QLineEdit*>(Widget(dialog, name));
  ASSERT_NE(edit, nullptr) << name.toStdString();
  // Clearing first makes the typed text replace the opening text instead of being appended to it.
  edit->clear();
  QTest::keyClicks(edit, text);
}

// Reads the text through the Control lookup, the same way the dialog's callers read it.
QString Text(WindowBase& dialog, const char* name) {
  return dialog.find(QLatin1String(name)).text();
}

TEST_F(MacroDialogsTest, DelayAnswersTheNumberTyped) {
  struct Row {
    const char* name;
    std::optional<QString> typed;  // none: left as it opens
    int expected;
  };
  // The dialog opens showing 10. The rows show that the value is the leading integer of the text:
  // " 42ms" gives 42, "-5" gives -5, and "abc" or an empty edit gives 0. 70000 comes back uncut.
  const Row rows[] = {
      {"unchanged", std::nullopt, 10},
      {"a number", QStringLiteral("250"), 250},
      {"no digits", QStringLiteral("abc"), 0},
      {"digits up to a letter", QStringLiteral(" 42ms"), 42},
      {"past 16 bits, kept for the caller to cut", QStringLiteral("70000"), 70000},
      {"negative", QStringLiteral("-5"), -5},
      {"empty", QString(), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The answerer gets the dialog once it is shown, and answer.shown counts the windows it
    // answered.
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      EXPECT_EQ(Text(dialog, "x_edit"), QStringLiteral("10"));
      if (row.typed) Type(dialog, QStringLiteral("x_edit"), *row.typed);
      Click(dialog, QStringLiteral("confirm_btn"));
    });
    // A new dialog is made on each row, so every row opens with the layout's 10.
    Cdelay dialog;
    EXPECT_TRUE(dialog.Run(&owner_));
    EXPECT_TRUE(dialog.confirmed());
    EXPECT_EQ(dialog.value(), row.expected);
    EXPECT_EQ(answer.shown, 1);
  }
}

TEST_F(MacroDialogsTest, NameAnswersTheTextTyped) {
  // An empty name still ends confirmed and comes back empty.
  for (const QString& typed : {QStringLiteral("Jump shot"), QString()}) {
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      EXPECT_EQ(Text(dialog, "x_edit"), QString());  // the layout's text, not a current name
      Type(dialog, QStringLiteral("x_edit"), typed);
      Click(dialog, QStringLiteral("confirm_btn"));
    });
    Cname dialog;
    EXPECT_TRUE(dialog.Run(&owner_));
    EXPECT_EQ(dialog.text(), typed);
  }
}

// Only the two buttons answer a prompt: Enter and Escape in its edit neither
// end it nor change what was typed, and the confirm after them takes it.
TEST_F(MacroDialogsTest, PromptsTakeNeitherEnterNorEscapeAsAnAnswer) {
  struct Prompt {
    const char* name;
    std::function<std::unique_ptr<PromptDialog>()> make;
  };
  // Factories make a fresh prompt for each key, so no key's effect carries over to the next case.
  const Prompt prompts[] = {
      {"delay", [] { return std::make_unique<Cdelay>(); }},
      {"name", [] { return std::make_unique<Cname>(); }},
  };
  struct Key {
    const char* name;
    Qt::Key key;
  };
  const Key keys[] = {
      {"Return", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
  for (const Prompt& prompt : prompts) {
    for (const Key& key : keys) {
      SCOPED_TRACE(std::string(prompt.name) + ", " + key.name);
      bool openAfterKey = false;
      QString textAfterKey;
      ScriptedAnswerer answer([&](WindowBase& dialog) {
        Type(dialog, QStringLiteral("x_edit"), QStringLiteral("37"));
        // The key goes to the edit after typing. processEvents lets any closing the key might
        // cause happen before the window is checked.
        QTest::keyClick(Widget(dialog, QStringLiteral("x_edit")), key.key);
        QCoreApplication::processEvents();
        // Counts as still open only if the dialog is both visible and modal.
        openAfterKey = dialog.isVisible() && dialog.IsModal();
        textAfterKey = Text(dialog, "x_edit");
        Click(dialog, QStringLiteral("confirm_btn"));
      });
      std::unique_ptr<PromptDialog> dialog = prompt.make();
      EXPECT_TRUE(dialog->Run(&owner_));
      EXPECT_TRUE(openAfterKey);
      EXPECT_EQ(textAfterKey, QStringLiteral("37"));
      EXPECT_EQ(dialog->text(), QStringLiteral("37"));
      EXPECT_EQ(answer.shown, 1);
    }
  }
}

// ---- every dialog alike ----------------------------------------------------

struct DialogKind {
  // The expected window title. The factory receives the fixture's grab, and only CKbkey uses it.
  // cancel names the dialog's own cancel button, and edit is null when there is nothing to type
  // into.
  const char* title;
  std::function<std::unique_ptr<MacroDialog>(KeyboardGrab&)> make;
  const char* cancel;
  const char* edit;  // something to type into before the dialog ends
};

const DialogKind kDialogs[] = {
    {"DelayWnd", [](KeyboardGrab&) { return std::make_unique<Cdelay>(); }, "cancel_btn", "x_edit"},
    {"nameWnd", [](KeyboardGrab&) { return std::make_unique<Cname>(); }, "cancel_btn", "x_edit"},
    {"MarcoSetWnd",
     [](KeyboardGrab&) {
       // Two names, so the list opens with a row selected.
       return std::make_unique<Cmacro>(std::vector<std::string>{"m1", "m2"});
     },
     "macro_btn_cancel", "cir_num_edit"},
    {"KbSetWnd", [](KeyboardGrab& grab) { return std::make_unique<CKbkey>(grab); }, "kb_set_cancel",
     nullptr},
};

// The title is checked both as the answerer saw it while open and as the dialog reports it
// afterwards, along with being top-level, having owner_ as owner and being window-modal.
TEST_F(MacroDialogsTest, EachIsAModalWindowOfItsOwnerWithItsTitle) {
  for (const DialogKind& kind : kDialogs) {
    SCOPED_TRACE(kind.title);
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* ownerSeen = nullptr;
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      modality = dialog.windowModality();
      ownerSeen = dialog.owner();
      Click(dialog, QLatin1String(kind.cancel));
    });
    std::unique_ptr<MacroDialog> dialog = kind.make(grab_);
    // The result of Run is ignored here. Only what was seen while the dialog was open is checked.
    dialog->Run(&owner_);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.title, QLatin1String(kind.title));
    EXPECT_EQ(dialog->title(), QLatin1String(kind.title));
    EXPECT_TRUE(answer.topLevel);
    EXPECT_EQ(ownerSeen, &owner_);
    EXPECT_EQ(modality, Qt::WindowModal);
  }
}

TEST_F(MacroDialogsTest, EveryEndingButConfirmIsNotConfirmed) {
  enum class Ending { CancelButton, WindowManager, OwnerClosingModalWindows };
  struct Way {
    const char* name;
    Ending ending;
  };
  const Way ways[] = {{"cancel button", Ending::CancelButton},
                      {"window manager", Ending::WindowManager},
                      {"owner closing", Ending::OwnerClosingModalWindows}};
  for (const DialogKind& kind : kDialogs) {
    for (const Way& way : ways) {
      SCOPED_TRACE(std::string(kind.title) + ", " + way.name);
      ScriptedAnswerer answer([&](WindowBase& dialog) {
        // Typing first shows that input alone never turns a non-confirm ending into a confirmed
        // one.
        if (kind.edit) Type(dialog, QLatin1String(kind.edit), QStringLiteral("7"));
        if (way.ending == Ending::CancelButton) {
          Click(dialog, QLatin1String(kind.cancel));
        } else if (way.ending == Ending::WindowManager) {
          // close() ends the dialog the way a window-manager close would.
          dialog.close();
        } else {
          // What the main window does to modal windows as it closes.
          for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<WindowBase*>(widget);
            // Close(0) is sent to every modal top-level WindowBase, including the dialog under
            // test.
            if (window && window->IsModal()) window->Close(0);
          }
        }
      });
      std::unique_ptr<MacroDialog> dialog = kind.make(grab_);
      EXPECT_FALSE(dialog->Run(&owner_));
      EXPECT_FALSE(dialog->confirmed());
      EXPECT_EQ(answer.shown, 1);
      // The grab must be inactive after every ending. For CKbkey this means the dialog released
      // it.
      EXPECT_FALSE(grab_.active());
    }
  }
}

// ---- Cmacro ------------------------------------------------------------------

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  // Names are numbered from 1, so the last of N is "macro_N".
  for (int i = 0; i < count; ++i) names.push_back("macro_" + std::to_string(i + 1));
  return names;
}

// Reads each row's user data, not its shown text.
QStringList RowTexts(WindowBase& dialog) {
  const Control list = dialog.find(QStringLiteral("MacroName_list"));
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) texts << list.row(i).userData();
  return texts;
}

TEST_F(MacroDialogsTest, MacroListsTheNamesInOrderAndSelectsTheLast) {
  struct Row {
    const char* name;
    int given;
    int listed;
  };
  for (const Row& row : {Row{"three", 3, 3}, Row{"past the limit", 60, 50}}) {
    SCOPED_TRACE(row.name);
    QStringList shown;
    // -2 differs from -1 (no selection), so an unset value cannot pass as "nothing selected".
    int selected = -2;
    bool defaultOption = false;
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      shown = RowTexts(dialog);
      selected = dialog.find(QStringLiteral("MacroName_list")).currentIndex();
      defaultOption = dialog.find(QStringLiteral("check_end_2")).isSelected();
      Click(dialog, QStringLiteral("macro_btn_confirm"));
    });
    Cmacro dialog(Names(row.given));
    ASSERT_TRUE(dialog.Run(&owner_));
    ASSERT_EQ(shown.size(), row.listed);
    EXPECT_EQ(shown.front(), QStringLiteral("macro_1"));
    EXPECT_EQ(shown.back(), QStringLiteral("macro_") + QString::number(row.listed));
    EXPECT_EQ(selected, row.listed - 1);
    EXPECT_TRUE(defaultOption);
    // Worked example: three names give {0x70, 2, 1} and sixty names give {0x70, 49, 1}, which is
    // the last listed index in the once-per-press mode.
    EXPECT_EQ(dialog.function(), (KeyFunction{0x70, static_cast<std::uint8_t>(row.listed - 1), 1}));
    EXPECT_EQ(dialog.macroIndex(), row.listed - 1);
  }
}

TEST_F(MacroDialogsTest, MacroConfirmGivesTheChosenMacroAndMode) {
  struct Row {
    const char* name;
    int macroRow;  // -1: the preselected last row
    const char* option;
    const char* count;  // typed into the repeat count
    KeyFunction expected;
    const char* countShown;
  };
  // Traced rows: check_end_2 gives mode byte 1 and check_end_1 gives 2, and both ignore the count.
  // check_end_3 changes the first byte to 0x71 and takes the count: "12" gives 12, "300" is shown
  // as and stored as 255, "-5" stays shown but stores 251 (256 - 5), and "x" stores 0.
  const Row rows[] = {
      {"as it opens", -1, nullptr, nullptr, {0x70, 2, 1}, "1"},
      {"first macro, once per press", 0, "check_end_2", nullptr, {0x70, 0, 1}, "1"},
      {"while held", 1, "check_end_1", nullptr, {0x70, 1, 2}, "1"},
      {"repeat 12 times", -1, "check_end_3", "12", {0x71, 2, 12}, "12"},
      {"300 becomes 255 as typed", -1, "check_end_3", "300", {0x71, 2, 255}, "255"},
      {"negative keeps its low byte", -1, "check_end_3", "-5", {0x71, 2, 251}, "-5"},
      {"no digits repeat 0 times", -1, "check_end_3", "x", {0x71, 2, 0}, "x"},
      {"a count without its option", -1, "check_end_1", "9", {0x70, 2, 2}, "9"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString countShown;
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      if (row.macroRow >= 0) {
        QListWidget* list = dialog.find(QStringLiteral("MacroName_list")).as<QListWidget>();
        ASSERT_NE(list, nullptr);
        // Clicks the centre of the row's rectangle in the viewport, selecting it as a user would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row.macroRow)).center());
      }
      if (row.option) Click(dialog, QLatin1String(row.option));
      if (row.count) Type(dialog, QStringLiteral("cir_num_edit"), QLatin1String(row.count));
      // Read before confirming, to see what the edit shows once the option and the typing are
      // done.
      countShown = Text(dialog, "cir_num_edit");
      Click(dialog, QStringLiteral("macro_btn_confirm"));
    });
    Cmacro dialog(Names(3));
    ASSERT_TRUE(dialog.Run(&owner_));
    EXPECT_EQ(countShown, QLatin1String(row.countShown));
    EXPECT_EQ(dialog.function(), row.expected);
  }
}

// A skin whose options start all cleared: the layout's default still holds.
TEST_F(MacroDialogsTest, MacroConfirmWithNoOptionSelectedPlaysOncePerPress) {
  ScriptedAnswerer answer([](WindowBase& dialog) {
    auto* preset = dialog.find(QStringLiteral("check_end_2")).as<QRadioButton>();
    ASSERT_NE(preset, nullptr);
    // Auto-exclusive is turned off so that setChecked(false) can actually clear the checked radio
    // button.
    preset->setAutoExclusive(false);
    preset->setChecked(false);
    for (int n = 1; n <= 3; ++n) {
      ASSERT_FALSE(dialog.find(QStringLiteral("check_end_%1").arg(n)).isSelected());
    }
    Click(dialog, QStringLiteral("macro_btn_confirm"));
  });
  Cmacro dialog(Names(2));
  ASSERT_TRUE(dialog.Run(&owner_));
  // Two names give index 1, and with no option checked the mode byte is 1, the same as
  // check_end_2.
  EXPECT_EQ(dialog.function(), (KeyFunction{0x70, 1, 1}));
}

TEST_F(MacroDialogsTest, MacroConfirmWithoutAChosenMacroIsNotConfirmed) {
  // An empty list and a list with its selection cleared must both make Run return false after the
  // dialog was shown.
  for (const int count : {0, 3}) {
    SCOPED_TRACE(count);
    ScriptedAnswerer answer([](WindowBase& dialog) {
      dialog.find(QStringLiteral("MacroName_list")).selectRow(-1);
      Click(dialog, QStringLiteral("macro_btn_confirm"));
    });
    Cmacro dialog(Names(count));
    EXPECT_FALSE(dialog.Run(&owner_));
    EXPECT_EQ(answer.shown, 1);
  }
}

// Returns "0" for index 1 to show that StoredNames keeps such a name as it stands. The count is
// reported exactly as given.
class FakeStoredNames final : public MacroNames {
 public:
  explicit FakeStoredNames(int count) : count_(count) {}
  int storedCount() const override { return count_; }
  std::string storedName(std::size_t index) const override {
    return index == 1 ? "0" : "stored_" + std::to_string(index);
  }

 private:
  int count_;
};

TEST_F(MacroDialogsTest, StoredNamesReadAsManyAsCountedUpToFifty) {
  // Names are read in index order up to the count. A huge count stops at 50, and a negative count
  // gives none.
  EXPECT_EQ(Cmacro::StoredNames(FakeStoredNames(3)),
            (std::vector<std::string>{"stored_0", "0", "stored_2"}));
  EXPECT_EQ(Cmacro::StoredNames(FakeStoredNames(2000000000)).size(), 50u);
  EXPECT_TRUE(Cmacro::StoredNames(FakeStoredNames(-4)).empty());
}

// ---- CKbkey ----------------------------------------------------------------

TEST_F(MacroDialogsTest, KeyTakesTheLastPlainKeyWhileHoldingTheGrab) {
  struct Row {
    const char* name;
    std::vector<KeyEvent> events;
    const char* keyName;
    const char* shown;
  };
  // The last key taken wins, and a release counts the same as a press. Volume Up is neither shown
  // nor replaces an earlier key. A code with no row, or one past 16 bits, leaves the name as "0"
  // and the text empty.
  const Row rows[] = {
      {"A pressed", {{0x41, true}}, "keyboard_key_A", "A"},
      {"A pressed and released", {{0x41, true}, {0x41, false}}, "keyboard_key_A", "A"},
      {"keypad Enter", {{0x101, true}}, "keyboard_key_Num Enter", "Num Enter"},
      {"Shift, then A", {{0xA0, true}, {0xA0, false}, {0x41, true}}, "keyboard_key_A", "A"},
      {"a release counts too", {{0x41, true}, {0xA0, false}}, "keyboard_key_LShift", "LShift"},
      {"Volume Up is not taken", {{0xAF, true}}, "0", ""},
      {"A, then Volume Up", {{0x41, true}, {0xAF, true}}, "keyboard_key_A", "A"},
      {"a code without a row", {{0x07, true}}, "0", ""},
      {"a code past 16 bits", {{0x10041, true}}, "0", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedAnswerer answer([&](WindowBase& dialog) {
      // While the dialog is open it holds the grab in single-key mode.
      EXPECT_EQ(grab_.owner(), dynamic_cast<KeyboardGrabOwner*>(&dialog));
      EXPECT_EQ(grab_.mode(), KeyboardGrab::Mode::SingleKey);
      for (const KeyEvent& event : row.events) {
        // true means the grab delivered the event to its owner.
        EXPECT_TRUE(event.pressed ? grab_.press(event.virtualKey)
                                  : grab_.release(event.virtualKey));
      }
      EXPECT_EQ(Text(dialog, "kb_name_edit"), QLatin1String(row.shown));
      Click(dialog, QStringLiteral("kb_set_confirm"));
    });
    CKbkey dialog(grab_);
    EXPECT_TRUE(dialog.Run(&owner_));
    EXPECT_FALSE(grab_.active());
    EXPECT_EQ(dialog.keyName(), QLatin1String(row.keyName));
    EXPECT_EQ(dialog.shownText(), QLatin1String(row.shown));
    // Looks up the expected row by its name. "0" finds no row, so the dialog must report null.
    const KeyboardRow* expected =
        FindKeyboardRowByTextKey(std::string_view(row.keyName, std::strlen(row.keyName)));
    EXPECT_EQ(dialog.row(), expected);
    if (expected) {
      // Every row found for a key has entry kind 0x20.
      EXPECT_EQ(dialog.row()->entry.kind, 0x20);
    }
  }
}

TEST_F(MacroDialogsTest, KeyCancelledAfterAKeyIsNotConfirmed) {
  ScriptedAnswerer answer([&](WindowBase& dialog) {
    // A key is taken before cancelling, so a chosen key alone does not make Run succeed.
    grab_.press(0x41);
    Click(dialog, QStringLiteral("kb_set_cancel"));
  });
  CKbkey dialog(grab_);
  EXPECT_FALSE(dialog.Run(&owner_));
  EXPECT_FALSE(grab_.active());
}

// Without the grab no key reaches the dialog, which says so in a message
// box on top of it: confirming gives no key, and a recording holding the
// grab keeps it.
TEST_F(MacroDialogsTest, KeyWithoutTheGrabTakesNoKey) {
  for (const bool recorderHolds : {false, true}) {
    SCOPED_TRACE(recorderHolds ? "a recording holds the grab" : "the desktop refuses it");
    FakeKeyboardGrab grab;
    testing::RecordingKeyboardOwner recorder;
    if (recorderHolds) {
      // The recorder already holds the grab in recording mode, so the dialog cannot take it.
      ASSERT_TRUE(grab.start(recorder, KeyboardGrab::Mode::Recording));
    } else {
      grab.setRefused(true);
    }
    // Starts true, so the check at the end proves the dialog reported that it was not grabbing.
    bool grabbing = true;
    ScriptedAnswerer answer([&](WindowBase& window) {
      auto* dialog = dynamic_cast<CKbkey*>(&window);
      // Any window that is not a CKbkey is the message box, and it is closed with 1.
      if (!dialog) return window.Close(1);  // the message box
      // Answered once the message box above it has closed.
      QTimer::singleShot(0, dialog, [&, dialog] {
        grabbing = dialog->grabbing();
        // Pressing A after the refusal must change nothing, since the dialog does not hold the
        // grab.
        grab.press(0x41);
        EXPECT_EQ(Text(*dialog, "kb_name_edit"), QString());
        Click(*dialog, QStringLiteral("kb_set_confirm"));
      });
    });
    CKbkey dialog(grab);
    EXPECT_TRUE(dialog.Run(&owner_));
    EXPECT_FALSE(grabbing);
    // Two windows answered: the dialog and its message box.
    EXPECT_EQ(answer.shown, 2);
    EXPECT_TRUE(answer.texts.contains(
        Skin::instance().resolve(QStringLiteral("message_grab_refused_key_text"))))
        << answer.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.keyName(), QStringLiteral("0"));
    EXPECT_EQ(dialog.row(), nullptr);
    // The recorder keeps the grab, and the refused case leaves it with no owner.
    EXPECT_EQ(grab.owner(), recorderHolds ? &recorder : nullptr);
  }
}

TEST_F(MacroDialogsTest, KeyGivesTheGrabBackWhenDestroyedOpen) {
  auto dialog = std::make_unique<CKbkey>(grab_);
  // Create and show take the grab without Run. Destroying the open dialog must release it, so a
  // later press goes nowhere.
  ASSERT_TRUE(dialog->Create(&owner_, QLatin1String(CKbkey::kTitle)));
  dialog->show();
  ASSERT_EQ(grab_.owner(), dialog.get());
  dialog.reset();
  EXPECT_FALSE(grab_.active());
  EXPECT_FALSE(grab_.press(0x41));
}

TEST_F(MacroDialogsTest, KeyLosingTheGrabStopsTakingKeysAndTakesItAgainWhenShown) {
  CKbkey dialog(grab_);
  ASSERT_TRUE(dialog.Create(&owner_, QLatin1String(CKbkey::kTitle)));
  dialog.show();
  // After losing the grab, hiding and showing the dialog takes it again. startsGranted counts both
  // grants, and close releases the grab.
  ASSERT_TRUE(grab_.loseGrab());
  EXPECT_FALSE(dialog.grabbing());
  dialog.hide();
  dialog.show();
  EXPECT_EQ(grab_.owner(), &dialog);
  EXPECT_EQ(grab_.startsGranted(), 2);
  dialog.close();
  EXPECT_FALSE(grab_.active());
}

}  // namespace
}  // namespace r931
