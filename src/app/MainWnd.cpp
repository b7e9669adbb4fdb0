#include "app/MainWnd.h"

#include "app/WindowEventSink.h"
#include "app/pages/ButtonsPage.h"
#include "app/pages/DpiPage.h"
#include "app/pages/LightingPage.h"
#include "app/pages/PointerPage.h"

namespace r931 {

CMainWnd::CMainWnd(MainWndServices services)
    : services_(std::move(services)),
      core_(std::make_shared<DeviceCore>(std::move(services_.hid))),
      paths_(services_.paths),
      profiles_(paths_.ProfileFolder(), paths_.ProgramFolder()),
      sync_(core_->link, core_->regions, *this),
      pointerApplier_(*services_.pointer),
      workerEvents_(std::make_shared<WindowEventSink>(this)),
      tray_(this) {
  buttonsPage_ = std::make_unique<ButtonsPage>(*this);
  dpiPage_ = std::make_unique<DpiPage>(*this);
  lightingPage_ = std::make_unique<LightingPage>(*this);
  pointerPage_ = std::make_unique<PointerPage>(*this);
}

CMainWnd::~CMainWnd() {
  StopWorkers();
  workerEvents_->detach();
  pointerApplier_.wait();
}

QWidget* CMainWnd::CreateControl(const QString& tag) { return WindowBase::CreateControl(tag); }

void CMainWnd::InitWindow() {}

void CMainWnd::StartUpWork() {}

void CMainWnd::ChooseLanguage() {}

void CMainWnd::RefreshSettings() {}

}  // namespace r931
