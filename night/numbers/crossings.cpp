/*
 * Combines sorted lists of disjoint intervals: intersect walks both lists once with one cursor
 * each, and subtract trims each interval of a by every cut in b in turn.
 */
#include "night/numbers/crossings.h"

#include <algorithm>

namespace quelmaris::night {

Intervals intersect(const Intervals& a, const Intervals& b) {
  Intervals result;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    double start = std::max(a[i].start, b[j].start);
    double end = std::min(a[i].end, b[j].end);
    if (end > start) result.push_back({start, end});
    // Advance the interval that ends first, since the other may still overlap the next one; on
    // equal ends b advances.
    if (a[i].end < b[j].end) {
      ++i;
    } else {
      ++j;
    }
  }
  return result;
}

Intervals subtract(const Intervals& a, const Intervals& b) {
  Intervals left;
  for (Interval i : a) {
    double from = i.start;
    for (const Interval& cut : b) {
      if (cut.end <= from || cut.start >= i.end) continue;
      if (cut.start > from) left.push_back({from, cut.start});
      // The kept part resumes after the cut, so from only moves forward.
      from = std::max(from, cut.end);
    }
    if (i.end > from) left.push_back({from, i.end});
  }
  return left;
}

}  // namespace quelmaris::night
