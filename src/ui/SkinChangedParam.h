#pragma once

// A change of the main window's background, as the skin chooser publishes
// it to every window that shows the skin's background.

#include <cstdint>
#include <string>

#include "base/ObserverImpl.h"

namespace r931 {

struct SkinChangedParam {
  bool useColor = false;    // a colour was chosen, else a picture
  std::uint32_t color = 0;  // ARGB; with useColor
  // Without useColor: the picture, relative to the skin folder or a full
  // path (UTF-8).
  std::string image;
};

using SkinObserver = ObserverImpl<int, SkinChangedParam>;
using SkinReceiver = ReceiverImpl<int, SkinChangedParam>;

}  // namespace r931
