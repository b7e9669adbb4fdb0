/*
 * Finds a page's layout file by scanning a fixed table in order and returning the file of the
 * first tag equal to the given one, ignoring case; a tag absent from the table gives an empty
 * string.
 */
#include "ui/PageTags.h"

#include <array>
#include <utility>

namespace r931 {

QString pageFileForTag(const QString& tag) {
  // No tag appears twice, so the first match is the only one, but the two cursor tags share one
  // file.
  static const std::array<std::pair<const char*, const char*>, 10> kPages{{
      {"kb_Key_UI", "keyboard_key.xml"},
      {"kb_Deng_UI", "keyboard_deng.xml"},
      {"kb_Macro_UI", "keyboard_macro.xml"},
      {"MS_Deng_UI", "Mouse_deng.xml"},
      {"MS_Macro_UI", "Mouse_macro.xml"},
      {"MS_Key_UI", "Mouse_key.xml"},
      {"MP_deng_UI", "MousePad_deng.xml"},
      {"MS_DPI_UI", "Mouse_DPI.xml"},
      {"MS_CURSOR_UI", "Mouse_cursor.xml"},
      {"kb_CURSOR_UI", "Mouse_cursor.xml"},
  }};
  for (const auto& [name, file] : kPages) {
    if (tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return QLatin1String(file);
  }
  return {};
}

}  // namespace r931
