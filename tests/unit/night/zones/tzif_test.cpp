/*
 * Tests parseTzif by building TZif bytes from a TzifFields record and checking the TzifResult it
 * returns. tzifBytes writes the header and data blocks big-endian through putHeader, putBlock,
 * put32 and put64. A test may change fields before the bytes are built, or change the bytes
 * afterwards. It then compares the parsed data, or finds an expected phrase in the error text. The
 * default fields make a valid version 2 file with two types and three ascending transitions; the
 * truncation test also reads a system zoneinfo file when one is present.
 */
#include "night/zones/tzif.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quelmaris::night {
namespace {

// A TZif file written field by field, after RFC 8536, so that each field
// can be spoilt on its own.
struct TzifFields {
  char version = '2';
  std::vector<std::int64_t> times = {-100000, 1583650800, 1604210400};
  // Each index names type 0 or 1, so all of them fall within the two default types.
  std::vector<std::uint8_t> indexes = {0, 1, 0};
  struct Type { std::int32_t offset; std::uint8_t isDst; std::uint8_t abbreviation; };
  std::vector<Type> types = {{-18000, 0, 0}, {-14400, 1, 4}};
  // The explicit length 8 keeps the embedded NULs, so abbreviation index 0 reads "EST" and index 4
  // reads "EDT".
  std::string chars = std::string("EST\0EDT\0", 8);
  std::vector<std::pair<std::int64_t, std::int32_t>> leaps;
  std::vector<std::uint8_t> isStd, isUt;
  // The parser is expected to hand back the text between the newlines, without them.
  std::string footer = "\nEST5EDT,M3.2.0,M11.1.0\n";
  // Counts written in the 64-bit header instead of the true ones.
  std::optional<std::uint32_t> timecnt, typecnt, charcnt;
  // Zero makes the 64-bit header repeat version; any other value puts a different version in the
  // second header.
  char secondVersion = 0;  // else version
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Most significant byte first: 0x01020304 becomes 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put64(std::vector<std::uint8_t>& out, std::int64_t v) {
  // Casting to unsigned before the shift keeps it defined for negative values; -1 becomes eight ff
  // bytes.
  put32(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v) >> 32));
  put32(out, static_cast<std::uint32_t>(v));
}

void putHeader(std::vector<std::uint8_t>& out, char version, std::uint32_t isut, std::uint32_t isstd,
               std::uint32_t leap, std::uint32_t time, std::uint32_t type, std::uint32_t chars) {
  for (char c : std::string("TZif")) out.push_back(static_cast<std::uint8_t>(c));
  out.push_back(static_cast<std::uint8_t>(version));
  // Fifteen reserved zero bytes, so with the magic, the version and six counts the header is 44
  // bytes.
  out.insert(out.end(), 15, 0);
  for (std::uint32_t count : {isut, isstd, leap, time, type, chars}) put32(out, count);
}

void putBlock(std::vector<std::uint8_t>& out, const TzifFields& f, bool wide) {
  // In a 32-bit block only the low 32 bits of each time are written.
  for (std::int64_t t : f.times) wide ? put64(out, t) : put32(out, static_cast<std::uint32_t>(t));
  out.insert(out.end(), f.indexes.begin(), f.indexes.end());
  for (const TzifFields::Type& type : f.types) {
    // The cast writes negative offsets in two's complement, so -18000 comes out as 0xffffb9b0.
    put32(out, static_cast<std::uint32_t>(type.offset));
    out.push_back(type.isDst);
    out.push_back(type.abbreviation);
  }
  for (char c : f.chars) out.push_back(static_cast<std::uint8_t>(c));
  for (auto [t, correction] : f.leaps) {
    wide ? put64(out, t) : put32(out, static_cast<std::uint32_t>(t));
    put32(out, static_cast<std::uint32_t>(correction));
  }
  out.insert(out.end(), f.isStd.begin(), f.isStd.end());
  out.insert(out.end(), f.isUt.begin(), f.isUt.end());
}

// Version 1: the 32-bit block alone. Later versions: a slim 32-bit block
// (no transitions, one type), then the 64-bit header, block and footer.
std::vector<std::uint8_t> tzifBytes(const TzifFields& f) {
  std::vector<std::uint8_t> out;
  const auto size = [](const auto& v) { return static_cast<std::uint32_t>(v.size()); };
  // A zero version byte marks version 1, which has only the 32-bit block and no footer.
  if (f.version == 0) {
    putHeader(out, 0, size(f.isUt), size(f.isStd), size(f.leaps), size(f.times), size(f.types),
              size(f.chars));
    putBlock(out, f, false);
    return out;
  }
  // The slim block claims no transitions, one type and four characters; the next two lines write
  // exactly that type (offset -18000, not DST, abbreviation 0) and "EST\0".
  putHeader(out, f.version, 0, 0, 0, 0, 1, 4);
  put32(out, static_cast<std::uint32_t>(-18000));
  out.insert(out.end(), {0, 0, 'E', 'S', 'T', 0});
  // The optional counts let the header claim more data than putBlock writes, while the real sizes
  // are still used for the rest.
  putHeader(out, f.secondVersion ? f.secondVersion : f.version, size(f.isUt), size(f.isStd),
            size(f.leaps), f.timecnt.value_or(size(f.times)), f.typecnt.value_or(size(f.types)),
            f.charcnt.value_or(size(f.chars)));
  putBlock(out, f, true);
  // The footer is written raw, with its newlines, so a footer that is cut off or has extra bytes
  // can be written too.
  for (char c : f.footer) out.push_back(static_cast<std::uint8_t>(c));
  return out;
}

