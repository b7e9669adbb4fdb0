#pragma once

#include "app/pages/Page.h"

namespace r931 {

class CMainWnd;

class LightingPage final : public Page {
 public:
  explicit LightingPage(CMainWnd& window) : window_(window) {}
  bool Notify(const Notification& notification) override;

 private:
  CMainWnd& window_;
};

}  // namespace r931
