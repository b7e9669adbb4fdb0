#pragma once

// The background chooser: a small popup under the main window's skin
// button. A choice is published to every window that shows the skin's
// background; a picture of the layout (and the reset) is also stored in
// main.ini, so that the next start shows it again. The popup never takes
// the keyboard focus, stays open after a choice and closes at the next
// click anywhere else in the program, when the program loses the focus, or
// with the main window.

#include <QString>

#include <filesystem>
#include <memory>

#include "app/ControlNames.h"
#include "ui/SkinChangedParam.h"
#include "ui/WindowBase.h"

namespace r931 {

class FileDialogs;

struct SkinFrameServices {
  std::shared_ptr<SkinObserver> observer;
  // Asks for a picture of the user's own.
  std::shared_ptr<FileDialogs> fileDialogs;
  std::filesystem::path mainIni;
};

class CSkinFrame : public WindowBase {
  Q_OBJECT
 public:
  static constexpr const char* kTitle = "skinframe";
  // What the reset publishes and stores: the main layout's own background.
  static constexpr const char* kDefaultImage = "common/background.png";

  // Builds the popup as a window of `mainWindow`, right edge on the right
  // edge of `anchor`, just below it, and shows it. It deletes itself when
  // closed. Null (and a trace) when the layout cannot be built.
  static CSkinFrame* Open(QWidget* mainWindow, const Control& anchor, SkinFrameServices services);

  QString GetSkinFile() const override { return QLatin1String(names::kSkinChooserLayoutId); }
  void InitWindow() override;
  void Notify(const Notification& notification) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit CSkinFrame(SkinFrameServices services);
  void PlaceUnder(const QWidget* anchor);
  void Publish(const SkinChangedParam& change) const;
  // FLAGS and IMAGE of "SKINIMAGE" in one write.
  void Store(const char* flags, const std::string& image) const;
  void ChooseOwnPicture();

  SkinFrameServices services_;
};

}  // namespace r931
