// The opening screen: the banner, the help screen and the continue question.
#pragma once

#include "console/console.h"

namespace quelmaris {

void showOpeningScreen(Console& console);
// Asks whether to continue; true when field 1 of the answer is "Y" (either
// case).
bool askToContinue(Console& console);

}  // namespace quelmaris
