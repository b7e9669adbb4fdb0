/*
 * Checks the keyboard-grab contract through FakeKeyboardGrab, whose press, release, loseGrab and
 * setRefused calls play the desktop's part, and RecordingKeyboardOwner, which logs each key event
 * and loss. A grab has at most one owner: start() succeeds only while free and not refused, keys
 * go to that owner in order, and only its own stop() or a loss ends it. The last test holds
 * NullKeyboardGrab to the same interface.
 */
#include "platform/keyboard/FakeKeyboardGrab.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingKeyboardOwner.h"
#include "platform/keyboard/NullKeyboardGrab.h"

namespace r931 {

// Lets gtest print a failing KeyEvent as press or release plus its key in hex.
void PrintTo(const KeyEvent& e, std::ostream* os) {
  *os << (e.pressed ? "press 0x" : "release 0x") << std::hex << e.virtualKey;
}

namespace {

using Mode = KeyboardGrab::Mode;
using testing::RecordingKeyboardOwner;

constexpr unsigned kVkA = 0x41, kVkB = 0x42, kVkCapsLock = 0x14;

TEST(FakeKeyboardGrab, TheOwnerGetsEveryPressAndReleaseInOrder) {
  FakeKeyboardGrab grab;
  RecordingKeyboardOwner owner;
  ASSERT_TRUE(grab.start(owner, Mode::SingleKey));
  EXPECT_TRUE(grab.active());
  EXPECT_EQ(grab.mode(), Mode::SingleKey);
  EXPECT_EQ(grab.owner(), &owner);

  // press() and release() return true while a grab delivered the key to its owner.
  EXPECT_TRUE(grab.press(kVkA));
  EXPECT_TRUE(grab.press(kVkCapsLock));
  EXPECT_TRUE(grab.release(kVkA));
  EXPECT_TRUE(grab.release(kVkCapsLock));
  const std::vector<KeyEvent> expected = {
      {kVkA, true}, {kVkCapsLock, true}, {kVkA, false}, {kVkCapsLock, false}};
  EXPECT_EQ(owner.events, expected);
}

// Each row leaves a second start refused; the holder, if any, keeps the keys.
struct RefusalCase {
  const char* name;
  bool desktopRefuses;
  // Another owner holds the grab before the caller asks.
  bool heldByOther;
  // The caller is the holder itself, asking a second time.
  bool heldBySameOwner;
};

const RefusalCase kRefusals[] = {
    {"DesktopRefuses", true, false, false},
    {"HeldByAnotherOwner", false, true, false},
    {"HeldByTheSameOwner", false, false, true},
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedStart : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedStart, ChangesNothingAndNoKeyReachesTheRefused) {
  const RefusalCase& c = GetParam();
  FakeKeyboardGrab grab;
  RecordingKeyboardOwner holder, asker;
  // With heldBySameOwner the caller is the holder, so the current owner's own second start is
  // tested.
  RecordingKeyboardOwner& caller = c.heldBySameOwner ? holder : asker;
  const bool held = c.heldByOther || c.heldBySameOwner;
  if (held) {
    ASSERT_TRUE(grab.start(holder, Mode::Recording));
  }
  // Set only after the holder's start, so the refusal affects the second start alone.
  grab.setRefused(c.desktopRefuses);

  EXPECT_FALSE(grab.start(caller, Mode::SingleKey));
  // A key after the refused start must reach the holder, if any, and never the asker.
  grab.press(kVkB);

  const std::vector<KeyEvent> holderGets =
      held ? std::vector<KeyEvent>{{kVkB, true}} : std::vector<KeyEvent>{};
  EXPECT_EQ(grab.active(), held);
  EXPECT_EQ(grab.owner(), held ? &holder : nullptr);
  // In the DesktopRefuses row nobody ever started, so Recording is the grab's starting mode; in
  // the held rows the holder keeps Recording rather than switching to SingleKey.
  EXPECT_EQ(grab.mode(), Mode::Recording) << "the holder's mode, or the initial one";
  EXPECT_EQ(holder.events, holderGets);
  EXPECT_TRUE(asker.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, RefusedStart, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FakeKeyboardGrab, OnlyTheOwnersStopEndsTheGrabAndThenTheNextOwnerMayStart) {
  FakeKeyboardGrab grab;
  RecordingKeyboardOwner recorder, dialog;
  ASSERT_TRUE(grab.start(recorder, Mode::Recording));

  // A stop from a non-owner is ignored: the grab stays and keys still reach the recorder.
  grab.stop(dialog);
  EXPECT_TRUE(grab.active());
  EXPECT_TRUE(grab.press(kVkA));

  grab.stop(recorder);
  EXPECT_FALSE(grab.active());
  EXPECT_FALSE(grab.press(kVkB)) << "a key without a grab goes to the desktop";
  EXPECT_EQ(recorder.events, (std::vector<KeyEvent>{{kVkA, true}}));

  EXPECT_TRUE(grab.start(dialog, Mode::SingleKey));
  EXPECT_EQ(grab.owner(), &dialog);
  // Counts granted starts only: the recorder's and the dialog's, two.
  EXPECT_EQ(grab.startsGranted(), 2);
}

TEST(FakeKeyboardGrab, ALostGrabIsInactiveBeforeTheOwnerHearsAndMayBeTakenAgain) {
  FakeKeyboardGrab grab;
  RecordingKeyboardOwner owner;
  bool activeWhenTold = true;
  bool restarted = false;
  // Runs inside loseGrab, so it sees the state at the moment the owner is told and may start again
  // from there.
  owner.onLost = [&] {
    activeWhenTold = grab.active();
    restarted = grab.start(owner, Mode::SingleKey);
  };
  ASSERT_TRUE(grab.start(owner, Mode::Recording));

  EXPECT_TRUE(grab.loseGrab());
  EXPECT_EQ(owner.lostCount, 1);
  EXPECT_FALSE(activeWhenTold);
  EXPECT_TRUE(restarted);
  EXPECT_EQ(grab.mode(), Mode::SingleKey);

  owner.onLost = nullptr;
  // With no restart this time, the loss leaves the grab empty.
  EXPECT_TRUE(grab.loseGrab());
  EXPECT_FALSE(grab.loseGrab()) << "nothing left to lose";
  EXPECT_EQ(owner.lostCount, 2);
}

TEST(FakeKeyboardGrab, AnOwnerMayStopFromItsOwnKeyEvent) {
  FakeKeyboardGrab grab;
  RecordingKeyboardOwner owner;
  owner.onKey = [&](const KeyEvent&) { grab.stop(owner); };
  ASSERT_TRUE(grab.start(owner, Mode::SingleKey));

  EXPECT_TRUE(grab.press(kVkA));
  // The owner stopped inside its press, so the release finds no grab; a stop is not a loss, so
  // lostCount stays 0.
  EXPECT_FALSE(grab.release(kVkA));
  EXPECT_EQ(owner.events, (std::vector<KeyEvent>{{kVkA, true}}));
  EXPECT_EQ(owner.lostCount, 0);
}

// The pattern every owner follows: its destructor gives the grab back.
class ScopedOwner : public RecordingKeyboardOwner {
 public:
  explicit ScopedOwner(KeyboardGrab& grab) : grab_(grab) {}
  // grab_ is only a reference, so the grab must outlive every ScopedOwner.
  ~ScopedOwner() override { grab_.stop(*this); }

 private:
  KeyboardGrab& grab_;
};

TEST(FakeKeyboardGrab, TheGrabEndsWithAnOwnerThatStopsInItsDestructor) {
  FakeKeyboardGrab grab;
  RecordingKeyboardOwner next;
  {
    ScopedOwner owner(grab);
    ASSERT_TRUE(grab.start(owner, Mode::Recording));
  }
  EXPECT_FALSE(grab.active());
  EXPECT_FALSE(grab.press(kVkA));
  EXPECT_TRUE(grab.start(next, Mode::Recording));
}

TEST(NullKeyboardGrab, RefusesEveryStart) {
  NullKeyboardGrab grab;
  RecordingKeyboardOwner owner;
  EXPECT_FALSE(grab.start(owner, Mode::Recording));
  EXPECT_FALSE(grab.start(owner, Mode::SingleKey));
  EXPECT_FALSE(grab.active());
  // Stopping with no grab held calls nothing on the owner.
  grab.stop(owner);
  EXPECT_EQ(owner.lostCount, 0);
}

}  // namespace
}  // namespace r931
