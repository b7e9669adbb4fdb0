#pragma once

#include "app/pages/Page.h"

namespace r931 {

class CMainWnd;

class DpiPage final : public Page {
 public:
  explicit DpiPage(CMainWnd& window) : window_(window) {}
  bool Notify(const Notification& notification) override;

 private:
  CMainWnd& window_;
};

}  // namespace r931
