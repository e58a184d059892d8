// The program's entry in a web page: the browser terminal device. The page
// learns the end from the device (close() tells it); every start of the
// program is a fresh instance of the module (the build keeps EXIT_RUNTIME
// off: nothing of the runtime needs shutting down).
#include <cstdio>

#include "devices/browser/browser_terminal.h"
#include "entry/start_program.h"

namespace {

// The browser device always opens; were it not to, the page's console says
// why.
void sayOnStandardError(const char* reason) { std::fprintf(stderr, "quelmaris: %s\n", reason); }

}  // namespace

int main() { return quelmaris::startProgram<quelmaris::BrowserTerminal>(sayOnStandardError); }
