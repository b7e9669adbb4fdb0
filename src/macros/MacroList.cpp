/*
 * Keeps macro names in index order, capped at kMaxMacros, with an optional selected row. Only
 * select and remove set the selection, and both keep it below size(), so selectedName indexes
 * without a bounds check. find compares names without regard to case, and nextFreeName uses it to
 * choose an unused "name_N".
 */
#include "macros/MacroList.h"

#include "macros/MacroName.h"
#include "profiles/TextRules.h"

namespace r931 {

MacroList::MacroList(std::vector<std::string> names) : names_(std::move(names)) {
  // Extra names are dropped from the end: 60 names keep the first 50.
  if (names_.size() > kMaxMacros) names_.resize(kMaxMacros);
}

const std::string& MacroList::name(std::size_t index) const {
  // A static empty string lets an out-of-range index still return a reference that stays valid.
  static const std::string kNone;
  return index < names_.size() ? names_[index] : kNone;
}

const std::string* MacroList::selectedName() const {
  return selected_ ? &names_[*selected_] : nullptr;
}

void MacroList::select(std::optional<std::size_t> index) {
  selected_ = (index && *index < names_.size()) ? index : std::nullopt;
}

std::optional<std::size_t> MacroList::find(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (EqualsIgnoringCase(names_[i], name)) return i;
  return std::nullopt;
}

std::string MacroList::nextFreeName() const {
  // At most size() candidates can be taken, so this ends within size() + 1 tries.
  for (int number = static_cast<int>(names_.size()) + 1;; ++number) {
    std::string candidate = NewMacroName(number);
    if (!find(candidate)) return candidate;
  }
}

bool MacroList::append(std::string name) {
  if (full()) return false;
  names_.push_back(std::move(name));
  return true;
}

void MacroList::remove(std::size_t index) {
  if (index >= names_.size()) return;
  names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
  // After the erase, the old selected index may be past the end, so the selection is reset rather
  // than kept.
  select(names_.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

void MacroList::rename(std::size_t index, std::string name) {
  if (index < names_.size()) names_[index] = std::move(name);
}

}  // namespace r931
