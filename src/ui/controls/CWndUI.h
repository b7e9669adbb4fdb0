#pragma once

#include <QPointer>
#include <QWidget>

namespace r931 {

// Keeps a hosted window on this control's rectangle: moved and sized with
// the control, shown and hidden with it.
class CWndUI : public QWidget {
  Q_OBJECT
 public:
  explicit CWndUI(QWidget* parent = nullptr);

  // The hosted window (not owned); nullptr detaches.
  void attach(QWidget* hosted);
  QWidget* hosted() const { return hosted_; }

  // Moves, sizes and shows or hides the hosted window to match the control.
  void keepHosted();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QPointer<QWidget> hosted_;
};

}  // namespace r931
