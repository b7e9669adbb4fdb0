#pragma once

// The profile library: every profile kept on this computer with its DPI
// stages and the applications whose rules choose it, and the changes to
// the list. Each change is made at once (there is nothing to confirm);
// a refusal is shown in a message box and changes nothing. Profiles 1 to 3
// are the mouse's own and keep their names; the one in use stays.

#include <QString>

#include <vector>

#include "app/ControlNames.h"
#include "app/LibraryAccess.h"
#include "app/dialogs/MacroDialog.h"

namespace r931 {

class FileDialogs;

class ProfileLibraryDialog : public MacroDialog {
  Q_OBJECT
 public:
  static constexpr char kTitle[] = "ProfileLibraryWnd";

  ProfileLibraryDialog(LibraryAccess& library, FileDialogs& files);

  QString GetSkinFile() const override { return QLatin1String(names::kLibraryLayout); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

  // The row of each profile as shown, for a front end's own checks.
  int rowCount() const { return static_cast<int>(shown_.size()); }

 private:
  // Shows `profiles` (the library as just read) with `selectedIndex` chosen.
  void ShowList(int selectedIndex, std::vector<LibraryProfile> profiles);
  void ShowChosen();
  const LibraryProfile* Chosen() const;
  std::string TypedName() const;
  std::string CopyName(const std::string& of) const;
  void New();
  void Duplicate();
  void Rename();
  void Delete();
  void Import();
  void Export();
  void Use();
  // Shows how a change ended: the list again (with `name` chosen, when it
  // is there) and `doneKey` in the status line, or the refusal's box.
  void Ended(const LibraryAnswer& answer, const char* doneKey, const std::string& name);

  LibraryAccess& library_;
  FileDialogs& files_;
  std::vector<LibraryProfile> shown_;
};

}  // namespace r931
