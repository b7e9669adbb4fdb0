#pragma once

// A hid::Backend with no interfaces: tests that hand a connection straight
// to a HidDevice need a backend only to construct it.

#include "platform/hid/HidBackend.h"

namespace r931::testing {

class NullBackend : public hid::Backend {
 public:
  bool list(std::vector<hid::InterfaceInfo>& out, const hid::ListFilter&) override {
    out.clear();
    return true;
  }
  std::unique_ptr<hid::Connection> open(const std::string&, hid::Access) override {
    return nullptr;
  }
  bool probe(const std::string&) override { return false; }
};

}  // namespace r931::testing
