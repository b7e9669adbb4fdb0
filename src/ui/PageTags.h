#pragma once

#include <QString>

namespace r931 {

// Dynamic property of a placeholder widget that a window replaces with the
// page built from that page's own layout file.
inline constexpr char kTagProperty[] = "tag";

// The layout file of a page tag ("MS_Key_UI" -> "Mouse_key.xml"), compared
// without regard to case; empty for a tag that names no page.
QString pageFileForTag(const QString& tag);

}  // namespace r931
