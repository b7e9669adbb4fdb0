#include "app/MainWnd.h"

#include "app/SkinFrame.h"
#include "base/Trace.h"
#include "profiles/IniFile.h"
#include "profiles/LanguageSettings.h"
#include "ui/SkinPictures.h"

namespace r931 {

void CMainWnd::OpenSkinChooser() {
  if (skinFrame_) skinFrame_->close();
  skinFrame_ = CSkinFrame::Open(
      this, skinButton_, SkinFrameServices{skinObserver_, services_.fileDialogs, paths_.MainIni()});
}

CSkinFrame* CMainWnd::skinFrame() const {
  return skinFrame_.data();
}

int CMainWnd::OnSkinChanged(SkinChangedParam change) {
  if (change.useColor) {
    const Control rootControl = find(QLatin1String(names::kRoot));
    rootControl.setBkImage(QString());
    rootControl.setBkColor(QColor::fromRgba(change.color));
  } else {
    ShowBackgroundPicture(QString::fromStdString(change.image));
  }
  return 1;
}

// Only FLAGS 1 names a picture to restore; whatever IMAGE holds, the start
// goes on, with the layout's own background when it names no picture.
void CMainWnd::RestoreSkinBackground() {
  const std::filesystem::path mainIni = paths_.MainIni();
  if (ReadIniInt(mainIni, mainini::kSection, mainini::kFlags, 0) != 1) return;
  ShowBackgroundPicture(QString::fromStdString(
      ReadIniString(mainIni, mainini::kSection, mainini::kImage, mainini::kDefault)));
}

// A name that is no picture (a folder, a pipe, a text) would leave a blank
// window behind: the background stays as it is.
void CMainWnd::ShowBackgroundPicture(const QString& image) {
  const Control rootControl = find(QLatin1String(names::kRoot));
  if (!rootControl) return;
  if (!SkinPictures::canShow(image)) {
    Trace("no background picture at \"" + image.toStdString() + "\"");
    return;
  }
  rootControl.setBkColor(QColor::fromRgba(0));
  rootControl.setBkImage(image);
}

}  // namespace r931
