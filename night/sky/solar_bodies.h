// The solar system's bodies the planner knows by name.
#pragma once

#include <optional>
#include <string_view>

namespace quelmaris::night {

enum class SolarBody { mercury, venus, mars, jupiter, saturn, uranus, neptune, pluto, moon };

inline const char* bodyName(SolarBody body) {
  static constexpr const char* names[] = {"Mercury", "Venus",   "Mars",  "Jupiter", "Saturn",
                                          "Uranus",  "Neptune", "Pluto", "Moon"};
  return names[static_cast<int>(body)];
}

// The body named by typed, without regard to case and surrounding spaces.
inline std::optional<SolarBody> findSolarBody(std::string_view typed) {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  for (int i = 0; i <= static_cast<int>(SolarBody::moon); ++i) {
    std::string_view name = bodyName(static_cast<SolarBody>(i));
    if (name.size() != typed.size()) continue;
    bool same = true;
    for (std::size_t j = 0; j < name.size() && same; ++j) {
      char c = typed[j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      char n = name[j];
      if (n >= 'A' && n <= 'Z') n = static_cast<char>(n - 'A' + 'a');
      same = c == n;
    }
    if (same) return static_cast<SolarBody>(i);
  }
  return std::nullopt;
}

}  // namespace quelmaris::night
