/*
 * Finds, opens and closes the HID interface a searcher wants, and decodes its input reports.
 * MatchInterface lists interfaces through the backend, walks the listing with NextPath, opens each
 * candidate with OpenHidDevice and keeps the first whose opened identity and top-level usage
 * match, closing the others. OpenHidDevice takes identity and report lengths from the listing
 * entry, parses its report descriptor, picks a collection and builds the inputData entries that
 * UnpackInputReport fills later. CloseHidDevice shares the in-progress flags with HidRead and
 * HidWrite: it aborts a pending wait and waits for it to return before dropping the connection.
 */
#include "device/HidDevice.h"

#include <algorithm>
#include <cctype>
#include <thread>

namespace r931 {
namespace {

// Exact path comparison; the pointer returned points into list, so it is valid only while that
// vector is unchanged.
const hid::InterfaceInfo* FindListed(const std::vector<hid::InterfaceInfo>& list,
                                     const std::string& path) {
  const auto it = std::find_if(list.begin(), list.end(),
                               [&](const hid::InterfaceInfo& info) { return info.path == path; });
  return it == list.end() ? nullptr : &*it;
}

// The collection of the descriptor that the listing entry stands for: the
// one with its usage page and usage (and input length, should several share
// them), or the only one there is.
const hid::Collection* SelectCollection(const hid::ReportDescriptor& parsed,
                                        const hid::InterfaceInfo& info) {
  // byUsage keeps the first collection with the same usage page and usage, used only when none of
  // them also has the listing's input length; with lengths 3 and 5 and a listing length of 5, the
  // second is returned at once.
  const hid::Collection* byUsage = nullptr;
  for (const hid::Collection& c : parsed.collections) {
    if (c.usagePage != info.usagePage || c.usage != info.usage) continue;
    if (c.inputLength == info.inputReportLength) return &c;
    if (!byUsage) byUsage = &c;
  }
  if (byUsage) return byUsage;
  // Without any usage match, a descriptor with a single collection is taken whatever its usage;
  // with none or several, null makes the open fail.
  return parsed.collections.size() == 1 ? &parsed.collections.front() : nullptr;
}

// By the listing alone, before anything is opened.
bool IsWanted(const hid::InterfaceInfo& info, const WantedIdentity& wanted) {
  return info.vendorId == wanted.vendorId && info.productId == wanted.productId &&
         info.usagePage == wanted.usagePage && info.usage == wanted.usage;
}

// Button caps come first, one entry each with a zeroed usage list of the parser's maximum length
// for that page; then one value entry per usage of each value cap, so a cap covering three usages
// gives three entries.
void BuildInputData(HidDevice& device) {
  const hid::Collection& collection = device.collection;
  device.inputData.clear();
  for (const hid::ButtonCap& cap : collection.buttonCaps) {
    HidDataEntry entry;
    entry.isButtonData = true;
    entry.usagePage = cap.usagePage;
    entry.reportId = cap.reportId;
    entry.usageMin = cap.usageMin;
    entry.usageMax = cap.usageMax;
    entry.maxUsageListLength = hid::MaxUsageListLength(collection, cap.usagePage);
    entry.usageList.assign(entry.maxUsageListLength, 0);
    device.inputData.push_back(std::move(entry));
  }
  for (const hid::ValueCap& cap : collection.valueCaps) {
    for (std::uint32_t usage = cap.usageMin; usage <= cap.usageMax; ++usage) {
      HidDataEntry entry;
      entry.usagePage = cap.usagePage;
      entry.usage = static_cast<std::uint16_t>(usage);
      entry.reportId = cap.reportId;
      device.inputData.push_back(std::move(entry));
    }
  }
}

// Of the pressed usages, only those inside the entry's range are kept, in order and no more than
// the list holds; with range 1..0x29C and pressed {0xCD, 0x400}, the list becomes 0xCD followed by
// a zero end mark. Slots after that mark keep values from earlier reports.
void UnpackButtons(const hid::Collection& collection, HidDataEntry& entry,
                   std::span<const std::uint8_t> report, std::vector<std::uint16_t>& pressed) {
  entry.status =
      static_cast<std::uint32_t>(hid::PressedUsages(collection, entry.usagePage, report, pressed));
  // The list holds at most its maximum length, as the parser would fill it.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < pressed.size() && kept < entry.usageList.size(); ++i) {
    if (pressed[i] >= entry.usageMin && pressed[i] <= entry.usageMax) {
      entry.usageList[kept++] = pressed[i];
    }
  }
  if (kept < entry.usageList.size()) entry.usageList[kept] = 0;
}

}  // namespace

