/*
 * Lists the library's profiles as rows and turns each button into one LibraryAccess call, each of
 * them reporting through Ended. A refused answer shows its text key in a message box and leaves
 * the rows as they were; a done one rereads the library, rebuilds the rows with the affected
 * profile chosen, empties the name field and fills the status line. shown_ holds the rows in list
 * order, so a row position indexes shown_, while rows and calls carry the library's own profile
 * index. ShowChosen runs after each rebuild and selection to enable only the buttons that can act
 * on the chosen row.
 */
#include "app/dialogs/ProfileLibraryDialog.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <optional>

#include "base/Trace.h"
#include "ui/FileDialogs.h"
#include "ui/MsgWnd.h"
#include "ui/Skin.h"

namespace r931 {
namespace {
const QString kList = QLatin1String(names::kLibraryList);
const QString kNameEdit = QLatin1String(names::kLibraryNameEdit);
const QString kSource = QLatin1String(names::kLibrarySourceCombo);
const QString kNew = QLatin1String(names::kLibraryNewButton);
const QString kDuplicate = QLatin1String(names::kLibraryDuplicateButton);
const QString kRename = QLatin1String(names::kLibraryRenameButton);
const QString kDelete = QLatin1String(names::kLibraryDeleteButton);
const QString kImport = QLatin1String(names::kLibraryImportButton);
const QString kExport = QLatin1String(names::kLibraryExportButton);
const QString kUse = QLatin1String(names::kLibraryUseButton);
const QString kStatus = QLatin1String(names::kLibraryStatus);
const QString kClose = QLatin1String(names::kDialogCancelButton);
constexpr int kRowHeight = 30;
// The source combo: the profile in use, the chosen one, then each factory
// profile.
constexpr int kFromCurrent = 0;
constexpr int kFromChosen = 1;
// From index 2 on, the combo lists factory profiles: item 4 picks factory profile 2.
constexpr int kFirstFactory = 2;
constexpr char kPattern[] = "*.config";
constexpr char kSuffix[] = "config";
constexpr char kInUseMark[] = "● ";

// Resolves a text key through the skin; callers fill its %1 with arg.
QString Text(const char* key) {
  return Skin::instance().resolve(QLatin1String(key));
}

QString Qs(const std::string& text) {
  return QString::fromStdString(text);
}

// Stages 400, 800 and 1600 read as "400 · 800 · 1600".
QString StagesText(const LibraryProfile& profile) {
  QStringList stages;
  for (const int dpi : profile.stageDpi) stages << QString::number(dpi);
  return stages.join(QStringLiteral(" · "));
}

QString ApplicationsText(const LibraryProfile& profile) {
  if (profile.applications.empty()) return Text("ui_library_no_rules");
  QStringList names;
  for (const std::string& id : profile.applications) names << Qs(id);
  return names.join(QStringLiteral(", "));
}

// Encodes the path in the file-name encoding Qt uses, so names outside ASCII reach the file system
// as Qt itself would open them.
std::filesystem::path LocalPath(const QString& path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Equal only at equal length, byte by byte through std::tolower: "Work" matches "work" but not
// "work ".
bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}
}  // namespace

ProfileLibraryDialog::ProfileLibraryDialog(LibraryAccess& library, FileDialogs& files)
    : MacroDialog(kTitle), library_(library), files_(files) {}

void ProfileLibraryDialog::InitWindow() {
  ReportMissing({kList, kNameEdit, kSource, kNew, kDuplicate, kRename, kDelete, kImport, kExport,
                 kUse, kStatus, kClose});
  find(kList).setPaintedRows(true);
  // -1 chooses the profile in use on opening.
  ShowList(-1, library_.profiles());
}

void ProfileLibraryDialog::Notify(const Notification& n) {
  // A new selection only refreshes the buttons; clicks are handled below.
  if (n.is(notify::kItemSelect) && n.from(kList)) {
    ShowChosen();
    return;
  }
  if (!n.is(notify::kClick)) return;
  if (n.from(kNew))
    New();
  else if (n.from(kDuplicate))
    Duplicate();
  else if (n.from(kRename))
    Rename();
  else if (n.from(kDelete))
    Delete();
  else if (n.from(kImport))
    Import();
  else if (n.from(kExport))
    Export();
  else if (n.from(kUse))
    Use();
  else if (n.from(kClose))
    Finish(false);
}

// `selectedIndex` < 0 chooses the profile in use.
void ProfileLibraryDialog::ShowList(int selectedIndex, std::vector<LibraryProfile> profiles) {
  // Stored first: ShowChosen, at the end, finds the chosen row in shown_.
  shown_ = std::move(profiles);
  const Control list = find(kList);
  list.removeAllRows();
  int chosenRow = -1;
  for (std::size_t row = 0; row < shown_.size(); ++row) {
    const LibraryProfile& profile = shown_[row];
    Control item = list.appendRow(QLatin1String(names::kLibraryRow), kRowHeight);
    // Each row carries the library's profile index as its user int.
    item.setUserInt(profile.index);
    const QString name = Qs(profile.name);
    if (profile.selected)
      item.addLabel(QStringLiteral("library_in_use_style"), QString::fromUtf8(kInUseMark) + name);
    else
      item.addLabel(QStringLiteral("library_name_style"), name);
    item.addLabel(QStringLiteral("library_dpi_style"), StagesText(profile));
    item.addLabel(QStringLiteral("library_apps_style"), ApplicationsText(profile));
    // A negative selectedIndex picks the row marked in use, else the row with that library index;
    // with no match no row is chosen.
    if (selectedIndex < 0 ? profile.selected : profile.index == selectedIndex)
      chosenRow = static_cast<int>(row);
  }
  // Selected without a notification, so ShowChosen below runs once.
  list.selectRow(chosenRow, false, Fire::No);
  ShowChosen();
}

const LibraryProfile* ProfileLibraryDialog::Chosen() const {
  const int row = find(kList).currentIndex();
  if (row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
  return &shown_[static_cast<std::size_t>(row)];
}

// The buttons that work on the chosen profile; a refusal the user can see
// coming is a disabled button whose tooltip says why.
void ProfileLibraryDialog::ShowChosen() {
  const LibraryProfile* chosen = Chosen();
  // Library indices below kFixedProfiles are the mouse's own, which cannot be renamed or deleted.
  const bool fixed = chosen && chosen->index < LibraryAccess::kFixedProfiles;
  const auto offer = [this](const QString& name, bool enabled, const QString& why,
                            const char* tipKey) {
    find(name).setEnabled(enabled);
    // A disabled button with a reason shows the reason; otherwise the button's usual tip.
    find(name).setToolTip(enabled || why.isEmpty() ? Text(tipKey) : why);
  };
  offer(kDuplicate, chosen, {}, "ui_tip_library_duplicate");
  offer(kExport, chosen, {}, "ui_tip_library_export");
  offer(kUse, chosen && !chosen->selected, {}, "ui_tip_library_use");
  offer(kRename, chosen && !fixed, fixed ? Text("ui_library_tip_fixed") : QString(),
        "ui_tip_library_rename");
  // Fixed is checked first, so a fixed profile in use gives the fixed reason.
  const QString noDelete = fixed                        ? Text("ui_library_tip_fixed")
                           : chosen && chosen->selected ? Text("ui_library_tip_in_use")
                                                        : QString();
  offer(kDelete, chosen && !fixed && !chosen->selected, noDelete, "ui_tip_library_delete");
}

std::string ProfileLibraryDialog::TypedName() const {
  return find(kNameEdit).text().toStdString();
}

// "<name> copy", then "<name> copy 2" and on until no profile has it.
std::string ProfileLibraryDialog::CopyName(const std::string& of) const {
  const std::string base = Text("ui_library_copy_name").arg(Qs(of)).toStdString();
  std::string name = base;
  // Taken names are compared case-insensitively with shown_: with "A copy" and "A copy 2" taken,
  // the result is "A copy 3".
  for (int n = 2;; ++n) {
    const bool taken = std::any_of(shown_.begin(), shown_.end(),
                                   [&](const LibraryProfile& p) { return SameName(p.name, name); });
    if (!taken) return name;
    name = base + " " + std::to_string(n);
  }
}

void ProfileLibraryDialog::New() {
  const int from = find(kSource).currentIndex();
  ProfileSource source;
  // Only the chosen-profile source needs a row; without one the click does nothing.
  if (from == kFromChosen) {
    const LibraryProfile* chosen = Chosen();
    if (!chosen) return;
    source = {ProfileSource::Kind::Profile, chosen->index};
  } else if (from >= kFirstFactory) {
    source = {ProfileSource::Kind::Factory, from - kFirstFactory};
  } else if (from == kFromCurrent) {
    source = {ProfileSource::Kind::Current, 0};
  } else {
    return;  // nothing chosen in the combo
  }
  const std::string name = TypedName();
  // The typed name goes as is; an unusable one comes back as a refusal for Ended to show.
  Ended(library_.create(name, source), "ui_library_added", name);
}

void ProfileLibraryDialog::Duplicate() {
  const LibraryProfile* chosen = Chosen();
  if (!chosen) return;
  const std::string typed = TypedName();
  // An empty field duplicates under the first free copy name.
  const std::string name = typed.empty() ? CopyName(chosen->name) : typed;
  Ended(library_.create(name, {ProfileSource::Kind::Profile, chosen->index}), "ui_library_added",
        name);
}

void ProfileLibraryDialog::Rename() {
  const LibraryProfile* chosen = Chosen();
  if (!chosen) return;
  const std::string name = TypedName();
  Ended(library_.rename(chosen->index, name), "ui_library_renamed", name);
}

void ProfileLibraryDialog::Delete() {
  const LibraryProfile* chosen = Chosen();
  if (!chosen) return;
  // Copied out: Ended rebuilds shown_, which would leave chosen, and a reference to its name,
  // dangling.
  const int index = chosen->index;
  const std::string name = chosen->name;
  const std::vector<std::string> rules = library_.rulesChoosing(index);
  if (!rules.empty()) {
    QStringList ids;
    for (const std::string& id : rules) ids << Qs(id);
    const QString question = Text("ui_library_delete_rules").arg(ids.join(QStringLiteral(", ")));
    // A profile that rules still choose is deleted only after answer 1 in the question box.
    if (ShowMessageBox(this, question, false) != 1) return;
  }
  const LibraryAnswer answer = library_.remove(index);
  Ended(answer, "ui_library_deleted", name);
}

void ProfileLibraryDialog::Import() {
  // Import uses the typed name; a cancelled file dialog changes nothing.
  const std::string name = TypedName();
  const std::optional<QString> source =
      files_.open(this, {QLatin1String(kPattern)}, QLatin1String(kSuffix));
  if (!source) return;
  Ended(library_.importAsNew(LocalPath(*source), name), "ui_library_added", name);
}

void ProfileLibraryDialog::Export() {
  const LibraryProfile* chosen = Chosen();
  if (!chosen) return;
  // Copied for the same reason as in Delete: Ended replaces shown_.
  const int index = chosen->index;
  const std::string name = chosen->name;
  const std::optional<QString> target =
      files_.save(this, {QLatin1String(kPattern)}, QLatin1String(kSuffix));
  if (!target) return;
  Ended(library_.exportTo(index, LocalPath(*target)), "ui_library_exported", name);
}

void ProfileLibraryDialog::Use() {
  const LibraryProfile* chosen = Chosen();
  if (!chosen) return;
  const std::string name = chosen->name;
  Ended(library_.use(chosen->index), "ui_library_used", name);
}

void ProfileLibraryDialog::Ended(const LibraryAnswer& answer, const char* doneKey,
                                 const std::string& name) {
  if (!answer.done) {
    // The detail goes only to the trace; the user sees the text key's message.
    if (!answer.detail.empty()) Trace(answer.detail);
    ShowMessageBox(this, Qs(answer.textKey), true);
    return;
  }
  // Each profile's file is read once: the same list finds the name and is
  // shown.
  std::vector<LibraryProfile> profiles = library_.profiles();
  // Chosen() still reads the old rows here; a profile named `name` in the new list overrides it,
  // the last such one winning.
  int index = Chosen() ? Chosen()->index : -1;
  for (const LibraryProfile& profile : profiles)
    if (SameName(profile.name, name)) index = profile.index;
  ShowList(index, std::move(profiles));
  // The name is used: the next profile starts from an empty field.
  find(kNameEdit).setText(QString());
  // The done text's %1 is the name acted on.
  find(kStatus).setText(Text(doneKey).arg(Qs(name)));
}

}  // namespace r931
