// r931-tray-preview: the tray icon's menu with its Profiles submenu open,
// rendered to a PNG as the program builds it (the skin's tray menu file,
// the program's entries, the chosen language's texts and the skin's style
// sheet), on Qt's offscreen platform, for a sample library of profiles.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextStream>

#include <fstream>

#include "app/ControlNames.h"
#include "app/TrayMenu.h"
#include "app/TrayProfilesMenu.h"
#include "profiles/LanguageSettings.h"
#include "ui/Skin.h"
#include "ui/WindowBase.h"

namespace {

// Stub owner for the tray menu: it names no skin file and drops every notification it receives.
class Owner : public r931::WindowBase {
 public:
  QString GetSkinFile() const override { return {}; }
  void Notify(const r931::Notification&) override {}
};

// Seven profiles, the fifth in use; nothing changes.
class SampleLibrary final : public r931::LibraryAccess {
 public:
  std::vector<r931::LibraryProfile> profiles() const override {
    std::vector<r931::LibraryProfile> out;
    const char* const names[] = {"profile0", "profile1", "profile2",  "Arena",
                                 "Racing",   "Strategy", "Quake Live"};
    // The seven names are kept in order, each entry's first field is its index 0 to 6, and only
    // index 4 ("Racing") gets true.
    for (int i = 0; i < 7; ++i) out.push_back({i, names[i], i == 4, {}, {}});
    return out;
  }
  r931::LibraryAnswer create(const std::string&, r931::ProfileSource) override { return {}; }
  r931::LibraryAnswer rename(int, const std::string&) override { return {}; }
  std::vector<std::string> rulesChoosing(int) const override { return {}; }
  r931::LibraryAnswer remove(int) override { return {}; }
  r931::LibraryAnswer importAsNew(const std::filesystem::path&, const std::string&) override {
    return {};
  }
  r931::LibraryAnswer exportTo(int, const std::filesystem::path&) override { return {}; }
  r931::LibraryAnswer use(int) override { return {}; }
};

// Prints the message to stderr with the tool's prefix and returns 2, which main passes on as the
// exit status.
int fail(const QString& text) {
  QTextStream(stderr) << "r931-tray-preview: " << text << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before QApplication is constructed, because the platform plugin is picked then;
  // offscreen lets the tool run with no display.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  // Expects exactly two arguments after the program name: a language code of en or cn, and the
  // output path.
  if (args.size() != 3 || (args[1] != QLatin1String("en") && args[1] != QLatin1String("cn")))
    return fail(QStringLiteral("usage: r931-tray-preview en|cn OUT.png"));
  r931::Skin& skin = r931::Skin::instance();
  skin.setFolder(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("skin")));
  QString error;
  // The loads run in order and stop at the first failure, whose message lands in error; cn loads
  // lan_cn.xml.
  if (!skin.loadResources(&error) ||
      !skin.loadLanguage(QStringLiteral("lan_%1.xml").arg(args[1]), &error) ||
      !skin.loadStyles(&error))
    return fail(error);
  // Applied application-wide, so the menus built below pick up the skin's style.
  app.setStyleSheet(skin.applicationStyleSheet());

  // The close entry's text follows main.ini's language flag.
  QTemporaryDir folder;
  const std::filesystem::path mainIni = folder.filePath(QStringLiteral("main.ini")).toStdString();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the close entry is made; en writes 0 and cn writes 1.
  std::ofstream(mainIni) << '[' << r931::mainini::kSection << "]\n"
                         << r931::mainini::kLanguage << '='
                         << (args[1] == QLatin1String("en") ? 0 : 1) << '\n';
  Owner owner;
  SampleLibrary library;
  r931::TrayMenu tray(owner, QLatin1String(r931::names::kTrayMenu));
  tray.add(r931::MakeCloseEntry(mainIni, [] {}));
  tray.add(r931::MakeProfileEntries(library, {}));
  // The QPointer turns null if the menu is destroyed, which the next check catches.
  QPointer<r931::PopupMenu> menu = tray.open(QPoint(20, 20 + r931::TrayMenu::kRaise));
  if (!menu) return fail(QStringLiteral("no tray menu"));
  QAction* profiles = menu->entry(QLatin1String(r931::names::kTrayProfilesEntry));
  if (!profiles || !profiles->menu()) return fail(QStringLiteral("no Profiles submenu"));
  // Sizes the unshown widgets so that grab() captures their full extent.
  menu->adjustSize();
  QMenu* submenu = profiles->menu();
  submenu->adjustSize();
  const QImage top = menu->grab().toImage();
  const QImage sub = submenu->grab().toImage();
  // The submenu beside its entry, as it opens.
  const QRect entry = menu->actionGeometry(profiles);
  // The submenu overlaps the menu's right edge by 4 pixels and starts 4 above the entry; a
  // 200-wide menu with the entry at y=60 puts it at (196,56).
  const QPoint at(top.width() - 4, entry.top() - 4);
  QImage picture(at.x() + sub.width(), std::max(top.height(), at.y() + sub.height()),
                 QImage::Format_ARGB32);
  // Areas outside both menus stay transparent in the PNG.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.drawImage(0, 0, top);
  painter.drawImage(at, sub);
  // Drawing is finished before the image is saved.
  painter.end();
  if (!picture.save(args[2], "PNG")) return fail(QStringLiteral("cannot write ") + args[2]);
  return 0;
}
