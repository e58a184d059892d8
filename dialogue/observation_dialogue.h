// The nest of question loops over sites, objects, dates, times and bands.
#pragma once

#include "console/console.h"

namespace quelmaris {

// Runs from the latitude question until the user gives an exit answer.
void runObservationDialogue(Console& console);

}  // namespace quelmaris
