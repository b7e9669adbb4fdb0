// r931-skin-preview: renders one layout (or popup menu) of the skin to a PNG, built exactly
// as the program builds it (page tags expanded, pictures and texts of the
// chosen language resolved), on Qt's offscreen platform. Problems (a layout
// that does not load, a missing picture, an unknown text key, a warning
// from the loader) are listed on standard error and make the exit non-zero.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QTextStream>
#include <QXmlStreamReader>

#include <cstdio>
#include <filesystem>
#include <optional>

#include "app/ProfilePreview.h"
#include "ui/PopupMenu.h"
#include "ui/Skin.h"
#include "ui/WindowBase.h"

namespace {

QStringList gWarnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  gWarnings << message;
}

class PreviewWindow : public r931::WindowBase {
 public:
  explicit PreviewWindow(QString layout) : layout_(std::move(layout)) {}
  QString GetSkinFile() const override { return layout_; }
  // The pages' share of the notifications, while a profile is shown.
  void Notify(const r931::Notification& notification) override {
    if (profile) profile->Notify(notification);
  }

  r931::ProfilePreview* profile = nullptr;

 private:
  QString layout_;
};

bool isMenuFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader xml(&file);
  return xml.readNextStartElement() && xml.name() == QLatin1String("Menu");
}

int fail(const QString& message, int code) {
  QTextStream(stderr) << "r931-skin-preview: " << message << '\n';
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Never needs a display, and never reads or writes the user's settings.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  qInstallMessageHandler(collectWarnings);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Renders a layout of the skin to a PNG file."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("language"), QStringLiteral("en or cn (default en)."),
                    QStringLiteral("lang"), QStringLiteral("en")});
  parser.addOption({QStringLiteral("skin"),
                    QStringLiteral("The skin folder (default: skin/ "
                                   "beside this program)."),
                    QStringLiteral("dir")});
  parser.addOption({QStringLiteral("profile"),
                    QStringLiteral("Fill the settings pages from this "
                                   "profile file, as the program shows a loaded profile."),
                    QStringLiteral("file")});
  parser.addPositionalArgument(QStringLiteral("LAYOUT"),
                               QStringLiteral("A layout file (Mouse_DPI.xml) or a res.xml id "
                                              "(XML_MAIN)."));
  parser.addPositionalArgument(QStringLiteral("OUT.png"), QStringLiteral("The picture to write."));
  parser.process(app);
  const QStringList args = parser.positionalArguments();
  if (args.size() != 2)
    return fail(QStringLiteral("usage: r931-skin-preview [--language en|cn] "
                               "[--skin DIR] [--profile FILE] LAYOUT OUT.png"),
                2);
  const QString language = parser.value(QStringLiteral("language"));
  if (language != QLatin1String("en") && language != QLatin1String("cn")) {
    return fail(QStringLiteral("unknown language \"%1\" (en or cn)").arg(language), 2);
  }
  const QString folder = parser.isSet(QStringLiteral("skin"))
                             ? parser.value(QStringLiteral("skin"))
                             : QDir(QCoreApplication::applicationDirPath()).filePath("skin");
  if (!QDir(folder).exists()) return fail(QStringLiteral("no skin folder %1").arg(folder), 2);

  r931::Skin& skin = r931::Skin::instance();
  skin.setFolder(folder);
  QStringList problems;
  QString error;
  if (!skin.loadResources(&error)) problems << error;
  if (!skin.loadLanguage(QStringLiteral("lan_%1.xml").arg(language), &error)) problems << error;
  if (!skin.loadStyles(&error)) problems << error;
  app.setStyleSheet(skin.applicationStyleSheet());

  QImage picture;
  PreviewWindow window(args[0]);
  std::optional<r931::ProfilePreview> profile;  // goes before the window
  if (isMenuFile(skin.filePath(skin.layoutFile(args[0])))) {
    // A popup menu file: rendered as the menu would open.
    QPointer<r931::PopupMenu> menu = r931::PopupMenu::create(nullptr, args[0], &error);
    if (!menu) return fail(error, 2);
    menu->adjustSize();
    picture = menu->grab().toImage();
    delete menu;
  } else {
    if (!window.Create(nullptr, QStringLiteral("preview"))) {
      problems << window.lastError();
      for (const QString& p : problems) QTextStream(stderr) << "r931-skin-preview: " << p << '\n';
      return 2;
    }
    if (parser.isSet(QStringLiteral("profile"))) {
      profile.emplace(window);
      window.profile = &*profile;
      const QString file = parser.value(QStringLiteral("profile"));
      if (!profile->Show(std::filesystem::path(file.toStdString()), &error)) return fail(error, 2);
    }
    window.show();
    QCoreApplication::processEvents();
    picture = window.grab().toImage();
    for (const QString& key : skin.missingKeys(&window)) {
      problems << QStringLiteral("unknown text key \"%1\"").arg(key);
    }
  }
  if (picture.isNull()) {
    // Nothing to show (a menu whose entries all come at run time).
    picture = QImage(1, 1, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
  }
  picture = picture.convertToFormat(QImage::Format_ARGB32);
  if (!picture.save(args[1], "PNG")) problems << QStringLiteral("cannot write %1").arg(args[1]);

  for (const QString& p : skin.takeProblems()) {
    if (!problems.contains(p)) problems << p;
  }
  problems << gWarnings;
  problems.removeDuplicates();
  for (const QString& p : problems) QTextStream(stderr) << "r931-skin-preview: " << p << '\n';
  return problems.isEmpty() ? 0 : 1;
}
