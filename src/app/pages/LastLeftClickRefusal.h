#pragma once

// The one rule every store of a button's function obeys, whichever page
// stores it: the current button table keeps at least one left click.

#include "app/pages/PageHost.h"
#include "settings/DeviceRegions.h"

namespace r931 {

// True when storing `function` as `button`'s function in the current button
// table would take the last left click away; the user is then told so, over
// the host's window, and nothing may change. Buttons outside the table are
// never refused here: their callers drop them.
bool RefusesLastLeftClick(PageHost& host, int button, const KeyFunction& function);

}  // namespace r931
