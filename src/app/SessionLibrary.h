#pragma once

// The library dialog's and the tray's view of the profiles, answered by the
// session. The dialog's own changes run while the dialog is open: `acting`
// is told around each, so that the window does not count the dialog that
// asks among the dialogs that hold operations back.

#include <functional>

#include "app/LibraryAccess.h"

namespace r931 {

class Session;
struct OperationResult;

class SessionLibrary final : public LibraryAccess {
 public:
  SessionLibrary(Session& session, std::function<void(bool)> acting);

  std::vector<LibraryProfile> profiles() const override;
  LibraryAnswer create(const std::string& name, ProfileSource from) override;
  LibraryAnswer rename(int index, const std::string& name) override;
  std::vector<std::string> rulesChoosing(int index) const override;
  LibraryAnswer remove(int index) override;
  LibraryAnswer importAsNew(const std::filesystem::path& source, const std::string& name) override;
  LibraryAnswer exportTo(int index, const std::filesystem::path& target) override;
  LibraryAnswer use(int index) override;

  // The text key that tells the user why `result` did not happen.
  static LibraryAnswer Answer(const OperationResult& result);

 private:
  LibraryAnswer Acting(const std::function<OperationResult()>& operation);

  Session& session_;
  std::function<void(bool)> acting_;
};

}  // namespace r931
