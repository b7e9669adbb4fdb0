#pragma once

// Which profile the application in front asks for, decided once it has
// stayed in front for kSettleMs: a quick alt-tab through windows switches
// nothing. Qt-free; the caller brings the clock and asks again when the
// settle time is over (nextCheckAt) or when unsaved edits were applied or
// dropped.

#include <cstdint>
#include <optional>
#include <string>

#include "profiles/AppRules.h"

namespace r931 {

class FocusFollower {
 public:
  static constexpr std::uint32_t kSettleMs = 300;

  // A window is in front; `className` is its WM_CLASS class (empty when it
  // has none). Returns whether that is a change: a window manager may report
  // the same window more than once, and a repeat starts no settle time.
  bool onActiveClass(std::string className, std::uint32_t nowMs);

  // The class in front, once one was reported.
  const std::optional<std::string>& front() const { return front_; }

  // The profile to switch to now, or nothing: too early, no rules, already
  // selected, or held back by unsaved edits (ask again once they are gone).
  // The caller switches exactly when a profile comes back.
  // A rule for a profile past the third finds it by name in `list`; one
  // whose profile is gone switches nothing.
  std::optional<int> due(const AppRules& rules, const ProfileList& list, int selected,
                         bool unsavedEdits, std::uint32_t nowMs);
  // The same with the first three profiles only.
  std::optional<int> due(const AppRules& rules, int selected, bool unsavedEdits,
                         std::uint32_t nowMs) {
    return due(rules, ProfileList{}, selected, unsavedEdits, nowMs);
  }

  // When `due` may next give a profile; nothing when no change waits.
  std::optional<std::uint32_t> nextCheckAt() const;

 private:
  std::optional<std::string> front_;  // the class in front, once one was seen
  std::uint32_t since_ = 0;
  bool decided_ = true;            // the window in front has had its switch
  std::optional<int> handChosen_;  // the profile before the first rule took over
};

}  // namespace r931
