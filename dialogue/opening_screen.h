// The program's entry: the banner, the help screen and the continue question.
#pragma once

#include "console/console.h"

namespace quelmaris {

// Prints the opening screen, asks whether to continue and runs the
// observation dialogue on "Y". Returns the process exit status.
int runProgram(Console& console);
void showOpeningScreen(Console& console);

}  // namespace quelmaris
