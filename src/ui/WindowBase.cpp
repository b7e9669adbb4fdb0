/*
 * Base of the windows built from a skin. Create loads the skin into a root widget laid out edge to
 * edge and wires its events. It can defer pages that sit on hidden stack pages until their page is
 * shown or a lookup needs them. Windows get numbered messages with two integer arguments, either
 * posted through a private event type or sent by a direct call to HandleMessage. They also get
 * numbered timers backed by QTimers made on first use. ShowModal runs a nested event loop that
 * closeEvent or the destructor ends with the close code.
 */
#include "ui/WindowBase.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "ui/EventWiring.h"
#include "ui/ModalAnswerer.h"
#include "ui/ModalScope.h"
#include "ui/PageTags.h"
#include "ui/SkinLoader.h"

namespace r931 {
namespace {

// The one answerer for the whole process. install swaps it in and returns the previous one, so a
// caller can put that back.
ModalAnswerer* gAnswerer = nullptr;

// Root property: height of the band at the top of the window by which the
// user drags a frameless window.
constexpr char kCaptionProperty[] = "caption";

class MessageEvent : public QEvent {
 public:
  static QEvent::Type kind() {
    // The event type is registered once, on first use, so every MessageEvent carries the same type
    // that event() compares against.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }
  explicit MessageEvent(WindowMessage message) : QEvent(kind()), message(std::move(message)) {}
  WindowMessage message;
};

}  // namespace

ModalAnswerer* ModalAnswerer::install(ModalAnswerer* answerer) {
  ModalAnswerer* previous = gAnswerer;
  gAnswerer = answerer;
  return previous;
}

ModalAnswerer* ModalAnswerer::current() {
  return gAnswerer;
}

WindowBase::WindowBase() : QWidget(nullptr) {}

WindowBase::~WindowBase() {
  // A window destroyed while its ShowModal loop runs ends that loop with the current close code.
  // ShowModal then finds `self` null and leaves loop_ alone.
  if (loop_) loop_->exit(closeCode_);
}

bool WindowBase::Create(QWidget* owner, const QString& title, Qt::WindowFlags flags) {
  // Qt::Window is always added, so the widget stays a top-level window even when it has an owner.
  setParent(owner, flags | Qt::Window);
  setWindowTitle(title);
  if (root_) {
    lastError_ = QStringLiteral("the window is already created");
    return false;
  }
  SkinLoader loader(
      [this](const QString& tag, QWidget* placeholder) { return BuildOrWait(tag, placeholder); });
  // The loader's callback builds each tag or defers it. On failure, lastError_ holds the loader's
  // message.
  root_ = loader.build(GetSkinFile(), this, &lastError_);
  if (!root_) return false;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(root_);
  // The window takes the root's size, grown to at least the root's minimum size hint.
  resize(root_->size().expandedTo(root_->minimumSizeHint()));
  EventWiring::wire(root_);
  // This runs after the build because the build fills waitingPages_ and sets root_.
  WatchStacks();
  InitWindow();
  return true;
}

namespace {

// True when `widget` sits on a page of a stacked widget that is not the
// shown one.
bool OnHiddenStackPage(const QWidget* widget, const QWidget* root) {
  for (const QWidget* w = widget; w && w != root; w = w->parentWidget()) {
    const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget());
    if (stack && stack->currentWidget() != w) return true;
  }
  return false;
}

}  // namespace

QWidget* WindowBase::BuildOrWait(const QString& tag, QWidget* placeholder) {
  // A tag is deferred only when deferral is on, the tag names a page file and its placeholder sits
  // on a hidden stack page. Returning null leaves the placeholder in place. During the first build
  // root_ is still null, so the hidden-page walk stops at the window.
  if (pagesOnFirstShow_ && !pageFileForTag(tag).isEmpty() &&
      OnHiddenStackPage(placeholder, root_ ? root_ : this)) {
    waitingPages_.push_back(WaitingPage{placeholder, tag});
    return nullptr;
  }
  return CreateControl(tag, placeholder->parentWidget());
}

void WindowBase::WatchStacks() {
  if (waitingPages_.empty()) return;
  // Every stack under the root is watched, and showing any of its pages builds whatever waits
  // inside that page.
  for (QStackedWidget* stack : root_->findChildren<QStackedWidget*>()) {
    connect(stack, &QStackedWidget::currentChanged, this,
            [this, stack](int index) { BuildPages(stack->widget(index)); });
  }
}

void WindowBase::BuildPages(const QWidget* area) {
  std::vector<WaitingPage> due;
  for (auto it = waitingPages_.begin(); it != waitingPages_.end();) {
    // A null area, as from BuildAllPages, or an empty placeholder makes an entry due. Due entries
    // are taken out of the list before any page is built.
    if (!it->placeholder || !area || area == it->placeholder ||
        area->isAncestorOf(it->placeholder)) {
      due.push_back(*it);
      it = waitingPages_.erase(it);
    } else {
      ++it;
    }
  }
  for (const WaitingPage& waiting : due) {
    if (!waiting.placeholder) continue;
    QWidget* page = CreateControl(waiting.tag, waiting.placeholder->parentWidget());
    if (!page) continue;
    // The built page takes its placeholder's place before it is wired and handed to the
    // OnPageBuilt hook.
    SkinLoader::replacePlaceholder(waiting.placeholder, page);
    EventWiring::wire(page);
    OnPageBuilt(page);
  }
}

void WindowBase::BuildAllPages() {
  BuildPages(nullptr);
}

void WindowBase::OnPageBuilt(QWidget*) {}

// Building a page adds widgets but changes nothing a caller can observe
// through the controls it finds, so the lookups stay const.
Ui WindowBase::ui() const {
  // Any lookup through ui() first builds every waiting page, so names on pages not yet built are
  // found.
  if (!waitingPages_.empty()) const_cast<WindowBase*>(this)->BuildAllPages();
  return Ui(root_);
}

Control WindowBase::find(const QString& name) const {
  // Built controls are searched quietly first. All pages are built only when the name is not
  // found, and that last lookup reports the name if it is still missing.
  if (waitingPages_.empty()) return Ui(root_).find(name);
  if (Control built = findBuilt(name)) return built;
  return ui().find(name);
}

Control WindowBase::findBuilt(const QString& name) const {
  return Ui(root_).find(name, Ui::Missing::Quiet);
}

QWidget* WindowBase::CreateControl(const QString& tag, QWidget* parent) {
  return SkinLoader::buildTag(tag, parent);
}

void WindowBase::Notify(const Notification&) {}

bool WindowBase::HandleMessage(const WindowMessage&) {
  return false;
}

void WindowBase::OnTimer(int) {}

void WindowBase::deliver(const Notification& notification) {
  Notify(notification);
}

void WindowBase::SetTimer(int id, int milliseconds) {
  // A call from another thread is re-posted to the window's thread, where the timers live.
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, id, milliseconds] { SetTimer(id, milliseconds); }, Qt::QueuedConnection);
    return;
  }
  // Each id has one QTimer, made on first use and kept. Setting the id again restarts it with the
  // new interval, and a negative interval becomes 0.
  QTimer*& timer = timers_[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
  }
  timer->start(std::max(0, milliseconds));
}

