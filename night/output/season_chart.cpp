#include "night/output/season_chart.h"

namespace quelmaris::night {

bool writeSeasonSvg(ResolvedNight& night, ChartPalette palette, OutputWriter& w) {
  (void)night;
  (void)palette;
  writeText(w, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
  return finishOutput(w);
}

}  // namespace quelmaris::night
