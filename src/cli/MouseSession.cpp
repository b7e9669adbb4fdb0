#include "cli/MouseSession.h"

#include <mutex>

#include "device/MouseIdentity.h"

namespace r931::ctl {

MouseSession::MouseSession(std::unique_ptr<hid::Backend> backend)
    : backend_(std::move(backend)), link_(*backend_) {
  mouseid::SetExpected(link_);
}

bool MouseSession::open() {
  std::lock_guard lock(link_.transferLock());
  const WantedIdentity wanted{link_.expectedVendorId, link_.expectedProductId,
                              link_.expectedUsagePage, link_.expectedUsage};
  const bool found =
      MatchInterface(link_.device(), wanted, /*prefilterProductId=*/false) == MatchResult::Found;
  link_.connected.store(found);
  return found;
}

}  // namespace r931::ctl
