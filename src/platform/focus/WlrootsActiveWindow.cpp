// The wlroots active-window source: the compositor's foreign-toplevel list
// on a Wayland connection of its own, whose "activated" toplevel is the one
// in front. A thread waits on the connection and on a stop event.

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/focus/ActiveWindow.h"
#include "platform/sync/EventFd.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace r931 {
namespace {

// The highest manager version bound; a compositor offering less is bound at its own version.
constexpr std::uint32_t kManagerVersion = 3;

class WlrootsActiveWindow final : public ActiveWindowSource {
 public:
  explicit WlrootsActiveWindow(std::string display) : display_(std::move(display)) {}
  ~WlrootsActiveWindow() override { stop(); }

  bool start(Callback onChange, std::string* why) override {
    stop();
    wl_ = wl_display_connect(display_.empty() ? nullptr : display_.c_str());
    if (wl_ == nullptr) {
      if (why) *why = "no Wayland display to watch";
      return false;
    }
    registry_ = wl_display_get_registry(wl_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // The globals, then the toplevels the manager announces at once.
    if (wl_display_roundtrip(wl_) < 0 || manager_ == nullptr || wl_display_roundtrip(wl_) < 0) {
      // Also releases the registry, any bound manager and toplevels from the half-finished setup.
      Disconnect();
      if (why)
        *why =
            "the compositor does not offer the wlroots toplevel list "
            "(zwlr_foreign_toplevel_manager_v1)";
      return false;
    }
    onChange_ = std::move(onChange);
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void stop() override {
    if (thread_.joinable()) {
      // The event wakes Run's poll. consume clears it afterwards, so the next start's thread does
      // not stop at once.
      stopEvent_.signal();
      thread_.join();
      stopEvent_.consume();
    }
    // Runs after the join, so the Wayland objects are freed only when no thread dispatches on
    // them.
    Disconnect();
  }

  std::string name() const override { return "wlroots"; }

 private:
  // One toplevel's state. The pending fields collect events until its done event commits them, and
  // source lets the static per-handle callbacks reach the watcher.
  struct Toplevel {
    WlrootsActiveWindow* source;
    zwlr_foreign_toplevel_handle_v1* handle;
    std::string appId, pendingAppId;
    bool activated = false, pendingActivated = false;
  };

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version) {
    auto* self = static_cast<WlrootsActiveWindow*>(data);
    // Only the first manager global is bound; other interfaces and a second manager are ignored.
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) != 0 ||
        self->manager_ != nullptr)
      return;
    self->manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(self->manager_, &kManagerListener, self);
  }
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

