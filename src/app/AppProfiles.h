#pragma once

// Profiles that follow the application in front: the rules from
// "app-profiles.ini", the active-window source, and the settle time. When
// the application in front has stayed there long enough and its profile is
// not the selected one, the window switches as a click on that profile's
// option does. Unsaved edits are never lost: while there are any, the
// switch waits until they are applied or dropped (recheck()). Nor does a
// switch happen behind an open dialog or message box, whose question is
// about the profile the user saw: it waits until the last one closed and
// the window in front settled again (recheck()).
//
// With no rules nothing is watched and nothing changes.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/focus/ActiveWindow.h"
#include "profiles/AppRules.h"
#include "profiles/FocusFollower.h"

namespace r931 {

class AppProfiles final : public QObject {
  Q_OBJECT
 public:
  // What the switch needs of the window.
  struct Window {
    std::function<int()> selectedProfile;
    std::function<bool()> unsavedChanges;
    std::function<bool()> dialogOpen;        // any modal loop of the window
    std::function<void(int)> switchProfile;  // as a click on its option
    std::function<std::uint32_t()> nowMs;
    // The profile list, for the rules that choose a profile past the third
    // by its name; none: the first three only.
    std::function<ProfileList()> profiles = {};
  };

  AppProfiles(std::filesystem::path rulesFile, std::unique_ptr<ActiveWindowSource> source,
              Window window);
  ~AppProfiles() override;

  // Reads the rules (reporting what it left out, once) and watches when
  // there are any.
  void start();
  void stop();

  const AppRules& rules() const { return rules_; }
  // What was left out of the file when it was read, one line each.
  const std::vector<std::string>& problems() const { return problems_; }
  // Why nothing can be watched in this session; empty when it can.
  const QString& unavailable() const { return unavailable_; }
  bool watching() const { return watching_; }
  // The source that watches ("X11", "wlroots"), for the user; empty while
  // none does.
  QString sourceName() const;

  // Stores new rules and watches or stops as they ask. A failed write keeps
  // the old rules in force and says why.
  FileWriteResult setRules(const AppRules& rules);

  // Unsaved edits were applied or dropped, or the last dialog closed: a
  // switch held back goes once the window in front has settled (the click
  // may have changed it).
  void recheck();

  // While the rules dialog is open the source is watched even without
  // rules, so that "pick" can work and the dialog can say whether the
  // session offers anything to watch, and no switch happens behind it.
  void beginEditing();
  void endEditing();
  bool editing() const { return editing_; }

  // The next application brought to the front, other than the one in front
  // now (the window asking), is handed to `taken`, once. Needs
  // beginEditing(); cancelPick() or endEditing() forgets it.
  void pickNext(std::function<void(const std::string&)> taken);
  void cancelPick();
  bool picking() const { return static_cast<bool>(taken_); }

  // The class in front, as the source reports it (tests call it too).
  void onActiveClass(const std::string& className);

 private:
  void Watch();
  void Decide();

  std::filesystem::path rulesFile_;
  std::unique_ptr<ActiveWindowSource> source_;
  Window window_;
  AppRules rules_;
  std::vector<std::string> problems_;
  FocusFollower follower_;
  QTimer settle_;
  QString unavailable_;
  bool watching_ = false;
  bool editing_ = false;
  std::string pickSkips_;  // the class in front when the pick began
  std::function<void(const std::string&)> taken_;
};

}  // namespace r931
