// JSON strings as RFC 8259 writes them: quote and backslash escaped with a
// backslash, control characters (and DEL) as \u00XX, other bytes (UTF-8)
// as they are; escapes at the start, middle and end of the text.
#include "night/output/json_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quelmaris::night {
namespace {

TEST(JsonWriter, Strings) {
  struct Case { std::string_view text; const char* quoted; };
  const Case cases[] = {
      {"", R"j("")j"},
      {"C/2020 F3 (NEOWISE)", R"j("C/2020 F3 (NEOWISE)")j"},
      {"a fairly long name of more than fifteen bytes", R"j("a fairly long name of more than fifteen bytes")j"},
      {"\"quoted\"", R"j("\"quoted\"")j"},
      {"back\\slash", R"j("back\\slash")j"},
      {"ends in \\", R"j("ends in \\")j"},
      {std::string_view("nul\0tab\tnl\n", 11), R"j("nul\u0000tab\u0009nl\u000a")j"},
      {"\x1f\x7f", R"j("\u001f\u007f")j"},
      {"Ko\xc5\xa1ice \xe2\x80\x94 \"X\"", "\"Ko\xc5\xa1ice \xe2\x80\x94 \\\"X\\\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(jsonString(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace quelmaris::night
