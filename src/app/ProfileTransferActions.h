#pragma once

// The profile file's import, export and factory reset as the window offers
// them: the file dialogs, the questions and the messages. The work, and the
// profile switch that sends an imported or reset profile to the mouse, is
// the session's.

#include "app/pages/PageHost.h"

namespace r931 {

class FileDialogs;
class Session;
struct OperationResult;
struct TransferResult;

struct ProfileTransferServices {
  Session& session;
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
  // Tells the user how an action ended: a refusal, or the file work's
  // outcome (a failed write with `writeFailedText`).
  void Tell(const OperationResult& result, const char* writeFailedText);

  PageHost& host_;
  ProfileTransferServices services_;
};

}  // namespace r931
