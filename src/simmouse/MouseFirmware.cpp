/*
 * Keeps the firmware's state and answers configuration requests against it. That state is device
 * info, a device settings image, one settings table and one mode record per profile, and macro
 * memory. handle echoes the request header and takes the mutex. execute then verifies the
 * checksum, bounds the length and dispatches on the command byte to readRegion or writeRegion; the
 * status they return lands in reply byte 7. Command 8 first maps its offset field to a profile and
 * a table offset through DecodeProfileWindow. The accessors take the same mutex, so they never see
 * a region halfway through a request.
 */
#include "simmouse/MouseFirmware.h"

#include <algorithm>

namespace r931::sim {

namespace {

// A fresh mouse: 800/1200/1600/3000/6400 DPI, stage 1 active, 1000 Hz,
// steady white light, stage colours red, green, blue, yellow, magenta.
ModeRecord FactoryModeRecord() {
  ModeRecord record{};
  record[layout::kStateLightingMode] = 0;
  record[layout::kStateLightLevel] = 9;
  record[layout::kStateStaticRed] = 0xFF;
  record[layout::kStateStaticGreen] = 0xFF;
  record[layout::kStateStaticBlue] = 0xFF;
  record[layout::kStateReportRate] = 3;
  const std::uint8_t codes[layout::kStageCount] = {1, 3, 4, 7, 10};
  const std::uint8_t colours[layout::kStageCount][3] = {
      {0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}, {0xFF, 0xFF, 0}, {0xFF, 0, 0xFF}};
  // Stages are numbered from 1, so stage s takes codes[s - 1] and colours[s - 1]; stage 1 gets
  // code 1 and red.
  for (std::size_t stage = 1; stage <= layout::kStageCount; ++stage) {
    record[layout::StageDpiOffset(stage)] = codes[stage - 1];
    std::copy_n(colours[stage - 1], 3, record.begin() + layout::StageColourOffset(stage));
  }
  record[layout::kStateActiveStage] = 1;
  return record;
}

// Little-endian 16-bit field from bytes 5 and 6: low 0xF8 and high 0x01 give 504.
std::size_t Offset(std::span<const std::uint8_t, frame::kSize> request) {
  return request[frame::kOffsetLow] | (std::size_t{request[frame::kOffsetHigh]} << 8);
}

}  // namespace

// The cast wraps the sum mod 65536. Bytes 0..2 (report id and the checksum itself) are left out,
// so writing the sum into them does not change it.
std::uint16_t frame::Checksum(std::span<const std::uint8_t, kSize> report) {
  std::uint16_t sum = 0;
  for (std::size_t i = kChecksumFirst; i < kSize; ++i)
    sum = static_cast<std::uint16_t>(sum + report[i]);
  return sum;
}

std::optional<ProfileWindowAddress> DecodeProfileWindow(std::size_t offsetField,
                                                        std::size_t length) {
  // Worked case with the 512-byte table: offset 504 and length 56 in profile 0 give k = 504, a
  // piece start, but 504 + 56 passes the end. Profiles 1 to 3 give k = 378, 252 and 126, none a
  // multiple of 56. Profile 4 gives k = 0 and wins. Length 8 at 504 instead matches profile 0.
  const std::size_t table = layout::kSettingsImageSize;
  if (length == 0 || length > table) return std::nullopt;
  for (std::size_t p = 0; p < layout::kProfileCount; ++p) {
    // Window starts grow with p, so once the field is below one start it is below every later one.
    if (offsetField < kProfileWindowStride * p) break;
    const std::size_t k = offsetField - kProfileWindowStride * p;
    const bool pieceStart = k % frame::kMaxPayload == 0;
    const bool pieceLength = length == frame::kMaxPayload || k + length == table;
    if (pieceStart && pieceLength && k + length <= table) return ProfileWindowAddress{p, k};
  }
  // Fallback for reads off the piece grid: offset 130 with length 10 fits no piece and lands in
  // profile 1 at byte 4.
  const std::size_t p = offsetField / kProfileWindowStride;
  if (p >= layout::kProfileCount) return std::nullopt;
  const std::size_t k = offsetField - kProfileWindowStride * p;
  if (k + length > table) return std::nullopt;
  return ProfileWindowAddress{p, k};
}

MouseFirmware::MouseFirmware() : deviceImage_(BuiltInDeviceImage()) {
  info_[layout::kInfoMacroMemoryUnits] = kDefaultMacroUnits;
  // Macro memory is sized from the unit count just stored: 32 units of 128 zero bytes, 4096 in
  // all.
  macroMemory_.assign(std::size_t{kDefaultMacroUnits} * kMacroUnitBytes, 0);
  for (auto& table : tables_) table = BuiltInDeviceImage();
  const ModeRecord record = FactoryModeRecord();
  for (std::size_t p = 0; p < layout::kProfileCount; ++p)
    std::copy(record.begin(), record.end(), records_.begin() + p * layout::kModeRecordSize);
}

Report MouseFirmware::Refusal(std::span<const std::uint8_t, frame::kSize> request,
                              std::uint8_t status) {
  Report reply{};
  std::copy_n(request.begin(), frame::kStatus, reply.begin());
  reply[frame::kStatus] = status;
  return reply;
}

Report MouseFirmware::handle(std::span<const std::uint8_t, frame::kSize> request) {
  // Built before locking because it only echoes request bytes 0..6; execute overwrites byte 7 with
  // the real status.
  Report reply = Refusal(request, frame::kStatusOk);
  std::lock_guard lock(mutex_);
  reply[frame::kStatus] = execute(request, reply);
  return reply;
}

std::uint8_t MouseFirmware::execute(std::span<const std::uint8_t, frame::kSize> request,
                                    Report& reply) {
  const std::uint8_t cmd = request[frame::kCommand];
  if (cmd == command::kCommand13) return frame::kStatusOk;  // no checksum to check
  const std::uint16_t sum = frame::Checksum(request);
  if (request[frame::kChecksumLow] != (sum & 0xFF) || request[frame::kChecksumHigh] != (sum >> 8))
    return frame::kStatusBadChecksum;

  const std::size_t length = request[frame::kLength];
  const std::size_t offset = Offset(request);
  // Checked before subspan: the payload starts at byte 8, so a length over 56 would run past the
  // 64-byte request.
  if (length > frame::kMaxPayload) return frame::kStatusOutOfRange;
  const auto payload = request.subspan(frame::kPayload, length);

  switch (cmd) {
    case command::kBeginTransfer:
      transferOpen_ = true;
      return frame::kStatusOk;
    case command::kEndTransfer:
      transferOpen_ = false;
      return frame::kStatusOk;
    case command::kReadDeviceInfo:
      return readRegion(info_, offset, length, reply);
    case command::kReadModeRecord:
      return readRegion(records_, offset, length, reply);
    case command::kWriteModeState: {
      // The state goes into the first 36 bytes of record 0; the zero bytes a
      // 56-byte write carries after them would otherwise wipe the record's
      // own bytes 36..55, which this write does not mean to set.
      if (offset != 0 || length == 0) return frame::kStatusOutOfRange;
      // Longer writes are cut to the state size; shorter ones touch only their own bytes.
      const std::size_t n = std::min(length, layout::kModeStateSize);
      return writeRegion(records_, 0, payload.first(n));
    }
    case command::kReadDeviceImage:
      return readRegion(deviceImage_, offset, length, reply);
    case command::kReadProfileImage: {
      const auto at = DecodeProfileWindow(offset, length);
      if (!at) return frame::kStatusOutOfRange;
      return readRegion(tables_[at->profile], at->offset, length, reply);
    }
    case command::kWriteProfileImage:
      // The host's current profile is profile 0, whose table command 8 reads
      // back through the window at 0.
      return writeRegion(tables_[0], offset, payload);
    case command::kWriteMacroBlob:
      return writeRegion(macroMemory_, offset, payload);
    default:
      return frame::kStatusOutOfRange;
  }
}

std::uint8_t MouseFirmware::readRegion(std::span<const std::uint8_t> region, std::size_t offset,
                                       std::size_t length, Report& reply) const {
  // offset is tested first so size - offset cannot wrap. In a 512-byte region, offset 504 allows
  // up to 8 bytes and length 9 is refused; empty reads are refused too.
  if (length == 0 || offset > region.size() || length > region.size() - offset)
    return frame::kStatusOutOfRange;
  std::copy_n(region.begin() + static_cast<std::ptrdiff_t>(offset), length,
              reply.begin() + frame::kPayload);
  return frame::kStatusOk;
}

std::uint8_t MouseFirmware::writeRegion(std::span<std::uint8_t> region, std::size_t offset,
                                        std::span<const std::uint8_t> data) {
  // Nothing is copied unless all of data fits, so a refused write leaves the region unchanged.
  if (data.empty() || offset > region.size() || data.size() > region.size() - offset)
    return frame::kStatusOutOfRange;
  std::copy(data.begin(), data.end(), region.begin() + static_cast<std::ptrdiff_t>(offset));
  return frame::kStatusOk;
}

std::uint8_t MouseFirmware::pressDpiButton() {
  std::lock_guard lock(mutex_);
  std::uint8_t& stage = records_[layout::kStateActiveStage];
  // 3 becomes 4, 5 wraps to 1, and 0 or 200 reset to 1.
  stage = (stage >= 1 && stage < layout::kStageCount) ? static_cast<std::uint8_t>(stage + 1) : 1;
  return stage;
}

DeviceInfo MouseFirmware::deviceInfo() const {
  std::lock_guard lock(mutex_);
  return info_;
}

void MouseFirmware::setDeviceInfo(const DeviceInfo& info) {
  std::lock_guard lock(mutex_);
  info_ = info;
  // resize keeps the prefix and zero-fills any growth, so 16 units give 2048 bytes.
  macroMemory_.resize(std::size_t{info_[layout::kInfoMacroMemoryUnits]} * kMacroUnitBytes, 0);
}

std::uint8_t MouseFirmware::macroUnits() const {
  std::lock_guard lock(mutex_);
  return info_[layout::kInfoMacroMemoryUnits];
}

void MouseFirmware::setMacroUnits(std::uint8_t units) {
  std::lock_guard lock(mutex_);
  info_[layout::kInfoMacroMemoryUnits] = units;
  macroMemory_.resize(std::size_t{units} * kMacroUnitBytes, 0);
}

std::vector<std::uint8_t> MouseFirmware::macroMemory() const {
  std::lock_guard lock(mutex_);
  return macroMemory_;
}

SettingsImage MouseFirmware::deviceImage() const {
  std::lock_guard lock(mutex_);
  return deviceImage_;
}

void MouseFirmware::setDeviceImage(const SettingsImage& image) {
  std::lock_guard lock(mutex_);
  deviceImage_ = image;
}

SettingsImage MouseFirmware::profileTable(std::size_t profile) const {
  std::lock_guard lock(mutex_);
  return profile < layout::kProfileCount ? tables_[profile] : SettingsImage{};
}

void MouseFirmware::setProfileTable(std::size_t profile, const SettingsImage& table) {
  std::lock_guard lock(mutex_);
  if (profile < layout::kProfileCount) tables_[profile] = table;
}

ModeRecord MouseFirmware::modeRecord(std::size_t profile) const {
  std::lock_guard lock(mutex_);
  ModeRecord record{};
  if (profile >= layout::kProfileCount) return record;
  // Record p begins at p * kModeRecordSize in the flat array command 5 reads.
  std::copy_n(records_.begin() + static_cast<std::ptrdiff_t>(profile * layout::kModeRecordSize),
              layout::kModeRecordSize, record.begin());
  return record;
}

void MouseFirmware::setModeRecord(std::size_t profile, const ModeRecord& record) {
  std::lock_guard lock(mutex_);
  if (profile >= layout::kProfileCount) return;
  std::copy(record.begin(), record.end(),
            records_.begin() + static_cast<std::ptrdiff_t>(profile * layout::kModeRecordSize));
}

bool MouseFirmware::transferOpen() const {
  std::lock_guard lock(mutex_);
  return transferOpen_;
}

}  // namespace r931::sim
