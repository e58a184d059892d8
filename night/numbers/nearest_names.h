// Names as a person types them: folded for matching, and the nearest names
// of a list to one that matches none, for the messages of star and zone
// names that are not known.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelmaris::night {

// name folded for matching: ASCII letters in lower case; the Latin letters
// with diacritics of U+00C0..U+017F as their base letter in lower case
// ("É" is "e", "ß" is "ss", "Æ" is "ae"); combining marks U+0300..U+036F,
// spaces, tabs, hyphens and underscores left out; every other byte kept.
std::string foldedName(std::string_view name);

// The least number of insertions, deletions, substitutions and swaps of
// two neighbouring bytes that turn a into b (each byte changed once at most).
std::size_t editDistance(std::string_view a, std::string_view b);

// The `count` candidates nearest to typed: by the edit distance of the
// folded names divided by the longer folded length, ties in the order of
// candidates. A name listed twice is given once.
std::vector<std::string_view> nearestNames(std::string_view typed,
                                           const std::vector<std::string_view>& candidates,
                                           std::size_t count = 3);

// "; nearest: A, B, C" for the nearest names of candidates, or nothing when
// there are no candidates.
std::string nearestNamesText(std::string_view typed, const std::vector<std::string_view>& candidates);

}  // namespace quelmaris::night
