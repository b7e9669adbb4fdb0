#pragma once

// The main window's background: the picture or colour the background
// chooser publishes, the chooser itself while it is open, and the stored
// picture shown again at start. It is the window's receiver of the
// chooser's changes, detached when it goes.

#include <QPointer>
#include <QString>

#include <filesystem>
#include <memory>

#include "ui/Control.h"
#include "ui/SkinChangedParam.h"

namespace r931 {

class CSkinFrame;
class FileDialogs;
class WindowBase;

class WindowBackground final : public SkinReceiver {
 public:
  WindowBackground(WindowBase& window, std::shared_ptr<SkinObserver> observer,
                   std::shared_ptr<FileDialogs> fileDialogs, std::filesystem::path mainIni);
  ~WindowBackground() override;

  // Starts taking the chooser's changes.
  void attach();
  // The picture main.ini names, when FLAGS is 1; whatever IMAGE holds, the
  // start goes on, with the layout's own background when it names none.
  void restore();
  // Opens the chooser below `anchor`, closing one already open.
  void openChooser(const Control& anchor);

  // A colour, or a picture (relative to the skin folder, or a full path).
  // A picture that cannot be shown leaves the background as it is.
  int OnSkinChanged(SkinChangedParam change) override;

  const std::shared_ptr<SkinObserver>& observer() const { return observer_; }
  // The chooser while it is open.
  CSkinFrame* chooser() const;

 private:
  void ShowPicture(const QString& image);

  WindowBase& window_;
  std::shared_ptr<SkinObserver> observer_;
  std::shared_ptr<FileDialogs> fileDialogs_;
  std::filesystem::path mainIni_;
  QPointer<CSkinFrame> chooser_;  // deletes itself when closed
};

}  // namespace r931
