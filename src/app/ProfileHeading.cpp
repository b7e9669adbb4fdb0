/*
 * Checks the one sidebar profile option that matches a selected profile and sets the profile
 * heading's text and tooltip. The first overload does the work: an index within the option range
 * checks that option and shows the heading's resource text, while any other index clears every
 * option and, given a name, shows that name. The store overload reads a name only for an index
 * past the options and then hands over to the first.
 */
#include "app/ProfileHeading.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>

#include "app/ControlNames.h"
#include "profiles/ProfileStore.h"
#include "ui/WindowBase.h"

namespace r931 {
namespace {
constexpr char kHeadingKey[] = "ui_profile_title";
}

void ShowSelectedProfile(WindowBase& window, int index, const std::string& name) {
  const names::Family& options = names::kProfileOptions;
  // True only for an index from the family's first to its last option; any other index leaves
  // every option unchecked.
  const bool own = index >= options.first && index <= options.last;
  for (int option = options.first; option <= options.last; ++option) {
    auto* button = window.find(names::Member(options, option)).as<QAbstractButton>();
    if (!button) continue;
    // An exclusive option cannot be cleared while it is the checked one.
    const QSignalBlocker block(button);
    button->setAutoExclusive(false);
    button->setChecked(own && option == index);
    button->setAutoExclusive(true);
  }
  const Control heading = window.find(QLatin1String(names::kProfileHeading));
  // An index past the options with no name still falls back to the resource heading.
  if (own || name.empty()) {
    heading.setResourceText(true);
    heading.setText(QLatin1String(kHeadingKey));
  } else {
    // A long name is cut short in the heading and whole in its tooltip.
    const QString whole = QString::fromStdString(name);
    const auto* label = heading.as<QLabel>();
    heading.setResourceText(false);
    heading.setText(
        label ? QFontMetrics(label->font()).elidedText(whole, Qt::ElideRight, label->width())
              : whole);
    heading.setToolTip(whole);
    // Returns early so the tooltip just set is not cleared below.
    return;
  }
  heading.setToolTip(QString());
}

void ShowSelectedProfile(WindowBase& window, const ProfileStore& store, int index) {
  std::string name;
  // An index past the end of the list leaves the name empty, so the heading goes back to its
  // resource text.
  if (index > names::kProfileOptions.last) {
    const ProfileList list = store.List();
    if (index < list.count()) name = list.names[static_cast<std::size_t>(index)];
  }
  ShowSelectedProfile(window, index, name);
}

}  // namespace r931
