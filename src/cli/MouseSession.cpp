/*
 * Opens the mouse for r931ctl. The constructor wraps the backend in a DeviceLink and sets the
 * expected identity. open() then matches the device against that identity under the link's
 * transfer lock and marks the link connected only on Found.
 */
#include "cli/MouseSession.h"

#include <mutex>

#include "device/MouseIdentity.h"

namespace r931::ctl {

MouseSession::MouseSession(std::unique_ptr<hid::Backend> backend)
    : backend_(std::move(backend)), link_(*backend_) {
  mouseid::SetExpected(link_);
}

MatchResult MouseSession::open() {
  std::lock_guard lock(link_.transferLock());
  const WantedIdentity wanted{link_.expectedVendorId, link_.expectedProductId,
                              link_.expectedUsagePage, link_.expectedUsage};
  const MatchResult result = MatchInterface(link_.device(), wanted, /*prefilterProductId=*/false);
  link_.connected.store(result == MatchResult::Found);
  return result;
}

}  // namespace r931::ctl
