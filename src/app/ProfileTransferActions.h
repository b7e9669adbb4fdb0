#pragma once

// The profile file's import, export and factory reset as the window offers
// them: the file dialogs, the questions and messages, and the profile switch
// that sends an imported or reset profile to the mouse. The file work is
// ProfileTransfer's.

#include "app/pages/PageHost.h"

namespace r931 {

class DeviceSync;
class FileDialogs;
class ProfileStore;
struct TransferResult;

struct ProfileTransferServices {
  ProfileStore& profiles;
  DeviceSync& sync;
  FileDialogs& files;
};

class ProfileTransferActions {
 public:
  ProfileTransferActions(PageHost& host, ProfileTransferServices services);

  // A chosen profile file becomes the selected profile and goes to the mouse.
  void Import();
  // The selected profile is written where the user chooses; nothing else
  // changes.
  void Export();
  // Asked first: the selected profile gets its factory settings back, in the
  // program, its file and the mouse.
  void Reset();

 private:
  // Tells the user how an action ended; true when it goes on to the profile
  // switch (done, or only the write failed: the switch then loads the file
  // as it still is). A failed write is told with `writeFailedText`.
  bool Tell(const TransferResult& result, const char* writeFailedText);

  PageHost& host_;
  ProfileTransferServices services_;
};

}  // namespace r931
