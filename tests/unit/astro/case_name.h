// Test-parameter names made from a table case's readable description.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace quelmaris::testing {

// Letters and digits kept, every other run of characters one underscore.
inline std::string caseName(const char* description) {
  std::string name;
  for (const char* c = description; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      name += *c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') {
    name.pop_back();
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: names each case by its description field.
struct ByDescription {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return caseName(info.param.description);
  }
};

}  // namespace quelmaris::testing
