#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

#include "ui/Control.h"
#include "ui/Notification.h"
#include "ui/Ui.h"
#include "ui/WindowMessage.h"

class QEventLoop;
class QTimer;

namespace r931 {

// A window built from a skin layout. A subclass names its layout, may
// build page tags of its own, and hears about its controls through Notify,
// its own messages through HandleMessage and its timers through OnTimer.
class WindowBase : public QWidget {
  Q_OBJECT
 public:
  WindowBase();
  ~WindowBase() override;

  // Builds the layout as a top-level window owned by `owner` (may be
  // nullptr) with exactly `title`. Calls InitWindow once the layout is
  // built. false (with lastError()) when the layout cannot be built.
  bool Create(QWidget* owner, const QString& title,
              Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint);
  QString lastError() const { return lastError_; }
  QWidget* owner() const { return parentWidget(); }

  // The layout: a res.xml id ("XML_MSG") or a file name.
  virtual QString GetSkinFile() const = 0;
  // Builds the widget for a placeholder's tag; nullptr keeps the placeholder.
  // By default the known page tags are built from their layout files, and
  // "CircleProgress" and "DeviceKeyButton" become those custom controls.
  virtual QWidget* CreateControl(const QString& tag, QWidget* parent = nullptr);
  virtual void InitWindow() {}
  virtual void Notify(const Notification& notification);
  // Returns true when the message was handled.
  virtual bool HandleMessage(const WindowMessage& message);
  virtual void OnTimer(int id);

  // Controls of this window, found by name without regard to case. A name
  // that lies on a page not built yet builds the pages first, so callers
  // never see the difference; ui() builds them all.
  Ui ui() const;
  Control find(const QString& name) const;
  // The control when it is built already; never builds a page.
  Control findBuilt(const QString& name) const;
  Control root() const { return Control(root_); }

  // Periodic timers by id, like the platform's window timers: arming a
  // running timer restarts it. Safe to call from any thread.
  void SetTimer(int id, int milliseconds);
  void KillTimer(int id);
  bool IsTimerActive(int id) const;

  // Messages: posted ones arrive later on the UI thread (safe from any
  // thread); sent ones are handled at once.
  void PostMessage(unsigned id, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
  void PostMenuMessage(const MenuCommand& command);
  bool SendMessage(unsigned id, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

  // Closes the window, ending ShowModal with `code`.
  void Close(int code = 0);
  // Shows the window and runs a nested loop until it is closed; returns the
  // code it was closed with (0 when closed by the window manager).
  int ShowModal();
  bool IsModal() const { return loop_ != nullptr; }
  // Modal loops running over this window now (ModalScope): its dialogs,
  // message boxes and file choosers, and theirs in turn.
  int OpenModals() const { return openModals_; }
  void CenterWindow();
  void ShowWindow(bool show = true);

  // Hands a notification to Notify (used by the event wiring).
  void deliver(const Notification& notification);

  // Builds every page still waiting for its first showing.
  void BuildAllPages();

 protected:
  // Set before Create: pages on the hidden pages of a stacked widget are
  // built when first shown (or first looked into), not with the window.
  void SetBuildPagesOnFirstShow(bool later) { pagesOnFirstShow_ = later; }
  // A page was built after the window: show what it shows from the start.
  virtual void OnPageBuilt(QWidget* page);
  // The last modal loop over this window ended (OpenModals() is 0 again).
  virtual void OnModalsClosed() {}

  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  friend class ModalScope;
  void ModalOpened() { ++openModals_; }
  void ModalClosed();

  struct WaitingPage {
    QPointer<QWidget> placeholder;
    QString tag;
  };
  QWidget* BuildOrWait(const QString& tag, QWidget* placeholder);
  void WatchStacks();
  // Builds the waiting pages inside `area` (all of them for nullptr).
  void BuildPages(const QWidget* area);

  QWidget* root_ = nullptr;
  bool pagesOnFirstShow_ = false;
  std::vector<WaitingPage> waitingPages_;
  QString lastError_;
  std::map<int, QTimer*> timers_;
  QEventLoop* loop_ = nullptr;
  int closeCode_ = 0;
  int openModals_ = 0;
  bool initSent_ = false;
};

}  // namespace r931
