#include "dialogue/program.h"

#include "dialogue/observation_dialogue.h"
#include "dialogue/opening_screen.h"

namespace quelmaris {

int runProgram(Console& console) {
  showOpeningScreen(console);
  if (askToContinue(console)) runObservationDialogue(console);
  return 0;
}

}  // namespace quelmaris