TEST(Tzif, ReadsTheFieldsOfEachVersion) {
  // char{0} stands for version 1, and the trace prints it as "1".
  for (char version : {char{0}, '2', '3', '4'}) {
    SCOPED_TRACE(version == 0 ? std::string("1") : std::string(1, version));
    TzifFields fields;
    fields.version = version;
    // Version 1 carries no footer, so none is written and an empty one is expected back.
    if (version == 0) fields.footer.clear();
    TzifResult result = parseTzif(tzifBytes(fields));
    ASSERT_TRUE(result.data) << result.error;
    const TzifData& data = *result.data;
    // For the later versions the digit is converted, so '2' - '0' gives 2.
    EXPECT_EQ(data.version, version == 0 ? 1 : version - '0');
    EXPECT_EQ(data.transitions, fields.times);
    EXPECT_EQ(data.transitionTypes, fields.indexes);
    ASSERT_EQ(data.types.size(), 2u);
    EXPECT_EQ(data.types[0].utcOffset, -18000);
    EXPECT_FALSE(data.types[0].isDst);
    EXPECT_EQ(data.types[0].abbreviation, "EST");
    EXPECT_EQ(data.types[1].utcOffset, -14400);
    EXPECT_TRUE(data.types[1].isDst);
    EXPECT_EQ(data.types[1].abbreviation, "EDT");
    EXPECT_EQ(data.footer, version == 0 ? "" : "EST5EDT,M3.2.0,M11.1.0");
  }
}

// A 64-bit time before -2^31 survives (the 32-bit block of a version 2
// file cannot hold it), an abbreviation may share its characters with
// another's tail, and indicators and an empty footer are accepted.
TEST(Tzif, ReadsWideTimesSharedAbbreviationsAndIndicators) {
  TzifFields fields;
  // -(2^59) is far below -2^31 and 4000000000 is above 2^31 - 1, so only the 64-bit block can
  // carry them.
  fields.times = {-(std::int64_t{1} << 59), 4000000000};
  fields.indexes = {1, 0};
  fields.chars = std::string("LMT\0", 4);
  // Abbreviation index 1 points inside "LMT\0", so the second type reads "MT".
  fields.types = {{-17762, 0, 0}, {-18000, 0, 1}};
  // There is one indicator per type, and a set UT indicator needs a set standard indicator, which
  // the "UT without standard" case rejects.
  fields.isStd = {1, 0};
  fields.isUt = {1, 0};
  // Two newlines with nothing between them make an empty footer.
  fields.footer = "\n\n";
  TzifResult result = parseTzif(tzifBytes(fields));
  ASSERT_TRUE(result.data) << result.error;
  EXPECT_EQ(result.data->transitions, fields.times);
  EXPECT_EQ(result.data->types[1].abbreviation, "MT");
  EXPECT_EQ(result.data->footer, "");
}

// A "right/" file counts leap seconds in its transition times: each comes
// back by the correction in effect at it.
TEST(Tzif, TakesLeapSecondsOutOfTransitions) {
  TzifFields fields;
  // The correction is 1 from time 1000 and 2 from time 2000.
  fields.leaps = {{1000, 1}, {2000, 2}};
  fields.times = {500, 1500, 2500};
  TzifResult result = parseTzif(tzifBytes(fields));
  ASSERT_TRUE(result.data) << result.error;
  // 500 is before any leap and stays; 1500 loses 1, giving 1499; 2500 loses 2, giving 2498.
  EXPECT_EQ(result.data->transitions, (std::vector<std::int64_t>{500, 1499, 2498}));
}

