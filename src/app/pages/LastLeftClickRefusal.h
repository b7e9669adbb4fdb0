#pragma once

// The one rule every store of a button's function obeys, whichever page
// stores it: the current button table keeps at least one left click. The
// session keeps the rule; the pages show its refusal, before a dialog asks
// for a function that could only be refused and before they store one.

#include "app/pages/PageHost.h"
#include "settings/DeviceRegions.h"

namespace r931 {

// True when the session would refuse to store `function` as `button`'s
// function because it takes the last left click away; the user is then told
// so, over the host's window. Buttons outside the table are never refused
// here: their callers drop them.
bool RefusesLastLeftClick(PageHost& host, int button, const KeyFunction& function);

}  // namespace r931
