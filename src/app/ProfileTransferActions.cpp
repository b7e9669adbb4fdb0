#include "app/ProfileTransferActions.h"

#include <QFile>

#include <filesystem>
#include <optional>

#include "app/ControlNames.h"
#include "base/Trace.h"
#include "session/Session.h"
#include "ui/FileDialogs.h"
#include "ui/MsgWnd.h"

namespace r931 {

namespace {

constexpr char kMissingText[] = "message_text_8";
constexpr char kFormatText[] = "message_text_9";
// A failed write says what the user has now: the profile as it was (import
// and reset switch back to its file), or no exported file.
constexpr char kImportNotWrittenText[] = "message_import_write_text";
constexpr char kResetNotWrittenText[] = "message_reset_write_text";
constexpr char kExportNotWrittenText[] = "message_export_write_text";
constexpr char kRefusedTargetText[] = "message_export_target_text";
constexpr char kResetQuestion[] = "message_text_21";
constexpr char kPattern[] = "*.config";
constexpr char kSuffix[] = "config";

// The chosen path as the file system spells it.
std::filesystem::path LocalPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace

ProfileTransferActions::ProfileTransferActions(PageHost& host, ProfileTransferServices services)
    : host_(host), services_(services) {}

void ProfileTransferActions::Import() {
  const std::optional<QString> source =
      services_.files.open(host_.dialogOwner(), {QLatin1String(kPattern)}, QLatin1String(kSuffix));
  if (!source) return;
  Tell(services_.session.importProfile(LocalPath(*source), Asker::Screen), kImportNotWrittenText);
}

void ProfileTransferActions::Export() {
  const std::optional<QString> target =
      services_.files.save(host_.dialogOwner(), {QLatin1String(kPattern)}, QLatin1String(kSuffix));
  if (!target) return;
  Tell(services_.session.exportProfile(LocalPath(*target)), kExportNotWrittenText);
}

void ProfileTransferActions::Reset() {
  if (ShowMessageBox(host_.dialogOwner(), QLatin1String(kResetQuestion), true) != 1) return;
  Tell(services_.session.resetProfile(), kResetNotWrittenText);
}

void ProfileTransferActions::Tell(const OperationResult& result, const char* writeFailedText) {
  if (result.done()) return;
  Trace(result.reason);
  // Refused before any file work (a dialog open, an operation running):
  // nothing changed, and the user is only told so in the trace.
  if (result.kind == ResultKind::Refused && result.refusal != Refusal::BadInput) return;
  const char* text = nullptr;
  switch (services_.session.steps().transfer.outcome) {
    case TransferOutcome::Done:
      return;  // the file was taken; the mouse did not take the profile
    case TransferOutcome::Missing:
    case TransferOutcome::RefusedName:
      text = kMissingText;
      break;
    case TransferOutcome::FormatError:
      text = kFormatText;
      break;
    case TransferOutcome::WriteFailed:
      text = writeFailedText;
      break;
    case TransferOutcome::RefusedTarget:
      text = kRefusedTargetText;
      break;
  }
  ShowMessageBox(host_.dialogOwner(), QLatin1String(text), true);
}

}  // namespace r931
