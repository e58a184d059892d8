// Reads a file of the Minor Planet Center's element lines (CometEls.txt or
// MPCORB.DAT, header and all) and prints a line for each line of elements,
// its fields between tabs: kind, designation, name, q, e, i, node, peri, T,
// epoch, H, G, numbers as %.17g, H "none" when blank. A malformed line
// prints "malformed", its number and the error, and makes the status 1. For
// write_mpc_elements.py.
#include <cstdio>
#include <fstream>
#include <string>

#include "night/catalogues/orbital_elements.h"

using namespace quelmaris::night;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_elements_tool FILE\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "read_elements_tool: cannot open %s\n", argv[1]);
    return 2;
  }
  ElementsFileState state;
  SmallBodyElements elements;
  std::string line, error;
  int status = 0, number = 0;
  while (std::getline(file, line)) {
    ++number;
    if (elementsHeaderLine(state, line)) continue;
    const ElementsLine kind = readElementsLine(line, elements, error);
    if (kind == ElementsLine::skip) continue;
    if (kind == ElementsLine::malformed) {
      std::printf("malformed\t%d\t%s\n", number, error.c_str());
      status = 1;
      continue;
    }
    std::printf("%s\t%s\t%s\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t",
                kind == ElementsLine::comet ? "comet" : "minorPlanet", elements.designation.c_str(), elements.name.c_str(), elements.q, elements.e, elements.inclination,
                elements.node, elements.perihelion, elements.perihelionTime, elements.epoch);
    if (elements.H)
      std::printf("%.17g\t%.17g\n", *elements.H, elements.G);
    else
      std::printf("none\t%.17g\n", elements.G);
  }
  return status;
}
