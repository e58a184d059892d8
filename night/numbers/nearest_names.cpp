/*
 * Ranks candidate names by how close they are to a typed name. foldedName walks the UTF-8 bytes,
 * lowering ASCII, dropping separators and combining marks and mapping two-byte Latin letters
 * through a table. editDistance counts byte edits, neighbour swaps included. nearestNames scores
 * each candidate with both, and nearestNamesText joins the winners for a message.
 */
#include "night/numbers/nearest_names.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace quelmaris::night {
namespace {

// The base letters of U+00C0..U+017F, one a code point; a digit stands for
// two letters or for the code point kept as it is.
constexpr std::string_view latinBases =
    "aaaaaa1ceeeeiiiidnooooo0ouuuuy23"  // U+00C0..U+00DF
    "aaaaaa1ceeeeiiiidnooooo0ouuuuy2y"  // U+00E0..U+00FF
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii44jjkkkllllllllllnnnnnnnnn"
    "oooooo55rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";  // U+0100..U+017F
static_assert(latinBases.size() == 0x180 - 0xC0);

// Indexed by a table digit minus '0', so the digits '1' to '5' each give a pair; '0' never reaches
// here, because its code point is copied whole.
constexpr std::string_view pairs[] = {"", "ae", "th", "ss", "ij", "oe"};

}  // namespace

std::string foldedName(std::string_view name) {
  std::string folded;
  folded.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    unsigned char lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x80) {
      ++i;
      if (lead == ' ' || lead == '\t' || lead == '-' || lead == '_') continue;
      folded += lead >= 'A' && lead <= 'Z' ? static_cast<char>(lead - 'A' + 'a') : static_cast<char>(lead);
      continue;
    }
    // A two-byte sequence: U+0080..U+07FF.
    if ((lead >> 5) == 6 && i + 1 < name.size() &&
        (static_cast<unsigned char>(name[i + 1]) >> 6) == 2) {
      // The payload bits of both bytes: for the bytes 0xC3 0xA9, (0x03 << 6) | 0x29 is 0xE9, which
      // is table index 0x29.
      std::uint32_t code = ((lead & 0x1fu) << 6) | (static_cast<unsigned char>(name[i + 1]) & 0x3fu);
      if (code >= 0x300 && code <= 0x36f) {
        i += 2;
        continue;
      }
      if (code >= 0xC0 && code < 0x180) {
        char base = latinBases[code - 0xC0];
        if (base >= 'a') folded += base;
        else if (base == '0') folded.append(name.substr(i, 2));
        else folded += pairs[base - '0'];
        i += 2;
        continue;
      }
    }
    // Longer sequences, stray continuation bytes and two-byte code points outside both ranges are
    // copied one byte at a time, unchanged.
    folded += name[i];
    ++i;
  }
  return folded;
}

std::size_t editDistance(std::string_view a, std::string_view b) {
  // Three rows of the optimal string alignment table.
  std::vector<std::size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
  // before holds row i-2 and previous holds row i-1; row 0 is 0..b.size(), the cost of inserting
  // each prefix of b.
  std::iota(previous.begin(), previous.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      std::size_t best = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // A swap of neighbours: for "ab" and "ba", i = j = 2 finds before[0] + 1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        best = std::min(best, before[j - 2] + 1);
      current[j] = best;
    }
    // The two swaps shift the rows down, leaving previous as the row just filled; with an empty a
    // it stays row 0 and gives b.size().
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return previous[b.size()];
}

std::vector<std::string_view> nearestNames(std::string_view typed,
                                           const std::vector<std::string_view>& candidates,
                                           std::size_t count) {
  struct Scored {
    std::size_t distance, length, index;
  };
  std::string folded = foldedName(typed);
  std::vector<Scored> scored;
  scored.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    std::string other = foldedName(candidates[i]);
    // A length of at least 1 keeps every denominator nonzero, so two empty names score 0 instead
    // of tying with everything.
    scored.push_back({editDistance(folded, other), std::max<std::size_t>({folded.size(), other.size(), 1}), i});
  }
  // d1/l1 < d2/l2 compared as d1 l2 < d2 l1, exactly.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& x, const Scored& y) {
    // For 1 edit in 4 against 2 in 10, 1·10 < 2·4 is false and 2·4 < 1·10 is true, so the second
    // (0.2) sorts first.
    return x.distance * y.length < y.distance * x.length;
  });
  std::vector<std::string_view> nearest;
  for (const Scored& s : scored) {
    if (nearest.size() == count) break;
    std::string_view name = candidates[s.index];
    // Duplicates are compared by the candidate's own text, not its folded form, so names that
    // differ only in case or accents are both kept; a count of 0 gives an empty list.
    if (std::find(nearest.begin(), nearest.end(), name) == nearest.end()) nearest.push_back(name);
  }
  return nearest;
}

std::string nearestNamesText(std::string_view typed, const std::vector<std::string_view>& candidates) {
  std::vector<std::string_view> nearest = nearestNames(typed, candidates);
  if (nearest.empty()) return {};
  std::string text = "; nearest: ";
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    if (i > 0) text += ", ";
    text += nearest[i];
  }
  return text;
}

}  // namespace quelmaris::night
