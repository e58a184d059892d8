#include "dialogue/observation_dialogue.h"
namespace quelmaris {
// STUB: to be replaced.
void runObservationDialogue(Console&) {}
}  // namespace quelmaris
