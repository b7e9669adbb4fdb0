#pragma once

#include "app/pages/Page.h"

namespace r931 {

class CMainWnd;

class PointerPage final : public Page {
 public:
  explicit PointerPage(CMainWnd& window) : window_(window) {}
  bool Notify(const Notification& notification) override;

 private:
  CMainWnd& window_;
};

}  // namespace r931
