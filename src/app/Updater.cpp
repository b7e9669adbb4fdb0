/*
 * Decides from the firmware version whether the updater is offered, and starts it detached from
 * the program folder after a short pause, with a single fixed argument.
 */
#include "app/Updater.h"

#include <QProcess>
#include <QString>
#include <QThread>

namespace r931 {

namespace {

constexpr unsigned long kLastVersionOfferedUpdate = 0x0118;
constexpr const char* kUpdaterArgument = "NULL";
// Only ordering matters, the length is what the window manager is used to.
constexpr unsigned long kLaunchPauseMs = 10;

#ifdef _WIN32
constexpr const char* kUpdaterFile = "Update_ms.exe";
#else
constexpr const char* kUpdaterFile = "Update_ms";
#endif

}  // namespace

bool OffersUpdate(unsigned long firmwareVersion) {
  // Version 0 is never offered, and the upper bound is inclusive.
  return firmwareVersion >= 1 && firmwareVersion <= kLastVersionOfferedUpdate;
}

void LaunchUpdater(const std::filesystem::path& programFolder) {
  QThread::msleep(kLaunchPauseMs);
  const QString folder = QString::fromStdString(programFolder.string());
  const QString program = folder + QLatin1Char('/') + QString::fromLatin1(kUpdaterFile);
  // The program folder is also the updater's working directory, and the launch result is not
  // checked.
  QProcess::startDetached(program, {QString::fromLatin1(kUpdaterArgument)}, folder);
}

}  // namespace r931