  static void NewToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                          zwlr_foreign_toplevel_handle_v1* handle) {
    auto* self = static_cast<WlrootsActiveWindow*>(data);
    // Each toplevel is allocated on its own, so its address, used as listener data, stays valid as
    // the vector grows.
    self->toplevels_.push_back(std::make_unique<Toplevel>(Toplevel{self, handle, {}, {}}));
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener,
                                                 self->toplevels_.back().get());
  }
  static void Finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
    auto* self = static_cast<WlrootsActiveWindow*>(data);
    // The compositor will announce no more toplevels. The manager is destroyed and cleared here so
    // Disconnect does not destroy it again.
    zwlr_foreign_toplevel_manager_v1_destroy(self->manager_);
    self->manager_ = nullptr;
  }

  static void Title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
  static void AppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
    // A null id is stored as empty.
    static_cast<Toplevel*>(data)->pendingAppId = appId != nullptr ? appId : "";
  }
  static void OutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void OutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
  static void State(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
    auto* toplevel = static_cast<Toplevel*>(data);
    // Each state event carries the whole state list, so activated is cleared first and set only if
    // the list contains it.
    toplevel->pendingActivated = false;
    const auto* state = static_cast<const std::uint32_t*>(states->data);
    for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
      if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)
        toplevel->pendingActivated = true;
    }
  }
  // The events before "done" are one change, applied together.
  static void Done(void* data, zwlr_foreign_toplevel_handle_v1*) {
    auto* toplevel = static_cast<Toplevel*>(data);
    toplevel->appId = toplevel->pendingAppId;
    toplevel->activated = toplevel->pendingActivated;
    toplevel->source->ReportIfChanged();
  }
  static void Closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
    auto* toplevel = static_cast<Toplevel*>(data);
    WlrootsActiveWindow* self = toplevel->source;
    zwlr_foreign_toplevel_handle_v1_destroy(handle);
    // Removing the entry frees the Toplevel, so nothing touches toplevel after this; the handle
    // was destroyed first.
    std::erase_if(self->toplevels_, [toplevel](const auto& t) { return t.get() == toplevel; });
    // Closing the active window can change the report, for example to empty when no other toplevel
    // is activated.
    self->ReportIfChanged();
  }
  static void Parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

  static constexpr wl_registry_listener kRegistryListener{&Global, &GlobalRemove};
  static constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{&NewToplevel,
                                                                              &Finished};
  static constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevelListener{
      &Title, &AppId, &OutputEnter, &OutputLeave, &State, &Done, &Closed, &Parent};

  // The activated toplevel's app id; empty when none is activated.
  std::string ActiveAppId() const {
    // If several toplevels are activated, the first in announcement order wins.
    for (const auto& toplevel : toplevels_)
      if (toplevel->activated) return toplevel->appId;
    return {};
  }

  void ReportIfChanged() {
    if (!running_) return;  // the thread reports the state it starts with
    const std::string active = ActiveAppId();
    if (active == reported_) return;
    reported_ = active;
    onChange_(active);
  }

  void Run() {
    // Reports the starting state once, even when it is empty, before any change can be reported.
    reported_ = ActiveAppId();
    running_ = true;
    onChange_(reported_);
    pollfd fds[2] = {{wl_display_get_fd(wl_), POLLIN, 0}, {stopEvent_.fd(), POLLIN, 0}};
    while (true) {
      // Queued events are dispatched until prepare_read succeeds. Each successful prepare is then
      // matched by exactly one read_events or cancel_read on every path below.
      while (wl_display_prepare_read(wl_) != 0) {
        if (wl_display_dispatch_pending(wl_) < 0) return;
      }
      // Sends requests queued by callbacks before sleeping.
      wl_display_flush(wl_);
      if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
        wl_display_cancel_read(wl_);
        return;
      }
      // A stop takes precedence over pending compositor events.
      if (fds[1].revents & POLLIN) {
        wl_display_cancel_read(wl_);
        return;
      }
      if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
        // The compositor went away: nothing more will come.
        if (wl_display_read_events(wl_) < 0) return;
      } else {
        // Woken with nothing to read on the display, so the prepared read is cancelled.
        wl_display_cancel_read(wl_);
      }
      // Dispatches what was read, which runs the toplevel callbacks, and so onChange_, on this
      // thread.
      if (wl_display_dispatch_pending(wl_) < 0) return;
    }
  }

  void Disconnect() {
    for (const auto& toplevel : toplevels_)
      zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    toplevels_.clear();
    if (manager_ != nullptr) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    registry_ = nullptr;
    if (wl_ != nullptr) wl_display_disconnect(wl_);
    wl_ = nullptr;
    // With running_ false, callbacks during the next start's roundtrips do not report.
    running_ = false;
    reported_.clear();
  }

  std::string display_;
  wl_display* wl_ = nullptr;
  wl_registry* registry_ = nullptr;
  zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
  std::vector<std::unique_ptr<Toplevel>> toplevels_;
  bool running_ = false;
  std::string reported_;
  Callback onChange_;
  EventFd stopEvent_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<ActiveWindowSource> MakeWlrootsActiveWindowSource(std::string display) {
  return std::make_unique<WlrootsActiveWindow>(std::move(display));
}

}  // namespace r931
