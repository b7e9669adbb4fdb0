#include "app/SkinFrame.h"

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include "base/Trace.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"
#include "ui/FileDialogs.h"

namespace r931 {
namespace {

using namespace names;

constexpr int kImagePage = 0;
constexpr int kColourPage = 1;

}  // namespace

CSkinFrame::CSkinFrame(SkinFrameServices services) : services_(std::move(services)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

CSkinFrame* CSkinFrame::Open(QWidget* mainWindow, const Control& anchor,
                             SkinFrameServices services) {
  auto* frame = new CSkinFrame(std::move(services));
  const Qt::WindowFlags flags =
      Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
  if (!frame->Create(mainWindow, QString::fromLatin1(kTitle), flags)) {
    Trace("skin chooser: " + frame->lastError().toStdString());
    delete frame;
    return nullptr;
  }
  if (const QWidget* button = anchor.widget()) frame->PlaceUnder(button);
  // Every click of the program passes here first: one outside the frame
  // closes it, as the focus it never takes would be lost elsewhere.
  qApp->installEventFilter(frame);
  frame->show();
  return frame;
}

void CSkinFrame::InitWindow() {
  // Clicks on the frame must leave the keyboard where it was.
  for (QWidget* child : findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
}

void CSkinFrame::PlaceUnder(const QWidget* anchor) {
  const QPoint bottomRight = anchor->mapToGlobal(QPoint(anchor->width(), anchor->height()));
  move(bottomRight.x() - width(), bottomRight.y());
}

bool CSkinFrame::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: {
      const auto* widget = qobject_cast<const QWidget*>(watched);
      if (widget && widget->window() != this) close();
      break;
    }
    case QEvent::Hide:
    case QEvent::Close:
      if (watched == parentWidget()) close();
      break;
    case QEvent::ApplicationStateChange:
      if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() !=
          Qt::ApplicationActive) {
        close();
      }
      break;
    default:
      break;
  }
  return false;
}

void CSkinFrame::Notify(const Notification& n) {
  if (!n.is(notify::kClick)) return;
  // Pictures and colours share their names: each click reads its own
  // button.
  const Control sender(n.sender);
  if (n.from(Name(kSkinImageButton))) {
    const std::string image = sender.userData().toStdString();
    if (image.empty()) return;
    Publish(SkinChangedParam{false, 0, image});
    Store("1", image);
  } else if (n.from(Name(kSkinColourButton))) {
    const QColor colour = sender.bkColor();
    if (!colour.isValid()) return;
    Publish(SkinChangedParam{true, colour.rgba(), {}});
  } else if (n.from(Name(kSkinColour))) {
    find(Name(kSkinTab)).selectIndex(kColourPage);
  } else if (n.from(Name(kSkinImage))) {
    find(Name(kSkinTab)).selectIndex(kImagePage);
  } else if (n.from(Name(kSkinReset))) {
    Publish(SkinChangedParam{false, 0, kDefaultImage});
    Store("0", kDefaultImage);
  } else if (n.from(Name(kSkinCustom))) {
    ChooseOwnPicture();
  }
}

void CSkinFrame::Publish(const SkinChangedParam& change) const {
  if (services_.observer) services_.observer->Publish(change);
}

void CSkinFrame::Store(const char* flags, const std::string& image) const {
  const FileWriteResult written = EditIniFile(services_.mainIni, [&](IniFile& file) {
    return file.SetStrings(mainini::kSection, {{mainini::kFlags, flags}, {mainini::kImage, image}});
  });
  // The running program shows the choice all the same; only the next
  // start will not.
  if (!written) Trace("the background choice is not stored: " + written.message);
}

void CSkinFrame::ChooseOwnPicture() {
  // The dialog runs once this click has been handled, and with nothing of
  // the frame: the frame closes at the first click in the dialog and may be
  // deleted long before the dialog returns.
  QObject* context = parentWidget() ? static_cast<QObject*>(parentWidget()) : qApp;
  QTimer::singleShot(0, context, [services = services_] {
    // Copies: the timer's slot may go with the main window while the
    // dialog is open.
    const std::shared_ptr<SkinObserver> observer = services.observer;
    const std::shared_ptr<FileDialogs> dialogs = services.fileDialogs;
    if (!dialogs) return;
    const std::optional<QString> chosen = dialogs->open(
        nullptr, {QStringLiteral("*.png"), QStringLiteral("*.*")}, QStringLiteral("png"));
    if (!chosen || !observer) return;
    observer->Publish(SkinChangedParam{false, 0, chosen->toStdString()});
  });
}

}  // namespace r931
