#pragma once

// The notice shown when the mouse's own DPI button chooses another stage:
// "DPI 1600 (stage 3)" for a moment on the desktop. On unless the DPI
// page's option turned it off; that choice lives in main.ini.

#include <QString>

#include <filesystem>
#include <memory>
#include <optional>

#include "settings/DeviceRegions.h"

namespace r931 {

class DesktopNotices;

namespace noticeini {
inline constexpr const char* kSection = "NOTICES";
inline constexpr const char* kDpiStage = "DPISTAGE";
}  // namespace noticeini

// The notice's text for `stage` (1..5) of `state`, from the language's
// "notice_dpi_stage" ("DPI %1 (stage %2)").
QString StageNoticeText(const CurrentModeState& state, int stage);

class StageNotice {
 public:
  // Without `notices` the desktop's service is reached on the first notice,
  // so a session that never sees one never connects to the bus.
  StageNotice(std::filesystem::path mainIni, std::shared_ptr<DesktopNotices> notices,
              QString iconPath);
  ~StageNotice();

  // Read from main.ini when first asked: most starts never need it.
  bool enabled() const;
  // Stored at once; a write that fails is traced and the choice still holds
  // for this run.
  void setEnabled(bool on);

  void OnStageChanged(const CurrentModeState& state, int stage);

 private:
  std::filesystem::path mainIni_;
  std::shared_ptr<DesktopNotices> notices_;
  QString iconPath_;
  mutable std::optional<bool> enabled_;
};

}  // namespace r931
