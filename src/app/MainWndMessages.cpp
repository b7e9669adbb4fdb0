#include "app/MainWnd.h"

#include "app/WindowEventSink.h"
#include "profiles/Trace.h"

namespace r931 {

bool CMainWnd::HandleMessage(const WindowMessage& message) {
  return WindowBase::HandleMessage(message);
}

void CMainWnd::OnTimer(int id) { WindowBase::OnTimer(id); }

void CMainWnd::BringToFront() {}

void CMainWnd::StopWorkers() {
  if (workersStopped_) return;
  workersStopped_ = true;
}

void CMainWnd::OnTrayClick(std::intptr_t) {}

void CMainWnd::OnMenuCommand(const MenuCommand&) {}

void CMainWnd::selectProfile(int) {}
bool CMainWnd::loadProfile(int) { return false; }
void CMainWnd::showAndApplyPointerSettings() {}
void CMainWnd::applyPointerSettings() {}
void CMainWnd::saveCurrentProfile() {}
void CMainWnd::refreshSettingsControls() { RefreshSettings(); }
void CMainWnd::refreshButtonControls() {}

void WindowEventSink::detach() {
  std::lock_guard lock(mutex_);
  window_ = nullptr;
}

void WindowEventSink::armTimer(int id, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  if (window_ != nullptr) window_->SetTimer(id, static_cast<int>(delay.count()));
}

void WindowEventSink::postMessage(int message) {
  std::lock_guard lock(mutex_);
  if (window_ != nullptr) window_->PostMessage(static_cast<unsigned>(message));
}

void WindowEventSink::trace(const char* text) { Trace(text); }

}  // namespace r931
