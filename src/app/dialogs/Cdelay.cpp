/*
 * Reads the typed delay as an integer, the edit starting at "10".
 */
#include "app/dialogs/Cdelay.h"

#include "app/ControlNames.h"
#include "profiles/TextRules.h"

namespace r931 {

Cdelay::Cdelay() : PromptDialog(kTitle, names::kDelayLayout, QLatin1String(kInitialText)) {}

int Cdelay::value() const {
  return ParseIntLikeWtoi(text().toStdString());
}

}  // namespace r931
