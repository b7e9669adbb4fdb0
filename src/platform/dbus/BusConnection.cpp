/*
 * Opens a D-Bus connection and returns a reference the caller owns, or null. With no address and
 * Shared it is the process's session bus; otherwise it is a new authenticated message-bus
 * connection to the given address or to the session bus's address.
 */
#include "platform/dbus/BusConnection.h"

namespace r931 {

GDBusConnection* OpenBus(const std::string& address, BusSharing sharing) {
  GDBusConnection* bus = nullptr;
  if (address.empty() && sharing == BusSharing::Shared) {
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  } else {
    // Own with no address still needs a private connection. So the session bus's address is looked
    // up and connected to afresh.
    gchar* where = address.empty()
                       ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)
                       : g_strdup(address.c_str());
    if (where == nullptr) return nullptr;
    bus = g_dbus_connection_new_for_address_sync(
        where,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(where);
  }
  if (bus != nullptr) g_dbus_connection_set_exit_on_close(bus, FALSE);
  return bus;
}

}  // namespace r931
