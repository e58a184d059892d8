// The length of the long random comparisons. A run with QUELMARIS_QUICK set
// to anything but empty or 0 (scripts/check --quick) takes a tenth of each,
// at least one case; every other run takes them whole.
#pragma once

#include <cstdlib>

namespace quelmaris::testing_support {

inline bool quickRun() {
  const char* text = std::getenv("QUELMARIS_QUICK");
  return text != nullptr && text[0] != '\0' && !(text[0] == '0' && text[1] == '\0');
}

inline long randomCases(long whole) {
  if (!quickRun()) return whole;
  return whole / 10 > 0 ? whole / 10 : 1;
}

}  // namespace quelmaris::testing_support