// Closing here waits for any read or write still in progress to return.
HidDevice::~HidDevice() {
  CloseHidDevice(*this);
}

// The old listing and cursor are cleared first, so a failed listing leaves the device with none;
// the backend notes unopenable nodes in noAccess.
int EnumerateHidPaths(HidDevice& device, const hid::ListFilter& filter) {
  device.pathList.clear();
  device.cursor = 0;
  std::vector<hid::InterfaceInfo> listed;
  if (!device.backend->listNoting(listed, filter, device.noAccess)) return 0;
  device.pathList = std::move(listed);
  return 1;
}

// The entry is returned by value, so it stays valid after pathList is cleared.
std::optional<hid::InterfaceInfo> NextPath(HidDevice& device) {
  if (device.cursor >= device.pathList.size()) return std::nullopt;
  return device.pathList[device.cursor++];
}

// Any earlier connection is closed and openRefusal reset, so a refusal seen afterwards belongs to
// this attempt. Returns 0 with the device closed when devicePath is not listed, the descriptor
// fails to parse, no collection fits or the backend refuses the open.
int OpenHidDevice(HidDevice& device) {
  CloseHidDevice(device);
  device.openRefusal = hid::OpenRefusal::None;
  // Identity and capabilities come from the listing, as the path alone
  // says nothing on Linux; outside a search, list again.
  std::vector<hid::InterfaceInfo> fresh;
  const hid::InterfaceInfo* info = FindListed(device.pathList, device.devicePath);
  if (!info) {
    // The fresh listing uses an empty filter; info then points into fresh, which lives until the
    // function returns.
    if (!device.backend->list(fresh, {})) return 0;
    info = FindListed(fresh, device.devicePath);
    if (!info) return 0;
  }
  const hid::ReportDescriptor parsed = hid::ParseReportDescriptor(info->reportDescriptor);
  if (parsed.error != hid::ParseError::None) return 0;
  const hid::Collection* collection = SelectCollection(parsed, *info);
  if (!collection) return 0;

  // writeAccess picks read-write access, otherwise read-only.
  const hid::Access access = device.writeAccess ? hid::Access::ReadWrite : hid::Access::Read;
  device.handle = device.backend->openNoting(device.devicePath, access, device.openRefusal);
  if (!device.handle) return 0;

  device.reportDescriptor = info->reportDescriptor;
  device.collection = *collection;
  device.attributes = {info->vendorId, info->productId, info->version};
  HidCapabilities& caps = device.caps;
  caps.usage = info->usage;
  caps.usagePage = info->usagePage;
  // Lengths from the listing win when nonzero, otherwise the collection's; the feature length
  // always comes from the collection. inputReport is sized to the input length because the
  // listener reads reports into it.
  caps.inputReportLength =
      info->inputReportLength ? info->inputReportLength : collection->inputLength;
  caps.outputReportLength =
      info->outputReportLength ? info->outputReportLength : collection->outputLength;
  caps.featureReportLength = collection->featureLength;
  caps.inputButtonCapCount = static_cast<std::uint16_t>(collection->buttonCaps.size());
  caps.inputValueCapCount = static_cast<std::uint16_t>(collection->valueCaps.size());
  device.inputReport.assign(caps.inputReportLength, 0);
  BuildInputData(device);
  return 1;
}

void CloseHidDevice(HidDevice& device) {
  // The waiting call still uses the connection after abort, so the flags are polled until both
  // clear before the handle is reset. devicePath, the listing and noAccess are kept.
  if (device.handle && (device.readInProgress.load() || device.writeInProgress.load())) {
    device.handle->abort();
    // The aborted call returns at once; the connection must outlive it.
    while (device.readInProgress.load() || device.writeInProgress.load()) {
      std::this_thread::yield();
    }
  }
  device.handle.reset();
  device.reportDescriptor.clear();
  device.collection = {};
  device.caps = {};
  device.attributes = {};
  device.inputReport.clear();
  device.inputData.clear();
}

