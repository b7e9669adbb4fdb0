/*
 * Decides profile switches from focus changes. onActiveClass starts a settle period for each new
 * class. A later call to due then picks the rule's profile, or, on leaving ruled applications, the
 * fallback or the profile selected before the first rule.
 */
#include "profiles/FocusFollower.h"

#include <utility>

namespace r931 {

bool FocusFollower::onActiveClass(std::string className, std::uint32_t nowMs) {
  if (front_ && *front_ == className) return false;
  front_ = std::move(className);
  since_ = nowMs;
  decided_ = false;
  return true;
}

std::optional<std::uint32_t> FocusFollower::nextCheckAt() const {
  if (decided_) return std::nullopt;
  return since_ + kSettleMs;
}

std::optional<int> FocusFollower::due(const AppRules& rules, const ProfileList& list, int selected,
                                      bool unsavedEdits, std::uint32_t nowMs) {
  if (decided_ || !front_ || !rules.active()) return std::nullopt;
  // Wrap-safe: the clock is a 32-bit millisecond count.
  if (static_cast<std::uint32_t>(nowMs - since_) < kSettleMs) return std::nullopt;
  // Unsaved edits are never dropped by a switch: the decision waits.
  if (unsavedEdits) return std::nullopt;
  decided_ = true;

  std::optional<int> target;
  if (const AppRule* rule = rules.find(*front_)) {
    if (!handChosen_) handChosen_ = selected;
    // Remembered only once, so moving from one ruled application to another keeps the profile from
    // before the first. Example: with profile 0 selected, a rule Steam=2 switches to 1, and a
    // window without a rule then returns to 0.
    target = ChosenProfile(rule->profile, rule->profileName, list);
  } else if (handChosen_ || rules.fallback) {
    target =
        rules.fallback ? ChosenProfile(*rules.fallback, rules.fallbackName, list) : handChosen_;
    handChosen_.reset();
  }
  if (!target || *target == selected) return std::nullopt;
  return target;
}

}  // namespace r931