TEST(Tzif, RejectsMalformedFiles) {
  struct Case {
    const char* name;
    void (*spoilFields)(TzifFields&);
    void (*spoilBytes)(std::vector<std::uint8_t>&);
    const char* error;  // part of the message
  };
  // Each case spoils either the fields before building or the bytes after it. Resizing to 30 bytes
  // cuts into the 44-byte header, byte 1 lies in the magic and byte 4 is the version. The
  // oversized counts claim data past the end. 93600 seconds is 26 hours and must be refused.
  // Abbreviation index 8 equals the character count.
  const std::vector<Case> cases = {
      {"truncated header", nullptr, [](std::vector<std::uint8_t>& b) { b.resize(30); }, "truncated header"},
      {"empty", nullptr, [](std::vector<std::uint8_t>& b) { b.clear(); }, "truncated header"},
      {"bad magic", nullptr, [](std::vector<std::uint8_t>& b) { b[1] = 'X'; }, "magic"},
      {"unknown version", nullptr, [](std::vector<std::uint8_t>& b) { b[4] = '5'; }, "version"},
      {"versions differ", [](TzifFields& f) { f.secondVersion = '3'; }, nullptr, "differ in version"},
      {"time count too large", [](TzifFields& f) { f.timecnt = 0xffffffffu; }, nullptr, "past the end"},
      {"type count too large", [](TzifFields& f) { f.typecnt = 0x40000000u; }, nullptr, "past the end"},
      {"character count too large", [](TzifFields& f) { f.charcnt = 0xfffffff0u; }, nullptr, "past the end"},
      {"no types", [](TzifFields& f) { f.types.clear(); f.indexes = {0, 0, 0}; }, nullptr, "no local time types"},
      {"over 256 types", [](TzifFields& f) { f.types.assign(257, {0, 0, 0}); }, nullptr, "256"},
      {"no characters", [](TzifFields& f) { f.chars.clear(); }, nullptr, "no abbreviation characters"},
      {"bad type index", [](TzifFields& f) { f.indexes[1] = 2; }, nullptr, "names local time type 2"},
      {"bad abbreviation index", [](TzifFields& f) { f.types[1].abbreviation = 8; }, nullptr, "abbreviation index"},
      {"unterminated abbreviation", [](TzifFields& f) { f.chars = std::string("EST\0EDT", 7); }, nullptr, "unterminated"},
      {"abbreviation character", [](TzifFields& f) { f.chars = std::string("E\nT\0EDT\0", 8); }, nullptr, "character"},
      {"offset beyond 26 hours", [](TzifFields& f) { f.types[0].offset = 93600; }, nullptr, "UT offset"},
      {"offset -2^31", [](TzifFields& f) { f.types[0].offset = INT32_MIN; }, nullptr, "UT offset"},
      {"DST flag 2", [](TzifFields& f) { f.types[1].isDst = 2; }, nullptr, "DST flag"},
      {"times out of order", [](TzifFields& f) { f.times[2] = f.times[1]; }, nullptr, "ascending"},
      {"indicator count", [](TzifFields& f) { f.isStd = {0}; }, nullptr, "indicator count"},
      {"UT without standard", [](TzifFields& f) { f.isStd = {0, 0}; f.isUt = {1, 0}; }, nullptr, "indicator"},
      {"leap seconds out of order", [](TzifFields& f) { f.leaps = {{2000, 1}, {1000, 2}}; }, nullptr, "leap"},
      {"leap correction jumps", [](TzifFields& f) { f.leaps = {{1000, 1}, {2000, 5}}; }, nullptr, "leap"},
      {"no footer", [](TzifFields& f) { f.footer.clear(); }, nullptr, "no footer"},
      {"footer not closed", [](TzifFields& f) { f.footer = "\nEST5"; }, nullptr, "not closed"},
      {"footer without rule", [](TzifFields& f) { f.footer = "\nEST5EDT\n"; }, nullptr, "footer"},
      {"footer not POSIX", [](TzifFields& f) { f.footer = "\nAmerica/New_York\n"; }, nullptr, "footer"},
      {"footer control byte", [](TzifFields& f) { f.footer = "\nEST5\t\n"; }, nullptr, "printable"},
      {"bytes after footer", [](TzifFields& f) { f.footer += "x"; }, nullptr, "after the footer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TzifFields fields;
    // Fields are spoilt before building and bytes after it; a case that leaves either pointer null
    // skips that step.
    if (c.spoilFields) c.spoilFields(fields);
    std::vector<std::uint8_t> bytes = tzifBytes(fields);
    if (c.spoilBytes) c.spoilBytes(bytes);
    TzifResult result = parseTzif(bytes);
    EXPECT_FALSE(result.data);
    // The message only has to contain the phrase, so its wording around the phrase may change
    // freely.
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  }
}

// Every proper prefix of a file is an error (and is read within its bytes:
// the sanitized builds and the fuzz target watch that).
TEST(Tzif, EveryTruncationIsAnError) {
  // The Berlin file is added only if it can be opened, so the test still runs where it is absent.
  std::vector<std::vector<std::uint8_t>> files = {tzifBytes(TzifFields{})};
  if (std::FILE* f = std::fopen("/usr/share/zoneinfo/Europe/Berlin", "rb")) {
    std::vector<std::uint8_t> bytes(1 << 16);
    // The buffer is cut down to the bytes fread actually returned.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    files.push_back(bytes);
  }
  for (const std::vector<std::uint8_t>& file : files) {
    // The whole file must parse first, so every failure that follows comes from truncation alone.
    ASSERT_TRUE(parseTzif(file).data);
    // Sizes 0 through size - 1 cover every proper prefix, including the empty one.
    for (std::size_t size = 0; size < file.size(); ++size) {
      TzifResult result = parseTzif(std::span(file.data(), size));
      ASSERT_FALSE(result.data) << size;
      ASSERT_FALSE(result.error.empty());
    }
  }
}

}  // namespace
}  // namespace quelmaris::night
