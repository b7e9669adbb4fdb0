#include "simmouse/InterfaceDescriptors.h"

namespace r931::sim {

namespace {

// Vendor-defined configuration collection: 63 data bytes after report id 4
// in each direction, so 64-byte reports with the id.
const std::vector<std::uint8_t> kConfigDescriptor = {
    0x06, 0x1C, 0xFF,  // Usage Page (vendor 0xFF1C)
    0x09, 0x92,        // Usage (0x92)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x04,        //   Report ID (4)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x3F,        //   Report Count (63)
    0x09, 0x01,        //   Usage (vendor 1)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0x09, 0x02,        //   Usage (vendor 2)
    0x91, 0x02,        //   Output (Data, Variable, Absolute)
    0xC0,              // End Collection
};

// Consumer control: one 16-bit array field, so the pressed usage arrives as
// the first entry of a usage list (0 = nothing pressed).
const std::vector<std::uint8_t> kConsumerDescriptor = {
    0x05, 0x0C,        // Usage Page (Consumer)
    0x09, 0x01,        // Usage (Consumer Control)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x03,        //   Report ID (3)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x0F,  //   Logical Maximum (0x0FFF)
    0x19, 0x00,        //   Usage Minimum (0)
    0x2A, 0xFF, 0x0F,  //   Usage Maximum (0x0FFF)
    0x75, 0x10,        //   Report Size (16)
    0x95, 0x01,        //   Report Count (1)
    0x81, 0x00,        //   Input (Data, Array, Absolute)
    0xC0,              // End Collection
};

// Plain boot-style mouse: five buttons, relative X, Y and wheel.
const std::vector<std::uint8_t> kMouseDescriptor = {
    0x05, 0x01,  // Usage Page (Generic Desktop)
    0x09, 0x02,  // Usage (Mouse)
    0xA1, 0x01,  // Collection (Application)
    0x85, 0x01,  //   Report ID (1)
    0x09, 0x01,  //   Usage (Pointer)
    0xA1, 0x00,  //   Collection (Physical)
    0x05, 0x09,  //     Usage Page (Button)
    0x19, 0x01,  //     Usage Minimum (1)
    0x29, 0x05,  //     Usage Maximum (5)
    0x15, 0x00,  //     Logical Minimum (0)
    0x25, 0x01,  //     Logical Maximum (1)
    0x75, 0x01,  //     Report Size (1)
    0x95, 0x05,  //     Report Count (5)
    0x81, 0x02,  //     Input (Data, Variable, Absolute)
    0x75, 0x03,  //     Report Size (3)
    0x95, 0x01,  //     Report Count (1)
    0x81, 0x03,  //     Input (Constant): padding to a byte
    0x05, 0x01,  //     Usage Page (Generic Desktop)
    0x09, 0x30,  //     Usage (X)
    0x09, 0x31,  //     Usage (Y)
    0x09, 0x38,  //     Usage (Wheel)
    0x15, 0x81,  //     Logical Minimum (-127)
    0x25, 0x7F,  //     Logical Maximum (127)
    0x75, 0x08,  //     Report Size (8)
    0x95, 0x03,  //     Report Count (3)
    0x81, 0x06,  //     Input (Data, Variable, Relative)
    0xC0,        //   End Collection
    0xC0,        // End Collection
};

}  // namespace

const std::vector<InterfaceDescription>& MouseInterfaces() {
  static const std::vector<InterfaceDescription> interfaces = {
      {InterfaceKind::Configuration, "-cfg", 0xFF1C, 0x0092, 64, 64, kConfigDescriptor},
      {InterfaceKind::ConsumerControl, "-cc", 0x000C, 0x0001, 3, 0, kConsumerDescriptor},
      {InterfaceKind::Mouse, "-mouse", 0x0001, 0x0002, 5, 0, kMouseDescriptor},
  };
  return interfaces;
}

}  // namespace r931::sim
