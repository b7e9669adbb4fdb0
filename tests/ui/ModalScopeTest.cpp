// Every modal loop over a window is counted on the outermost window, so that
// it can hold back what must not change behind a box: a message box, a box
// that a dialog of the window opens in turn, and a file chooser whoever
// answers it. The window hears once when the last one closed.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ScriptedAnswerer.h"
#include "UiTestSupport.h"
#include "ui/FileDialogs.h"
#include "ui/MsgWnd.h"

namespace r931 {
namespace {

using testing::ScriptedAnswerer;

class CountingWindow : public test::RecordingWindow {
 public:
  void OnModalsClosed() override { closedAt.push_back(OpenModals()); }
  std::vector<int> closedAt;  // OpenModals() each time the last one closed
};

// A chooser that looks at the count while it is "open".
class LookingDialogs final : public FileDialogs {
 public:
  explicit LookingDialogs(const WindowBase& window) : window_(window) {}
  std::optional<QString> open(QWidget*, const QStringList&, const QString&) override {
    seen.push_back(window_.OpenModals());
    return std::nullopt;
  }
  std::optional<QString> save(QWidget*, const QStringList&, const QString&) override {
    seen.push_back(window_.OpenModals());
    return std::nullopt;
  }
  std::vector<int> seen;

 private:
  const WindowBase& window_;
};

class ModalScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::useTestSkin();
    ASSERT_TRUE(window.Create(nullptr, QStringLiteral("main")));
  }
  void TearDown() override { test::flushDeletes(); }
  CountingWindow window;
};

TEST_F(ModalScopeTest, BoxesAndTheirBoxesCountOnTheOutermostWindow) {
  std::vector<int> seen;
  ScriptedAnswerer answer([&](WindowBase& box) {
    seen.push_back(window.OpenModals());
    if (seen.size() == 1) {
      EXPECT_EQ(box.OpenModals(), 0);
      ShowMessageBox(&box, QStringLiteral("message_text_8"), true);  // a box of the box
      EXPECT_EQ(box.OpenModals(), 0) << "counted on the main window, not the box";
    }
    box.Close(1);
  });
  EXPECT_EQ(window.OpenModals(), 0);
  ShowMessageBox(&window, QStringLiteral("message_text_8"), true);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(window.OpenModals(), 0);
  EXPECT_EQ(window.closedAt, std::vector<int>{0}) << "told once, when the last one closed";
}

TEST_F(ModalScopeTest, FileChoosersCountWhoeverAnswersThemAndWhateverTheirOwner) {
  auto looking = std::make_shared<LookingDialogs>(window);
  const std::shared_ptr<FileDialogs> counted = CountedAsModal(looking, &window);
  counted->open(nullptr, {QStringLiteral("*.mac")}, QStringLiteral("mac"));
  counted->save(&window, {QStringLiteral("*.config")}, QStringLiteral("config"));
  EXPECT_EQ(looking->seen, (std::vector<int>{1, 1}));
  EXPECT_EQ(window.OpenModals(), 0);
  EXPECT_EQ(window.closedAt, (std::vector<int>{0, 0}));
}

TEST_F(ModalScopeTest, ABoxWithoutAnOwnerCountsNowhere) {
  int seen = -1;
  ScriptedAnswerer answer([&](WindowBase& box) {
    seen = window.OpenModals();
    box.Close(0);
  });
  ShowMessageBox(nullptr, QStringLiteral("message_text_8"), true);
  EXPECT_EQ(seen, 0);
  EXPECT_TRUE(window.closedAt.empty());
}

}  // namespace
}  // namespace r931