void WindowBase::KillTimer(int id) {
  if (QThread::currentThread() != thread()) {
    QMetaObject::invokeMethod(
        this, [this, id] { KillTimer(id); }, Qt::QueuedConnection);
    return;
  }
  auto it = timers_.find(id);
  // An unknown id is ignored. The timer is only stopped, so IsTimerActive then gives false.
  if (it != timers_.end()) it->second->stop();
}

bool WindowBase::IsTimerActive(int id) const {
  auto it = timers_.find(id);
  return it != timers_.end() && it->second->isActive();
}

void WindowBase::PostMessage(unsigned id, std::intptr_t wParam, std::intptr_t lParam) {
  // A posted message is handled later in event(), and HandleMessage's result is dropped.
  // SendMessage instead calls it at once and returns its result.
  QCoreApplication::postEvent(this, new MessageEvent(WindowMessage{id, wParam, lParam, {}}));
}

void WindowBase::PostMenuMessage(const MenuCommand& command) {
  QCoreApplication::postEvent(this, new MessageEvent(WindowMessage{kMenuMessage, 0, 0, command}));
}

bool WindowBase::SendMessage(unsigned id, std::intptr_t wParam, std::intptr_t lParam) {
  return HandleMessage(WindowMessage{id, wParam, lParam, {}});
}

bool WindowBase::event(QEvent* event) {
  if (event->type() == MessageEvent::kind()) {
    HandleMessage(static_cast<MessageEvent*>(event)->message);
    // The message event counts as handled even when HandleMessage returns false.
    return true;
  }
  return QWidget::event(event);
}

void WindowBase::Close(int code) {
  // The code is stored before close() so that closeEvent hands it to the modal loop.
  closeCode_ = code;
  close();
}

void WindowBase::closeEvent(QCloseEvent* event) {
  event->accept();
  if (loop_) loop_->exit(closeCode_);
}

int WindowBase::ShowModal() {
  if (loop_) return -1;  // already in its modal loop
  // Guards against the window being deleted while the nested loop runs.
  QPointer<WindowBase> self(this);
  closeCode_ = 0;
  // The ModalScope lives until the loop ends.
  const ModalScope counted(owner());
  setWindowModality(owner() ? Qt::WindowModal : Qt::NonModal);
  QEventLoop loop;
  loop_ = &loop;
  show();
  raise();
  activateWindow();
  if (ModalAnswerer* answerer = ModalAnswerer::current()) {
    // The answerer is told after the window is shown, and only if it is still installed and the
    // loop is still running.
    QTimer::singleShot(0, this, [this, answerer] {
      if (ModalAnswerer::current() == answerer && loop_) answerer->modalShown(*this);
    });
  }
  const int code = loop.exec(QEventLoop::DialogExec);
  if (self) self->loop_ = nullptr;
  return code;
}

void WindowBase::ModalClosed() {
  // OnModalsClosed runs when the count of open modals drops to zero.
  if (--openModals_ == 0) OnModalsClosed();
}

void WindowBase::CenterWindow() {
  QRect area;
  // Centers over the owner's window when it is visible, else over the primary screen's available
  // area. With neither, the window does not move.
  if (owner() && owner()->isVisible()) {
    area = owner()->window()->frameGeometry();
  } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  if (area.isEmpty()) return;
  QRect frame = frameGeometry();
  frame.moveCenter(area.center());
  move(frame.topLeft());
}

void WindowBase::ShowWindow(bool show) {
  setVisible(show);
}

void WindowBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The init notification is sent only on the first show, from the event loop once the show has
  // finished.
  if (initSent_) return;
  initSent_ = true;
  QTimer::singleShot(0, this, [this] {
    deliver(Notification{notify::kWindowInit, root_ ? root_->objectName() : QString(), root_});
  });
}

void WindowBase::mousePressEvent(QMouseEvent* event) {
  const int caption = root_ ? root_->property(kCaptionProperty).toInt() : 0;
  // A left press in the caption band starts a system move. With caption 30, a press at y 12 drags
  // the window. Without the property, caption is 0 and no press starts a move.
  if (event->button() == Qt::LeftButton && event->position().y() < caption && windowHandle()) {
    windowHandle()->startSystemMove();
    return;
  }
  QWidget::mousePressEvent(event);
}

}  // namespace r931
