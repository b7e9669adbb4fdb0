/*
 * Builds the name prompt, leaving the edit's starting text to the layout.
 */
#include "app/dialogs/Cname.h"

#include "app/ControlNames.h"

namespace r931 {

Cname::Cname() : PromptDialog(kTitle, names::kNameLayout, std::nullopt) {}

}  // namespace r931
