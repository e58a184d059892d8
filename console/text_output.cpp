#include "console/text_output.h"
namespace quelmaris {
// STUB: to be replaced.
void printText(Console&, std::string_view) {}
void newLine(Console&) {}
void scrollUp(Console&) {}
void placeCursor(Console&, int, int) {}
}  // namespace quelmaris
