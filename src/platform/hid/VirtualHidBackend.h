#pragma once

// The client of the virtual HID bus: a SOCK_SEQPACKET Unix socket served by
// a simulated device. Every operation opens its own connection; nothing
// listening at the path means no interfaces. A listing whose answer breaks
// off, stalls or ends without "END" is also taken as no interfaces, so that
// a restarting server does not end a search for good.

#include <string>

#include "platform/hid/HidBackend.h"

namespace r931::hid {

class VirtualHidBackend : public Backend {
 public:
  explicit VirtualHidBackend(std::string socketPath);

  bool list(std::vector<InterfaceInfo>& out, const ListFilter& filter) override;
  std::unique_ptr<Connection> open(const std::string& path, Access access) override;
  bool probe(const std::string& path) override;

 private:
  std::string socketPath_;
};

// Reads one "IFACE ..." line; false when it is not a usable interface.
bool ParseInterfaceLine(const std::string& line, InterfaceInfo& out);

}  // namespace r931::hid
