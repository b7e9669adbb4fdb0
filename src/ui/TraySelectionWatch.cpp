// The X half of the tray watch. A tray takes the selection
// _NET_SYSTEM_TRAY_S<screen> and announces it with a MANAGER client message
// to the root window (System Tray Protocol, after ICCCM 2.8). The watch has
// a connection of its own, so that it sees the root window's structure
// events whatever Qt selected on its own connection; the events are read as
// the socket becomes readable.

#include <QMetaObject>
#include <QObject>
#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "ui/TrayWatch.h"

namespace r931 {
namespace {

// XCB replies and events are malloc'd.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

constexpr std::uint8_t kSyntheticBit = 0x80;

xcb_atom_t Atom(xcb_connection_t* connection, const std::string& name) {
  const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection,
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
      nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

class TraySelectionWatch final : public QObject, public TrayWatch {
 public:
  ~TraySelectionWatch() override {
    notifier_.reset();
    stop();
  }

  void start(std::function<void()> appeared) override {
    appeared_ = std::move(appeared);
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
      stop();
      return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) {
      stop();
      return;
    }
    const xcb_window_t root = screens.data->root;
    selection_ = Atom(connection_, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
    manager_ = Atom(connection_, "MANAGER");
    // Listen first, then look: a tray arriving in between is not missed.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
    const XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                  QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
    if (owner && owner->owner != XCB_WINDOW_NONE) {
      // Reported from the event loop, as every later appearance is.
      QMetaObject::invokeMethod(
          this, [this] { Appeared(); }, Qt::QueuedConnection);
    }
    Drain();  // what the replies above read along
  }

  void stop() override {
    appeared_ = nullptr;
    // stop() may run inside the notifier's own signal.
    if (notifier_) {
      notifier_->setEnabled(false);
      notifier_.release()->deleteLater();
    }
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
  }

 private:
  void Drain() {
    if (!connection_) return;
    bool announced = false;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
      if ((event->response_type & ~kSyntheticBit) != XCB_CLIENT_MESSAGE) continue;
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
      if (message->type == manager_ && message->format == 32 &&
          message->data.data32[1] == selection_)
        announced = true;
    }
    if (xcb_connection_has_error(connection_)) {
      stop();  // the display went: nothing more to watch
      return;
    }
    if (announced) Appeared();
  }

  void Appeared() {
    if (!appeared_) return;
    auto appeared = std::move(appeared_);
    stop();
    appeared();
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  xcb_atom_t manager_ = XCB_ATOM_NONE;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void()> appeared_;
};

// Both halves: the first that sees a tray reports it and both stop.
class DesktopTrayWatch final : public TrayWatch {
 public:
  DesktopTrayWatch()
      : halves_{MakeStatusNotifierWatch(QDBusConnection::sessionBus()),
                std::make_unique<TraySelectionWatch>()} {}
  ~DesktopTrayWatch() override { stop(); }

  void start(std::function<void()> appeared) override {
    appeared_ = std::move(appeared);
    for (auto& half : halves_) {
      half->start([this] {
        if (!appeared_) return;
        auto appeared = std::move(appeared_);
        stop();
        appeared();
      });
    }
  }

  void stop() override {
    appeared_ = nullptr;
    for (auto& half : halves_) half->stop();
  }

 private:
  std::unique_ptr<TrayWatch> halves_[2];
  std::function<void()> appeared_;
};

}  // namespace

std::unique_ptr<TrayWatch> MakeTraySelectionWatch() {
  return std::make_unique<TraySelectionWatch>();
}

std::unique_ptr<TrayWatch> MakeDesktopTrayWatch() {
  return std::make_unique<DesktopTrayWatch>();
}

}  // namespace r931
