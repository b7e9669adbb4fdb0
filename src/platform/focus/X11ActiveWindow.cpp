// The X11 active-window source: one xcb connection of its own, a thread that
// waits on its events and on a stop event, and nothing else.

#include <poll.h>

#include <xcb/xcb.h>
#include <cerrno>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/focus/ActiveWindow.h"
#include "platform/sync/EventFd.h"

namespace r931 {
namespace {

// Blocks for the server's reply; passing 0 as only_if_exists makes the server create the atom when
// it is absent. A failed request gives XCB_ATOM_NONE, and the reply is freed here either way.
xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

class X11ActiveWindow final : public ActiveWindowSource {
 public:
  explicit X11ActiveWindow(std::string display) : display_(std::move(display)) {}
  ~X11ActiveWindow() override { stop(); }

  // Calls stop() first, so a second start drops the earlier connection and thread before opening
  // new ones.
  bool start(Callback onChange, std::string* why) override {
    stop();
    // An empty display string makes xcb_connect fall back to DISPLAY, so DISPLAY must be set in
    // that case.
    const char* name = display_.empty() ? nullptr : display_.c_str();
    if (!name && !std::getenv("DISPLAY")) {
      if (why) *why = "no X11 display: this session cannot tell which application is in front";
      return false;
    }
    connection_ = xcb_connect(name, nullptr);
    // xcb_connect returns a connection object even when connecting fails, and that object still
    // has to be released, hence Disconnect().
    if (xcb_connection_has_error(connection_)) {
      Disconnect();
      if (why) *why = "the X11 display cannot be opened";
      return false;
    }
    // Watches only the first screen's root window.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    activeAtom_ = Intern(connection_, "_NET_ACTIVE_WINDOW");
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // PropertyChange on the root makes the server send PropertyNotify whenever any root property
    // changes, including _NET_ACTIVE_WINDOW.
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    // Pushes the request out before the thread begins to wait for events.
    xcb_flush(connection_);
    // Must be set before the thread starts, because Run() calls it at once.
    onChange_ = std::move(onChange);
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  std::string name() const override { return "X11"; }

  void stop() override {
    if (thread_.joinable()) {
      stopEvent_.signal();
      thread_.join();
      // Resets the stop event, so the thread of a later start() does not exit as soon as it polls.
      stopEvent_.consume();
    }
    Disconnect();
  }

 private:
  void Disconnect() {
    if (connection_) xcb_disconnect(connection_);
    connection_ = nullptr;
  }

  void Run() {
    Report();  // the window in front when watching starts
    pollfd fds[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                     {stopEvent_.fd(), POLLIN, 0}};
    while (true) {
      bool changed = false;
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Masking with 0x7F clears the bit that marks events sent through SendEvent, so those
        // still match.
        if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
          const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
          // Several active-window changes in one drain lead to a single Report().
          changed = changed || (property->window == root_ && property->atom == activeAtom_);
        }
        std::free(event);
      }
      if (changed) {
        // Report's round trips may have read further events into xcb's
        // queue, which poll() would not wake for: drain again first.
        Report();
        continue;
      }
      if (xcb_connection_has_error(connection_)) return;  // the server went away
      // An EINTR wake-up just goes round the loop again; any other poll failure ends the thread.
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
      // The stop event ends the thread; nothing more is reported.
      if (fds[1].revents & POLLIN) return;
    }
  }

  // Reads the active window and its class, and reports the class.
  void Report() {
    xcb_get_property_reply_t* active = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, activeAtom_, XCB_ATOM_WINDOW, 0, 1),
        nullptr);
    xcb_window_t window = XCB_NONE;
    // A window id needs at least 4 bytes; a missing or shorter property leaves XCB_NONE.
    if (active && xcb_get_property_value_length(active) >= 4)
      std::memcpy(&window, xcb_get_property_value(active), sizeof window);
    std::free(active);
    // No active window is reported as an empty string.
    onChange_(window == XCB_NONE ? std::string() : ClassOf(window));
  }

  // WM_CLASS holds two NUL-ended strings: the instance, then the class.
  std::string ClassOf(xcb_window_t window) {
    // The length of 256 counts 32-bit units, so up to 1024 bytes of WM_CLASS are read.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
        nullptr);
    std::string className;
    if (reply) {
      const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
      const auto size = static_cast<std::size_t>(xcb_get_property_value_length(reply));
      const std::string both(data, size);
      // For "xterm\0XTerm\0", end is 5 and classEnd is 11, giving substr(6, 5) = "XTerm". With no
      // second NUL the class runs to the end of the data; with no NUL at all it stays empty.
      const std::size_t end = both.find('\0');
      if (end != std::string::npos) {
        const std::size_t classEnd = both.find('\0', end + 1);
        className = both.substr(
            end + 1, classEnd == std::string::npos ? std::string::npos : classEnd - end - 1);
      }
    }
    std::free(reply);
    return className;
  }

  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = XCB_NONE;
  xcb_atom_t activeAtom_ = XCB_ATOM_NONE;
  Callback onChange_;
  EventFd stopEvent_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<ActiveWindowSource> MakeX11ActiveWindowSource(std::string display) {
  return std::make_unique<X11ActiveWindow>(std::move(display));
}

}  // namespace r931
