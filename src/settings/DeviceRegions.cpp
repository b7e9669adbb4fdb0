/*
 * Builds the mouse's default button table and copies data between the live mode state, the mode
 * records and the 3-byte button entries of a settings image.
 */
#include "settings/DeviceRegions.h"

#include <algorithm>
#include <iterator>

namespace r931 {

SettingsImage BuiltInDeviceImage() {
  SettingsImage image;
  // The fill comes first so the table below overwrites only the first 18 bytes; button 6 (bytes 18
  // to 20) and the rest of the image keep 05.
  image.fill(0x05);  // button 6 and the uninterpreted tail start as 05
  const std::uint8_t table[] = {
      0x10, 0x01, 0x00,  // left
      0x10, 0x04, 0x00,  // middle
      0x10, 0x02, 0x00,  // right
      0x10, 0x10, 0x00,  // forward
      0x10, 0x08, 0x00,  // back
      0x13, 0x03, 0x00,  // DPI: cycle through the stages
  };
  std::copy(std::begin(table), std::end(table), image.begin());
  return image;
}

void TakeStateFromRecord(DeviceRegions& regions) {
  // Always reads record 0, whatever slot byte the state holds, and takes only its first 36 bytes.
  regions.modeState.assign(regions.modeRecords[0].data());
}

void PutStateIntoRecord(DeviceRegions& regions, std::size_t record) {
  const auto state = regions.modeState.snapshot();
  // at() throws std::out_of_range for a record of 5 or more. Only bytes 0 to 35 are overwritten;
  // bytes 36 to 63 of the record, such as the pointer settings, stay.
  std::copy(state.begin(), state.end(), regions.modeRecords.at(record).begin());
}

KeyFunction ReadKeyFunction(const SettingsImage& image, std::size_t button) {
  // A button of 7 or more reads as the all-zero function. Button 2, for example, reads bytes 6 to
  // 8.
  if (button >= layout::kButtonCount) return {};
  const auto at = layout::ButtonOffset(button);
  return {image[at], image[at + 1], image[at + 2]};
}

void WriteKeyFunction(SettingsImage& image, std::size_t button, KeyFunction function) {
  // A button of 7 or more is ignored, so the carried bytes past the table are never written here.
  if (button >= layout::kButtonCount) return;
  const auto at = layout::ButtonOffset(button);
  image[at] = function.kind;
  image[at + 1] = function.param1;
  image[at + 2] = function.param2;
}

}  // namespace r931
