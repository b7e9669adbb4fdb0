#pragma once

// A source whose reports come from the desktop's shell over the session
// bus: the source owns the object kReportPath on a bus connection of its
// own and asks the shell (a KWin script, a GNOME Shell extension) to call
// its Report there, by the connection's unique name, so no well-known name
// is claimed. Only the owner of the shell's well-known name is heard:
// another client of the bus could otherwise choose the profile. A thread
// runs the connection's main loop.

#include <gio/gio.h>

#include <memory>
#include <string>

#include "platform/focus/ActiveWindow.h"
#include "platform/focus/ReportPath.h"

namespace r931 {

// What differs between shells: how to ask for the reports and how to stop
// them. Both run on the source's thread.
class ReportingShell {
 public:
  virtual ~ReportingShell() = default;
  virtual std::string name() const = 0;
  // The well-known name whose owner alone may report.
  virtual const char* busName() const = 0;
  // Asks for reports to `uniqueName`; false with `why` for the user.
  virtual bool attach(GDBusConnection* bus, const std::string& uniqueName, std::string* why) = 0;
  // Undoes a successful attach; the connection is still open.
  virtual void detach(GDBusConnection* bus) = 0;
  // After an attach that failed: what the user could do about it.
  virtual ActiveWindowSource::Lack lack() const { return ActiveWindowSource::Lack::Nothing; }
};

// `busAddress` empty: the session bus.
std::unique_ptr<ActiveWindowSource> MakeReportedActiveWindowSource(
    std::string busAddress, std::unique_ptr<ReportingShell> shell);

// A synchronous call with the reply, or null and the error's text in
// `error` (may be null).
GVariant* CallShell(GDBusConnection* bus, const char* busName, const char* path,
                    const char* interface, const char* method, GVariant* args, std::string* error);

}  // namespace r931
