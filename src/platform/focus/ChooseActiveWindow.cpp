/*
 * Picks one active-window source for the session. A wrapper tries its list of sources in order,
 * keeps a raw pointer to the first one whose start succeeds, and forwards stop and name to it. The
 * factory builds that list from the desktop's environment variables. Reasons from each source that
 * failed are joined into one message, and the first lack reported is kept.
 */
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/focus/ActiveWindow.h"

namespace r931 {
namespace {

class FirstAvailable final : public ActiveWindowSource {
 public:
  explicit FirstAvailable(std::vector<std::unique_ptr<ActiveWindowSource>> sources)
      : sources_(std::move(sources)) {}
  ~FirstAvailable() override { stop(); }

  bool start(Callback onChange, std::string* why) override {
    // Stops any source started before, so at most one source of the list watches at a time.
    stop();
    lack_ = Lack::Nothing;
    std::string reasons;
    for (auto& source : sources_) {
      std::string reason;
      // Each source gets its own copy of the callback.
      if (source->start(onChange, &reason)) {
        started_ = source.get();
        if (why) *why = reasons;
        return true;
      }
      // Each failure is prefixed with its source's name when there is one, and failures are joined
      // with "; ", giving for example "KWin: r1; X11: r2".
      const std::string named = source->name().empty() ? reason : source->name() + ": " + reason;
      reasons += reasons.empty() ? named : "; " + named;
      // Only the first source that reports a lack sets it; later ones cannot overwrite it.
      if (lack_ == Lack::Nothing) lack_ = source->lack();
    }
    if (why) *why = reasons;
    return false;
  }

  void stop() override {
    if (started_ != nullptr) started_->stop();
    started_ = nullptr;
  }

  std::string name() const override { return started_ != nullptr ? started_->name() : ""; }
  Lack lack() const override { return lack_; }

 private:
  std::vector<std::unique_ptr<ActiveWindowSource>> sources_;
  ActiveWindowSource* started_ = nullptr;
  Lack lack_ = Lack::Nothing;
};

}  // namespace

std::unique_ptr<ActiveWindowSource> MakeFirstAvailableSource(
    std::vector<std::unique_ptr<ActiveWindowSource>> sources) {
  return std::make_unique<FirstAvailable>(std::move(sources));
}

std::unique_ptr<ActiveWindowSource> MakeActiveWindowSource() {
  std::vector<std::unique_ptr<ActiveWindowSource>> sources;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Plasma only when the desktop list begins with KDE, whereas GNOME may appear anywhere in it.
  const bool plasma = desktop != nullptr && std::string_view(desktop).find("KDE") == 0;
  // "GNOME", or a distribution's own name before it ("ubuntu:GNOME").
  const bool gnome =
      desktop != nullptr && std::string_view(desktop).find("GNOME") != std::string_view::npos;
  // Plasma: KWin knows every window, also on X11, where it replaces the
  // X11 source's guess from _NET_ACTIVE_WINDOW by KWin's own.
  if (plasma && runtime != nullptr && *runtime == '/')
    sources.push_back(MakeKwinActiveWindowSource({}, runtime));
  if (gnome) sources.push_back(MakeGnomeShellActiveWindowSource());
  if (wayland != nullptr && *wayland != '\0' && !plasma && !gnome)
    sources.push_back(MakeWlrootsActiveWindowSource());
  sources.push_back(MakeX11ActiveWindowSource());
  return MakeFirstAvailableSource(std::move(sources));
}

}  // namespace r931
