#pragma once

// The main window's own message and timer numbers. The worker threads'
// ones are in device/WorkerEvents.h.

namespace r931 {

namespace message {
inline constexpr unsigned kReadEverything = 0x0901;  // from outside the program
inline constexpr unsigned kRefreshStage = 0x0902;    // from outside the program
inline constexpr unsigned kShowProgress = 0x0C00;    // around the macro download
inline constexpr unsigned kHideProgressLater = 0x0C01;
}  // namespace message

namespace timer {
inline constexpr int kHideProgress = 1;
inline constexpr int kHideProgressMs = 1000;
inline constexpr int kWriteBack = 2;
inline constexpr int kWriteBackMs = 100;
inline constexpr int kRepaintAfterShow = 7;
inline constexpr int kRepaintAfterShowMs = 10;
inline constexpr int kConnectedMs = 500;
inline constexpr int kRepaint = 10;
inline constexpr int kRepaintFirstMs = 100;
inline constexpr int kRepaintMs = 50;
inline constexpr int kStageRefreshAfterSwitchMs = 500;
}  // namespace timer

// The reset button's (names::kResetButton) user data marks whether a
// reset is running.
namespace control {
inline constexpr const char* kResetIdle = "isReady";
}  // namespace control

}  // namespace r931