MatchResult MatchInterface(HidDevice& device, const WantedIdentity& wanted,
                           bool prefilterProductId) {
  // The same pre-filter as below, where the backend can apply it before
  // opening anything.
  hid::ListFilter filter{wanted.vendorId, std::nullopt};
  if (prefilterProductId) filter.productId = wanted.productId;
  if (!EnumerateHidPaths(device, filter)) return MatchResult::ListingFailed;
  MatchResult result = MatchResult::NotFound;
  bool held = false;
  device.cursor = 0;
  while (const auto info = NextPath(device)) {
    if (info->vendorId != wanted.vendorId) continue;
    if (prefilterProductId && info->productId != wanted.productId) continue;
    // The listener, the one searcher that filters on the product id, only
    // reads; the presence monitor reads and writes.
    device.readAccess = true;
    device.writeAccess = !prefilterProductId;
    device.overlapped = true;
    device.exclusive = false;
    device.devicePath = info->path;
    if (!OpenHidDevice(device)) {
      // Only a Held refusal of an entry whose listed ids, usage page and usage all match counts;
      // another program holding an unrelated interface does not.
      held = held || (device.openRefusal == hid::OpenRefusal::Held && IsWanted(*info, wanted));
      continue;
    }
    // The opened attributes and caps are compared; an interface with the right ids but another
    // usage is closed and the search goes on. Found leaves the device open.
    if (device.attributes.vendorId == wanted.vendorId &&
        device.attributes.productId == wanted.productId &&
        device.caps.usagePage == wanted.usagePage && device.caps.usage == wanted.usage) {
      result = MatchResult::Found;
      break;
    }
    CloseHidDevice(device);
  }
  // The listing is dropped whatever the result; noAccess stays for the check below.
  device.pathList.clear();
  device.cursor = 0;
  // Found and ListingFailed return first, then Held, then NoAccess, else NotFound.
  if (result != MatchResult::NotFound) return result;
  if (held) return MatchResult::Held;
  const bool mouseRefused =
      std::any_of(device.noAccess.begin(), device.noAccess.end(), [&](const auto& node) {
        return node.vendorId == wanted.vendorId && node.productId == wanted.productId;
      });
  return mouseRefused ? MatchResult::NoAccess : MatchResult::NotFound;
}

// The first byte is taken as the report id, and only entries with that id are touched. A failed
// value read returns false at once, leaving later entries and this entry's isSet as they were; a
// failed scaled read only records its status.
bool UnpackInputReport(HidDevice& device, const std::uint8_t* report, std::size_t length) {
  // Nothing is changed for a null or empty report.
  if (report == nullptr || length == 0) return true;  // no report id: no entry matches
  const std::span<const std::uint8_t> bytes(report, length);
  const std::uint8_t reportId = bytes[0];
  std::vector<std::uint16_t> pressed;
  for (HidDataEntry& entry : device.inputData) {
    if (entry.reportId != reportId) continue;
    if (entry.isButtonData) {
      UnpackButtons(device.collection, entry, bytes, pressed);
    } else {
      const auto status =
          hid::UsageValue(device.collection, entry.usagePage, entry.usage, bytes, entry.value);
      entry.status = static_cast<std::uint32_t>(status);
      if (status != hid::UsageStatus::Success) return false;
      entry.status = static_cast<std::uint32_t>(hid::ScaledUsageValue(
          device.collection, entry.usagePage, entry.usage, bytes, entry.scaledValue));
    }
    entry.isSet = true;
  }
  return true;
}

// Only the first case-insensitive occurrence of tag is read; tag "pid_" on "x&PID_0x1aB#" skips
// the "0x", reads 1, a, B and stops at '#', giving 0x1AB. A tag followed by no hex digit gives 0,
// the same as no tag.
std::uint32_t PathHexField(const std::string& path, const char* tag) {
  const std::string wanted(tag);
  if (wanted.empty() || path.size() < wanted.size()) return 0;
  for (std::size_t at = 0; at + wanted.size() <= path.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < wanted.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(path[at + i])) ==
             std::tolower(static_cast<unsigned char>(wanted[i]));
    }
    if (!same) continue;
    // Reads like "%x": an optional 0x, then hex digits up to the first
    // other character; wraps on overflow.
    std::size_t from = at + wanted.size();
    // OR with 0x20 turns 'X' into 'x'; the bound check keeps path[from + 1] inside the string.
    if (from + 1 < path.size() && path[from] == '0' && (path[from + 1] | 0x20) == 'x') from += 2;
    std::uint32_t value = 0;
    for (std::size_t i = from; i < path.size(); ++i) {
      const int c = std::tolower(static_cast<unsigned char>(path[i]));
      int digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        break;
      }
      // Arithmetic is modulo 2^32, so with more than eight digits only the last eight count.
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }
  return 0;
}

}  // namespace r931
