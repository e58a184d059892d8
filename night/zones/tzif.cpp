/*
 * Parses and checks TZif bytes (RFC 8536) into TzifData: transition times, their type indexes,
 * local time types and the footer string. parseTzif reads the first header. A version 1 file
 * yields its 32-bit block only, while later versions skip that block and read the second header,
 * the 64-bit block, then a footer framed by newlines that must parse as a POSIX TZ rule. blockSize
 * turns a header's counts into the block's length, so parseTzif checks the whole block fits before
 * readBlock touches it. readBlock checks types, abbreviations, indicators and leap records, and
 * stores transitions with leap seconds taken out.
 */
#include "night/zones/tzif.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "night/zones/posix_zone_rule.h"

namespace quelmaris::night {
namespace {

// Magic 4 bytes, version 1, 15 unused, then the six 4-byte counts at offsets 20 to 43.
constexpr std::size_t headerSize = 44;
constexpr std::uint32_t maxTypes = 256;  // a transition names its type in one byte
// RFC 8536: a UT offset lies in -25:59:59 .. +25:59:59 in effect.
constexpr std::int32_t minUtcOffset = -89999;
// 93599 is 25*3600 + 59*60 + 59.
constexpr std::int32_t maxUtcOffset = 93599;

// version is 0 for version 1 files and the ASCII digit for later ones.
struct Header {
  char version = 0;
  std::uint32_t isutcnt = 0, isstdcnt = 0, leapcnt = 0, timecnt = 0, typecnt = 0, charcnt = 0;

