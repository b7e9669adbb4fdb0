#include "app/ProfileTransferActions.h"

#include <QFile>

#include <filesystem>
#include <optional>

#include "app/ControlNames.h"
#include "base/Trace.h"
#include "device/DeviceSync.h"
#include "profiles/ProfileStore.h"
#include "profiles/ProfileTransfer.h"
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
  const int selected = services_.profiles.SelectedIndex();
  const std::optional<QString> source =
      services_.files.open(host_.dialogOwner(), {QLatin1String(kPattern)}, QLatin1String(kSuffix));
  if (!source) return;
  if (!Tell(ImportProfile(services_.profiles, selected, LocalPath(*source)), kImportNotWrittenText))
    return;
  services_.sync.profileSwitch(selected);
}

void ProfileTransferActions::Export() {
  const int selected = services_.profiles.SelectedIndex();
  const std::optional<QString> target =
      services_.files.save(host_.dialogOwner(), {QLatin1String(kPattern)}, QLatin1String(kSuffix));
  if (!target) return;
  Tell(ExportProfile(services_.profiles, selected, LocalPath(*target)), kExportNotWrittenText);
}

void ProfileTransferActions::Reset() {
  // The question is about the profile shown when the user clicked.
  const int selected = services_.profiles.SelectedIndex();
  if (ShowMessageBox(host_.dialogOwner(), QLatin1String(kResetQuestion), true) != 1) return;
  const TransferResult reset = ResetProfile(services_.profiles, selected, host_.regions());
  const bool taken =
      reset.outcome == TransferOutcome::Done || reset.outcome == TransferOutcome::WriteFailed;
  // As a load does: the pointer page reads the option when it shows the
  // settings.
  if (taken) host_.find(QLatin1String(names::kScrollCheck)).setSelected(reset.onePageScroll);
  if (!Tell(reset, kResetNotWrittenText)) return;
  services_.sync.profileSwitch(selected);
}

bool ProfileTransferActions::Tell(const TransferResult& result, const char* writeFailedText) {
  const char* text = nullptr;
  switch (result.outcome) {
    case TransferOutcome::Done:
      return true;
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
  Trace(result.message);
  ShowMessageBox(host_.dialogOwner(), QLatin1String(text), true);
  return result.outcome == TransferOutcome::WriteFailed;
}

}  // namespace r931
