#pragma once

// A D-Bus connection for the desktop services the program talks to: the
// session bus, or a bus at a given address (tests bring a private one). A
// bus that goes away never ends the program.

#include <gio/gio.h>

#include <string>

namespace r931 {

enum class BusSharing {
  Shared,  // the process's own session bus connection, when `address` is empty
  Own,     // always a connection of the caller's own, with its own objects
};

// A new reference, or null when no bus can be reached.
GDBusConnection* OpenBus(const std::string& address, BusSharing sharing);

}  // namespace r931
