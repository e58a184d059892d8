// The program as every platform runs it, once its device is open: the
// opening screen, the continue question and, on "Y", the observation
// dialogue.
#pragma once

#include "console/console.h"

namespace quelmaris {

// Returns the process exit status: 0 at every normal end.
int runProgram(Console& console);

}  // namespace quelmaris
