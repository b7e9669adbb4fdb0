#pragma once

// One opened HID interface with what the rest of the program needs of it:
// the listing it was found in, its identity, its top-level capabilities and
// the input data entries derived from its report descriptor.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hid/HidBackend.h"
#include "platform/hid/ReportDescriptor.h"

namespace r931 {

struct HidDataEntry {
  bool isButtonData = false;
  std::uint16_t usagePage = 0;
  std::uint32_t status = 0;  // last parser status for this entry (0 = success)
  std::uint8_t reportId = 0;
  bool isSet = false;
  // Button entries.
  std::uint32_t usageMin = 0;
  std::uint32_t usageMax = 0;
  std::uint32_t maxUsageListLength = 0;
  std::vector<std::uint16_t> usageList;
  // Value entries.
  std::uint16_t usage = 0;
  std::uint32_t value = 0;
  std::int32_t scaledValue = 0;
};

struct HidAttributes {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t version = 0;
};

struct HidCapabilities {
  std::uint16_t usage = 0;
  std::uint16_t usagePage = 0;
  std::uint16_t inputReportLength = 0;
  std::uint16_t outputReportLength = 0;
  std::uint16_t featureReportLength = 0;
  std::uint16_t inputButtonCapCount = 0;
  std::uint16_t inputValueCapCount = 0;
};

struct HidDevice {
  explicit HidDevice(hid::Backend& backend) : backend(&backend) {}
  ~HidDevice();
  HidDevice(const HidDevice&) = delete;
  HidDevice& operator=(const HidDevice&) = delete;

  hid::Backend* backend;

  // The listing of the current search and its cursor.
  std::vector<hid::InterfaceInfo> pathList;
  std::size_t cursor = 0;
  // Of the last listing: the nodes it could not look into for want of
  // access rights.
  std::vector<hid::NoAccessNode> noAccess;

  // Requested access, set by the searcher before opening.
  bool readAccess = false;
  bool writeAccess = false;
  bool overlapped = false;
  bool exclusive = false;

  std::unique_ptr<hid::Connection> handle;  // null when closed
  // Why the last OpenHidDevice kept no handle, where the backend said.
  hid::OpenRefusal openRefusal = hid::OpenRefusal::None;
  std::string devicePath;
  std::vector<std::uint8_t> reportDescriptor;  // stands for the preparsed data
  hid::Collection collection;                  // the opened collection's parsed capabilities
  HidCapabilities caps;
  HidAttributes attributes;
  std::vector<std::uint8_t> inputReport;
  std::vector<HidDataEntry> inputData;

  std::atomic<bool> readInProgress{false};
  std::atomic<bool> writeInProgress{false};
};

// 1 on success (also for an empty listing), 0 when the listing failed.
// Only interfaces that the filter admits are listed (and opened to be listed).
int EnumerateHidPaths(HidDevice& device, const hid::ListFilter& filter = {});
// The entry at the cursor, advancing it; nullopt at the end.
std::optional<hid::InterfaceInfo> NextPath(HidDevice& device);
int OpenHidDevice(HidDevice& device);
void CloseHidDevice(HidDevice& device);

struct WantedIdentity {
  std::uint16_t vendorId = 0;
  std::uint16_t productId = 0;
  std::uint16_t usagePage = 0;
  std::uint16_t usage = 0;
};
// NotFound, Held and NoAccess all leave the device closed. Held: the wanted
// interface is listed but another program holds it. NoAccess: nothing was
// found, and a node with the wanted ids could not be opened for want of
// access rights.
enum class MatchResult { Found, NotFound, ListingFailed, Held, NoAccess };
MatchResult MatchInterface(HidDevice& device, const WantedIdentity& wanted,
                           bool prefilterProductId);

bool UnpackInputReport(HidDevice& device, const std::uint8_t* report, std::size_t length);

// Windows paths carry the ids as text ("...vid_0c45&pid_6654..."): the hex
// number after "vid_"/"pid_" (case-insensitive), 0 when absent.
std::uint32_t PathHexField(const std::string& path, const char* tag);

}  // namespace r931
