#pragma once

// The rules of the profiles that follow the application in front: a list
// of application classes with their profiles, and the profile for all
// others. Edits stay in the dialog until OK stores them; Cancel, the
// window manager and the main window closing drop them. While it is open
// no automatic switch happens, and "pick" takes the class of the next
// application brought to the front.

#include <QString>

#include "app/ControlNames.h"
#include "app/dialogs/MacroDialog.h"
#include "profiles/AppRules.h"

namespace r931 {

class AppProfiles;

class AppRulesDialog : public MacroDialog {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "AppProfilesWnd";

  explicit AppRulesDialog(AppProfiles& profiles);
  ~AppRulesDialog() override;

  QString GetSkinFile() const override { return QLatin1String(names::kAppRulesLayout); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  // The rules as the dialog shows them now.
  const AppRules& edited() const { return edited_; }

 private:
  void ShowRules(int selectedRow);
  void ShowRule(int row);
  void AddOrChange();
  void Remove();
  void TogglePick();
  void Picked(const QString& className);
  void Confirm();
  void Say(const QString& text) const;

  AppProfiles& profiles_;
  AppRules edited_;
};

}  // namespace r931
