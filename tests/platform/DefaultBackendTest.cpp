/*
 * Checks that MakeDefaultBackend returns the virtual bus backend only when R931_VIRTUAL_HID holds
 * a non-empty value, and the Linux hidraw backend when it is unset or empty. Each row sets or
 * clears the variable before building a backend, and the variable is cleared at the end so later
 * tests find it unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/hid/HidBackend.h"
#include "platform/hid/LinuxHidBackend.h"
#include "platform/hid/VirtualHidBackend.h"

namespace r931::hid {
namespace {

TEST(DefaultBackend, VirtualBusOnlyWhenTheVariableNamesAPath) {
  const struct {
    const char* name;
    const char* value;  // nullptr: unset
    bool virtualBus;
  } rows[] = {
      {"unset", nullptr, false},
      {"empty", "", false},
      {"path", "/tmp/r931-no-such-bus", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.value) {
      ::setenv("R931_VIRTUAL_HID", row.value, 1);
    } else {
      ::unsetenv("R931_VIRTUAL_HID");
    }
    // Built after the variable is changed, so each row's backend follows that row's value.
    const auto backend = MakeDefaultBackend();
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(dynamic_cast<VirtualHidBackend*>(backend.get()) != nullptr, row.virtualBus);
    EXPECT_EQ(dynamic_cast<LinuxHidBackend*>(backend.get()) != nullptr, !row.virtualBus);
    if (row.virtualBus) {
      // The list starts with one entry, so an empty result shows that list() cleared it.
      std::vector<InterfaceInfo> list(1);
      EXPECT_TRUE(backend->list(list, {}));
      EXPECT_TRUE(list.empty()) << "nothing listens there";
    }
  }
  ::unsetenv("R931_VIRTUAL_HID");
}

}  // namespace
}  // namespace r931::hid
