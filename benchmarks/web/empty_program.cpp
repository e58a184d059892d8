// The web page's baseline: the same device opened and closed with nothing in
// between, built with the page's options. The page around it measures what
// loading costs before the program has anything to do.
#include "devices/browser/browser_terminal.h"

int main() {
  quelmaris::BrowserTerminal terminal;
  terminal.open();
  terminal.close();
  return 0;
}
