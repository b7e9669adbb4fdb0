#pragma once

// Where a shell's script or extension calls r931 back: the object and
// interface of the source's own bus connection, with one method,
// Report(applicationId).

namespace r931 {

inline constexpr const char* kReportPath = "/org/r931/ActiveWindow";
inline constexpr const char* kReportInterface = "org.r931.ActiveWindow";

}  // namespace r931
