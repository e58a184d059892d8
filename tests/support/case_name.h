// Names for the cases of a test table: every table case is a struct whose
// first field, `description`, says what the case is, and the suite is
// instantiated with ByDescription so that a failure names the case:
//
//   INSTANTIATE_TEST_SUITE_P(Table, LeapYear, ::testing::ValuesIn(leapCases), ByDescription{});
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quelmaris::testing_support {

// Letters and digits kept, every other run of characters one underscore
// (a test name may hold nothing else).
inline std::string caseName(std::string_view description) {
  std::string name;
  for (const char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

struct ByDescription {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseName(info.param.description);
  }
};

}  // namespace quelmaris::testing_support
