#include "app/WindowBackground.h"

#include "app/ControlNames.h"
#include "app/SkinFrame.h"
#include "base/Trace.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"
#include "ui/SkinPictures.h"
#include "ui/WindowBase.h"

namespace r931 {

WindowBackground::WindowBackground(WindowBase& window, std::shared_ptr<SkinObserver> observer,
                                   std::shared_ptr<FileDialogs> fileDialogs,
                                   std::filesystem::path mainIni)
    : window_(window),
      observer_(observer ? std::move(observer) : std::make_shared<SkinObserver>()),
      fileDialogs_(std::move(fileDialogs)),
      mainIni_(std::move(mainIni)) {}

// A chooser's late answer (its file dialog outlives the frame) may still
// publish to the observer: this background is no receiver any more.
WindowBackground::~WindowBackground() {
  DetachFromAll();
}

void WindowBackground::attach() {
  observer_->AttachReceiver(this);
}

void WindowBackground::openChooser(const Control& anchor) {
  if (chooser_) chooser_->close();
  chooser_ =
      CSkinFrame::Open(&window_, anchor, SkinFrameServices{observer_, fileDialogs_, mainIni_});
}

CSkinFrame* WindowBackground::chooser() const {
  return chooser_.data();
}

int WindowBackground::OnSkinChanged(SkinChangedParam change) {
  if (change.useColor) {
    const Control root = window_.find(QLatin1String(names::kRoot));
    root.setBkImage(QString());
    root.setBkColor(QColor::fromRgba(change.color));
  } else {
    ShowPicture(QString::fromStdString(change.image));
  }
  return 1;
}

void WindowBackground::restore() {
  if (ReadIniInt(mainIni_, mainini::kSection, mainini::kFlags, 0) != 1) return;
  ShowPicture(QString::fromStdString(
      ReadIniString(mainIni_, mainini::kSection, mainini::kImage, mainini::kDefault)));
}

// A name that is no picture (a folder, a pipe, a text) would leave a blank
// window behind: the background stays as it is.
void WindowBackground::ShowPicture(const QString& image) {
  const Control root = window_.find(QLatin1String(names::kRoot));
  if (!root) return;
  if (!SkinPictures::canShow(image)) {
    Trace("no background picture at \"" + image.toStdString() + "\"");
    return;
  }
  root.setBkColor(QColor::fromRgba(0));
  root.setBkImage(image);
}

}  // namespace r931
