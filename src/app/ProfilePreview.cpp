#include "app/ProfilePreview.h"

#include "app/ControlNames.h"
#include "app/pages/ButtonsPage.h"
#include "platform/pointer/NullPointerBackend.h"
#include "settings/ButtonCatalogues.h"
#include "ui/WindowBase.h"

namespace r931 {
namespace {

// The preview reads no user file, "msMacro.ini" included: no macro is
// stored, so a button given a macro keeps the layout's label.
class NoStoredMacros final : public MacroNames {
 public:
  int storedCount() const override { return 0; }
  std::string storedName(std::size_t) const override { return {}; }
};

}  // namespace

ProfilePreview::ProfilePreview(WindowBase& window)
    : window_(window),
      session_(ProfileStore({}, {}), std::make_unique<NullPointerBackend>(),
               [this](const SessionChange& change) { OnChange(change); }),
      dpi_(*this),
      lighting_(*this),
      pointer_(*this) {}

ProfilePreview::~ProfilePreview() = default;

void ProfilePreview::OnChange(const SessionChange& change) {
  switch (change.kind) {
    case ChangeKind::PointerSettingsShown:
      pointer_.Show();
      break;
    case ChangeKind::SettingsReloaded:
      lighting_.Show();
      dpi_.Refresh();
      break;
    case ChangeKind::ButtonsReloaded:
      // The buttons labelled from the profile's own table, the one the load
      // filled (the main window's other tables come from the mouse).
      ButtonsPage::ShowLabels(window_, session_.regions().currentProfileImage(),
                              storedMacroNames());
      break;
    default:
      break;
  }
}

Control ProfilePreview::find(const QString& name) const {
  return window_.find(name);
}

QWidget* ProfilePreview::dialogOwner() {
  return &window_;
}

const MacroNames& ProfilePreview::storedMacroNames() {
  static const NoStoredMacros none;
  return none;
}

bool ProfilePreview::Show(const std::filesystem::path& file, QString* error) {
  if (session_.previewProfile(file)) return true;
  if (error) {
    *error = session_.steps().load.result == ProfileReadResult::Missing
                 ? QStringLiteral("cannot open the profile %1")
                 : QStringLiteral("%1 is not a profile file");
    *error = error->arg(QString::fromStdString(file.string()));
  }
  return false;
}

bool ProfilePreview::Notify(const Notification& notification) {
  return dpi_.Notify(notification) || lighting_.Notify(notification) ||
         pointer_.Notify(notification);
}

}  // namespace r931
