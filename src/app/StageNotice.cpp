/*
 * Builds the DPI stage notice text from the stage's stored DPI code and the language's format. The
 * notice is shown only while the setting allows it; that setting is read from main.ini once and
 * then cached. The desktop notices service is made on the first notice that has text to show.
 */
#include "app/StageNotice.h"

#include <utility>

#include "base/Trace.h"
#include "profiles/IniFile.h"
#include "settings/DpiTable.h"
#include "ui/DesktopNotices.h"
#include "ui/Skin.h"

namespace r931 {

QString StageNoticeText(const CurrentModeState& state, int stage) {
  // Stages outside 1..kStageCount give an empty text, which OnStageChanged takes as nothing to
  // show.
  if (stage < 1 || stage > static_cast<int>(layout::kStageCount)) return {};
  const std::uint8_t code = state.get(layout::StageDpiOffset(static_cast<std::size_t>(stage)));
  // The stored byte is a code: it is mapped to a position in the DPI table, and the resolution is
  // read from that position.
  const int resolution = dpi::AtPosition(dpi::PositionOfCode(code)).resolution;
  const QString format = Skin::instance()
                             .text(QStringLiteral("notice_dpi_stage"))
                             .value_or(QStringLiteral("DPI %1 (stage %2)"));
  return format.arg(resolution).arg(stage);
}

StageNotice::StageNotice(std::filesystem::path mainIni, std::shared_ptr<DesktopNotices> notices,
                         QString iconPath)
    : mainIni_(std::move(mainIni)), notices_(std::move(notices)), iconPath_(std::move(iconPath)) {}

bool StageNotice::enabled() const {
  // Anything but a stored 0 leaves it on.
  if (!enabled_) enabled_ = ReadIniInt(mainIni_, noticeini::kSection, noticeini::kDpiStage, 1) != 0;
  return *enabled_;
}

StageNotice::~StageNotice() = default;

void StageNotice::setEnabled(bool on) {
  // Filling the cache here means enabled() never reads main.ini again after a choice.
  enabled_ = on;
  const FileWriteResult written =
      WriteIniString(mainIni_, noticeini::kSection, noticeini::kDpiStage, on ? "1" : "0");
  if (!written) Trace(written.message);
}

void StageNotice::OnStageChanged(const CurrentModeState& state, int stage) {
  if (!enabled()) return;
  const QString text = StageNoticeText(state, stage);
  if (text.isEmpty()) return;
  if (!notices_) notices_ = MakeSessionBusNotices(QStringLiteral("r931"), iconPath_);
  notices_->show(text);
}

}  // namespace r931
