#include "app/ProfilePreview.h"

#include "app/ControlNames.h"
#include "app/pages/ButtonsPage.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfileStore.h"
#include "session/Session.h"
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
    : window_(window), applier_(backend_), dpi_(*this), lighting_(*this), pointer_(*this) {}

ProfilePreview::~ProfilePreview() {
  applier_.wait();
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
  ProfilePayload payload{};
  const ProfileReadResult result = ReadProfileFile(file, payload);
  if (result != ProfileReadResult::Read) {
    if (error) {
      *error = result == ProfileReadResult::Missing ? QStringLiteral("cannot open the profile %1")
                                                    : QStringLiteral("%1 is not a profile file");
      *error = error->arg(QString::fromStdString(file.string()));
    }
    return false;
  }
  const bool onePage = ProfileStore::ApplyPayload(payload, regions_);
  scrollSliderPosition_ = SettleLoadedPointer(regions_.pointer, onePage);
  pointer_.Show();
  dpi_.Refresh();
  // The buttons labelled from the profile's own table, the one the load
  // filled (the main window's other tables come from the mouse).
  ButtonsPage::ShowLabels(window_, regions_.currentProfileImage(), storedMacroNames());
  return true;
}

bool ProfilePreview::Notify(const Notification& notification) {
  return dpi_.Notify(notification) || lighting_.Notify(notification) ||
         pointer_.Notify(notification);
}

}  // namespace r931
