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
      {"", R"("")"},
      {"C/2020 F3 (NEOWISE)", R"("C/2020 F3 (NEOWISE)")"},
      {"a fairly long name of more than fifteen bytes", R"("a fairly long name of more than fifteen bytes")"},
      {"\"quoted\"", R"("\"quoted\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"ends in \\", R"("ends in \\")"},
      {std::string_view("nul\0tab\tnl\n", 11), R"("nul\u0000tab\u0009nl\u000a")"},
      {"\x1f\x7f", R"("\u001f\u007f")"},
      {"Ko\xc5\xa1ice \xe2\x80\x94 \"X\"", "\"Ko\xc5\xa1ice \xe2\x80\x94 \\\"X\\\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(jsonString(c.text), c.quoted);
  }
}

}  // namespace
}  // namespace quelmaris::night
