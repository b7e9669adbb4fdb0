#pragma once

// What the small dialogs (the macro ones, the application rules) share:
// each is a frameless window from
// its own layout, owned by the main window, centred on it and run modally
// for one answer. Its caller reads confirmed() and the dialog's value after
// Run returns. Only a click on the layout's confirm button confirms; every
// other ending (its cancel button, the window manager, the main window
// closing modal windows as it closes) leaves confirmed() false.

#include <QString>

#include <initializer_list>

#include "ui/WindowBase.h"

namespace r931 {

class MacroDialog : public WindowBase {
  Q_OBJECT
 public:
  // Codes ShowModal returns.
  static constexpr int kClosedCancelled = 0;
  static constexpr int kClosedConfirmed = 1;

  // Builds the dialog owned by `owner`, centres it and runs it until it
  // closes; returns confirmed(). A layout that cannot be built is reported
  // and answers false without showing anything.
  bool Run(QWidget* owner);

  bool confirmed() const { return confirmed_; }
  // The window's title, which desktop tools find it by.
  QString title() const { return title_; }

 protected:
  explicit MacroDialog(const char* title);

  // Ends the modal run with the answer.
  void Finish(bool confirmed);
  // Reports each of `names` the layout lacks: the dialog then cannot work.
  void ReportMissing(std::initializer_list<QString> names) const;

  void mousePressEvent(QMouseEvent* event) override;

 private:
  QString title_;
  bool confirmed_ = false;
};

}  // namespace r931
