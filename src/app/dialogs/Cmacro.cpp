#include "app/dialogs/Cmacro.h"

#include <algorithm>

#include "macros/MacroList.h"
#include "macros/MacroReferences.h"
#include "profiles/TextRules.h"
#include "settings/ButtonCatalogues.h"

namespace r931 {
namespace {
const QString kList = QLatin1String(names::kMacroSetList);
const QString kCount = QLatin1String(names::kMacroSetCount);
const QString kConfirm = QLatin1String(names::kMacroSetConfirm);
const QString kCancel = QLatin1String(names::kMacroSetCancel);
const QString kRepeat = names::Member(names::kMacroSetEnds, 3);
const QString kWhileHeld = names::Member(names::kMacroSetEnds, 1);
const QString kOncePerPress = names::Member(names::kMacroSetEnds, 2);
constexpr int kRowHeight = 25;
}  // namespace

Cmacro::Cmacro(std::vector<std::string> names) : MacroDialog(kTitle), names_(std::move(names)) {
  if (names_.size() > MacroList::kMaxMacros) names_.resize(MacroList::kMaxMacros);
}

std::vector<std::string> Cmacro::StoredNames(const MacroNames& stored) {
  const std::size_t count = static_cast<std::size_t>(
      std::clamp(stored.storedCount(), 0, static_cast<int>(MacroList::kMaxMacros)));
  std::vector<std::string> result;
  result.reserve(count);
  for (std::size_t i = 0; i < count; ++i) result.push_back(stored.storedName(i));
  return result;
}

void Cmacro::InitWindow() {
  ReportMissing({kList, kCount, kConfirm, kCancel, kRepeat, kWhileHeld, kOncePerPress});
  const Control list = find(kList);
  for (const std::string& name : names_) {
    const QString text = QString::fromStdString(name);
    Control row = list.appendRow(QLatin1String(names::kMacroNameRow), kRowHeight);
    row.setUserData(text);
    row.addLabel(QString(), text);
  }
  if (list.count() > 0) list.selectRow(list.count() - 1);
}

void Cmacro::Notify(const Notification& n) {
  if (n.is(notify::kTextChanged) && n.from(kCount)) {
    CapRepeatCount();
  } else if (n.is(notify::kClick) && n.from(kConfirm)) {
    Confirm();
  } else if (n.is(notify::kClick) && n.from(kCancel)) {
    Finish(false);
  }
}

void Cmacro::CapRepeatCount() {
  const Control count = find(kCount);
  if (ParseIntLikeWtoi(count.text().toStdString()) > kMaxRepeatCount) {
    count.setText(QString::number(kMaxRepeatCount));
  }
}

void Cmacro::Confirm() {
  const int selected = find(kList).currentIndex();
  // Without a chosen macro there is nothing to bind: the caller sees a cancel.
  if (selected < 0) {
    Finish(false);
    return;
  }
  // With no option selected the layout's default, once per press, holds.
  // The options are checked in this order, a later one winning, so that a
  // skin without an exclusive group still gives one answer.
  KeyFunction function{macrobinding::kKindPlayMode, static_cast<std::uint8_t>(selected),
                       kEndOncePerPress};
  if (find(kRepeat).isSelected()) {
    function.kind = macrobinding::kKindPlayCount;
    // A negative count keeps its low byte, as the mouse would read it.
    function.param2 =
        static_cast<std::uint8_t>(ParseIntLikeWtoi(find(kCount).text().toStdString()));
  }
  if (find(kWhileHeld).isSelected()) {
    function.kind = macrobinding::kKindPlayMode;
    function.param2 = kEndWhileHeld;
  }
  if (find(kOncePerPress).isSelected()) {
    function.kind = macrobinding::kKindPlayMode;
    function.param2 = kEndOncePerPress;
  }
  function_ = function;
  Finish(true);
}

}  // namespace r931