  // Bytes of the data block after this header, with times of timeSize bytes.
  std::uint64_t blockSize(std::uint64_t timeSize) const {
    // Sums the block's parts in file order, in 64 bits so that no 32-bit count overflows. With
    // timecnt 10, typecnt 3, charcnt 12 and the rest 0, 8-byte times give 80 + 10 + 18 + 12 = 120.
    return std::uint64_t{timecnt} * timeSize + timecnt + std::uint64_t{typecnt} * 6 + charcnt +
           std::uint64_t{leapcnt} * (timeSize + 4) + isstdcnt + isutcnt;
  }
};

std::uint32_t readUnsigned32(const std::uint8_t* p) {
  // Big-endian, as TZif stores every integer.
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

std::int32_t readSigned32(const std::uint8_t* p) {
  // The unsigned bits are reinterpreted, so 0xFFFFFFFF gives -1.
  return static_cast<std::int32_t>(readUnsigned32(p));
}

std::int64_t readSigned64(const std::uint8_t* p) {
  // High word first; the cast gives the two's-complement value.
  return static_cast<std::int64_t>((std::uint64_t{readUnsigned32(p)} << 32) | readUnsigned32(p + 4));
}

TzifResult failure(std::string message) {
  TzifResult result;
  result.error = "not a valid TZif file: " + std::move(message);
  return result;
}

// The header at bytes[at], checked for its magic and version and for the
// consistency of its counts; error says what is wrong.
bool readHeader(std::span<const std::uint8_t> bytes, std::size_t at, Header& header,
                std::string& error) {
  // at never passes the end of bytes (parseTzif checks the first block fits before reading the
  // second header), so the subtraction cannot wrap.
  if (bytes.size() - at < headerSize) {
    error = "truncated header";
    return false;
  }
  const std::uint8_t* p = bytes.data() + at;
  if (std::memcmp(p, "TZif", 4) != 0) {
    error = "no \"TZif\" magic";
    return false;
  }
  header.version = static_cast<char>(p[4]);
  if (header.version != 0 && header.version != '2' && header.version != '3' &&
      header.version != '4') {
    error = "unknown version byte";
    return false;
  }
  header.isutcnt = readUnsigned32(p + 20);
  header.isstdcnt = readUnsigned32(p + 24);
  header.leapcnt = readUnsigned32(p + 28);
  header.timecnt = readUnsigned32(p + 32);
  header.typecnt = readUnsigned32(p + 36);
  header.charcnt = readUnsigned32(p + 40);
  return true;
}

bool isAbbreviationCharacter(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '-';
}

// The data block of header at bytes[at], with times of timeSize bytes,
// checked and stored in data.
bool readBlock(std::span<const std::uint8_t> bytes, std::size_t at, const Header& header,
               std::size_t timeSize, TzifData& data, std::string& error) {
  // The counts are checked against each other here, before any byte of the block is read.
  if (header.typecnt == 0) {
    error = "no local time types";
    return false;
  }
  if (header.typecnt > maxTypes) {
    error = "more than 256 local time types";
    return false;
  }
  if (header.charcnt == 0) {
    error = "no abbreviation characters";
    return false;
  }
  // Indicator arrays are either absent or one byte per type.
  if ((header.isstdcnt != 0 && header.isstdcnt != header.typecnt) ||
      (header.isutcnt != 0 && header.isutcnt != header.typecnt)) {
    error = "standard/wall or UT/local indicator count differs from the type count";
    return false;
  }
  // The pointers follow the order blockSize sums, so parseTzif's size check covers all of them.
  const std::uint8_t* p = bytes.data() + at;
  const std::uint8_t* times = p;
  const std::uint8_t* indexes = times + std::size_t{header.timecnt} * timeSize;
  const std::uint8_t* infos = indexes + header.timecnt;
  const std::uint8_t* chars = infos + std::size_t{header.typecnt} * 6;
  const std::uint8_t* leaps = chars + header.charcnt;
  const std::uint8_t* isstd = leaps + std::size_t{header.leapcnt} * (timeSize + 4);
  const std::uint8_t* isut = isstd + header.isstdcnt;

  // Four-byte times are sign-extended to 64 bits.
  auto timeAt = [timeSize](const std::uint8_t* q) -> std::int64_t {
    return timeSize == 8 ? readSigned64(q) : readSigned32(q);
  };

  data.types.clear();
  data.types.reserve(header.typecnt);
  for (std::uint32_t i = 0; i < header.typecnt; ++i) {
    const std::uint8_t* info = infos + 6 * std::size_t{i};
    LocalTimeType type;
    type.utcOffset = readSigned32(info);
    if (type.utcOffset < minUtcOffset || type.utcOffset > maxUtcOffset) {
      error = "local time type " + std::to_string(i) + " has a UT offset beyond 26 hours";
      return false;
    }
    if (info[4] > 1) {
      error = "local time type " + std::to_string(i) + " has a DST flag other than 0 or 1";
      return false;
    }
    type.isDst = info[4] == 1;
    // The index is one byte, so an abbreviation starts within the first 256 characters.
    const std::uint32_t index = info[5];
    if (index >= header.charcnt) {
      error = "local time type " + std::to_string(i) + " has an abbreviation index past the end";
      return false;
    }
    std::uint32_t end = index;
    // An abbreviation runs to a NUL inside chars. With charcnt 4 holding CET and a NUL, index 0
    // gives CET and index 3 an empty abbreviation.
    while (end < header.charcnt && chars[end] != 0) {
      if (!isAbbreviationCharacter(chars[end])) {
        error = "local time type " + std::to_string(i) + " has a character other than letters, "
                "digits, '+' or '-' in its abbreviation";
        return false;
      }
      ++end;
    }
    if (end == header.charcnt) {
      error = "local time type " + std::to_string(i) + " has an unterminated abbreviation";
      return false;
    }
    type.abbreviation.assign(reinterpret_cast<const char*>(chars) + index, end - index);
    data.types.push_back(std::move(type));
  }

  // Each indicator is 0 or 1, and a UT indicator of 1 needs a standard indicator of 1.
  for (std::uint32_t i = 0; i < header.isstdcnt; ++i) {
    if (isstd[i] > 1 || (header.isutcnt != 0 && isut[i] > 1) ||
        (header.isutcnt != 0 && isut[i] == 1 && isstd[i] == 0)) {
      error = "bad standard/wall or UT/local indicator";
      return false;
    }
  }
  for (std::uint32_t i = 0; i < header.isutcnt; ++i) {
    // UT indicators without standard ones are refused.
    if (isut[i] > 1 || (isut[i] == 1 && header.isstdcnt == 0)) {
      error = "bad UT/local indicator";
      return false;
    }
  }

  // Leap-second records: the transitions of a "right/" file count them,
  // and are brought back to the planner's scale (no leap seconds) with the
  // correction in effect at each.
  std::vector<std::int64_t> leapTimes, leapCorrections;
  leapTimes.reserve(header.leapcnt);
  leapCorrections.reserve(header.leapcnt);
  for (std::uint32_t i = 0; i < header.leapcnt; ++i) {
    const std::uint8_t* record = leaps + std::size_t{i} * (timeSize + 4);
    const std::int64_t occurrence = timeAt(record);
    const std::int32_t correction = readSigned32(record + timeSize);
    // Occurrences must rise strictly.
    if (i > 0 && occurrence <= leapTimes.back()) {
      error = "leap-second records out of order";
      return false;
    }
    // The first record's step is measured from 0, so before version 4 its correction must be +1 or
    // -1.
    const std::int64_t previous = i == 0 ? 0 : leapCorrections.back();
    const std::int64_t step = correction - previous;
    // Each record moves the correction by one second; version 4 lets the
    // first start anywhere and the last repeat the one before (an expiry).
    const bool stepOk = step == 1 || step == -1 || (header.version >= '4' && (i == 0 || step == 0));
    // Beyond the step rule, corrections stay within 100000 seconds either way.
    if (!stepOk || correction < -100000 || correction > 100000) {
      error = "leap-second correction out of sequence";
      return false;
    }
    leapTimes.push_back(occurrence);
    leapCorrections.push_back(correction);
  }

  data.transitions.clear();
  data.transitionTypes.clear();
  data.transitions.reserve(header.timecnt);
  data.transitionTypes.reserve(header.timecnt);
  // leap only moves forward; for rising times, correction is that of the last record at or before
  // each raw time. A record (100, 1) turns a transition at 150 into 149.
  std::size_t leap = 0;
  std::int64_t correction = 0;
  for (std::uint32_t i = 0; i < header.timecnt; ++i) {
    std::int64_t time = timeAt(times + std::size_t{i} * timeSize);
    while (leap < leapTimes.size() && leapTimes[leap] <= time) correction = leapCorrections[leap++];
    // Held clear of the ends of the range, so that no correction or
    // neighbouring second overflows.
    time = std::clamp(time, std::int64_t{INT64_MIN + 200000}, std::int64_t{INT64_MAX - 200000});
    time -= correction;
    // Checked after the correction, so times must still rise strictly on the planner's scale.
    if (i > 0 && time <= data.transitions.back()) {
      error = "transition times not in ascending order";
      return false;
    }
    // indexes[i] is one byte; it must stay below typecnt.
    if (indexes[i] >= header.typecnt) {
      error = "transition " + std::to_string(i) + " names local time type " +
              std::to_string(indexes[i]) + " of " + std::to_string(header.typecnt);
      return false;
    }
    data.transitions.push_back(time);
    data.transitionTypes.push_back(indexes[i]);
  }
  return true;
}

}  // namespace

TzifResult parseTzif(std::span<const std::uint8_t> bytes) {
  Header first;
  std::string error;
  if (!readHeader(bytes, 0, first, error)) return failure(error);
  const std::uint64_t firstBlock = first.blockSize(4);
  // readHeader ensured 44 bytes, so the subtraction cannot wrap.
  if (firstBlock > bytes.size() - headerSize) return failure("data block past the end of the file");

  TzifData data;
  if (first.version == 0) {
    if (!readBlock(bytes, headerSize, first, 4, data, error)) return failure(error);
    // Whatever follows a version 1 data block is ignored, as RFC 8536 asks
    // of readers of version 1.
    TzifResult result;
    result.data = std::move(data);
    return result;
  }

  // For version 2 and later the 32-bit block is skipped unread; only its size places the second
  // header.
  const std::size_t secondAt = headerSize + static_cast<std::size_t>(firstBlock);
  Header second;
  if (!readHeader(bytes, secondAt, second, error)) return failure("second header: " + error);
  if (second.version != first.version) return failure("the two headers differ in version");
  const std::size_t blockAt = secondAt + headerSize;
  const std::uint64_t secondBlock = second.blockSize(8);
  if (secondBlock > bytes.size() - blockAt) return failure("64-bit data block past the end of the file");
  if (!readBlock(bytes, blockAt, second, 8, data, error)) return failure(error);
  // '3' gives 3; this line is reached only for versions 2 to 4.
  data.version = first.version - '0';

  std::size_t at = blockAt + static_cast<std::size_t>(secondBlock);
  // The footer is framed by newlines: one right after the block and one closing it.
  if (at == bytes.size() || bytes[at] != '\n') return failure("no footer after the 64-bit data");
  ++at;
  const std::size_t footerStart = at;
  while (at < bytes.size() && bytes[at] != '\n') {
    if (bytes[at] < 0x20 || bytes[at] > 0x7e) return failure("footer holds a byte that is not printable ASCII");
    ++at;
  }
  if (at == bytes.size()) return failure("footer not closed by a newline");
  data.footer.assign(reinterpret_cast<const char*>(bytes.data()) + footerStart, at - footerStart);
  // Nothing may follow the closing newline.
  if (at + 1 != bytes.size()) return failure("bytes after the footer");
  // An empty footer (two newlines in a row) means no rule. Any other footer must parse, though the
  // rule is dropped here and zoneFromTzif parses it again.
  if (!data.footer.empty()) {
    PosixRuleResult rule = parsePosixZoneRule(data.footer);
    if (!rule.rule) return failure("footer: " + rule.error);
  }
  TzifResult result;
  result.data = std::move(data);
  return result;
}

}  // namespace quelmaris::night
