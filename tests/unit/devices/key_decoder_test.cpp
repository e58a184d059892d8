/*
 * Tests KeyDecoder, which takes terminal input one byte at a time and reports keys or cursor
 * position reports. Enter and Backspace are normalised, control and ASCII bytes pass as their
 * codes, escape sequences for unsupported keys are swallowed whole, and UTF-8 characters become
 * their code page 437 bytes. The decode helper puts a quiet time between input parts, which
 * settles an Escape that could stand alone. Further tests check the exact shape a cursor report
 * must have, when needsQuietTime asks for a pause, and that the decodeOwnKey short cut matches
 * feedByte. The code page 437 glyph table must be the decoder's inverse.
 */
#include "devices/vt/key_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "case_name.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// Feeds the parts in order, with a quiet time between consecutive parts, and
// collects the keys; a cursor report is collected as -1.
std::vector<int> decode(const std::vector<std::string>& parts) {
  // A fresh decoder per call means no state carries between cases.
  KeyDecoder decoder;
  std::vector<int> keys;
  for (std::size_t part = 0; part < parts.size(); ++part) {
    // Quiet time comes only between parts, never after the last one, so a sequence left unfinished
    // at the end yields nothing.
    if (part > 0) noteQuietTime(decoder);
    for (char byte : parts[part]) {
      // The cast through unsigned char makes bytes of 0x80 and above arrive as 128..255 rather
      // than negative values.
      const KeyEvent event = feedByte(decoder, static_cast<unsigned char>(byte));
      if (event.kind == KeyEvent::Kind::key) keys.push_back(event.key);
      // -1 marks a report apart from every key, which is in 0..255.
      if (event.kind == KeyEvent::Kind::cursorReport) keys.push_back(-1);
    }
  }
  return keys;
}

struct DecoderCase {
  const char* description;
  std::vector<std::string> parts;  // a quiet time between consecutive parts
  std::vector<int> keys;
};

class KeyDecoderTable : public testing::TestWithParam<DecoderCase> {};

TEST_P(KeyDecoderTable, GivesTheKeys) {
  EXPECT_EQ(decode(GetParam().parts), GetParam().keys);
}

// Each case's parts go through decode. For example, "CrLfAcrossQuietTimeIsOneEnter" shows that the
// LF after a CR is dropped even across a quiet time. "TruncatedCharacterBeforeAnotherCharacter"
// shows that a cut-off UTF-8 lead byte is discarded, while the following complete character still
// decodes.
const DecoderCase decoderCases[] = {
    // Enter, Backspace and control bytes.
    {"CarriageReturnIsEnter", {"\r"}, {13}},
    {"LineFeedIsEnter", {"\n"}, {13}},
    {"CrLfIsOneEnter", {"a\r\nb"}, {'a', 13, 'b'}},
    {"CrCrIsTwoEnters", {"\r\r"}, {13, 13}},
    {"LfCrIsTwoEnters", {"\n\r"}, {13, 13}},
    {"CrLfLfIsTwoEnters", {"\r\n\n"}, {13, 13}},
    {"CrLfAcrossQuietTimeIsOneEnter", {"\r", "\n"}, {13}},
    {"BackspaceAndDeleteAreBackspace", {"\b\x7f"}, {8, 8}},
    {"ControlBytesPassAsTheirCodes", {std::string("\x01\x03\t\x1a\x1c\0", 6)}, {1, 3, 9, 26, 28, 0}},
    {"PrintableAsciiIsItself", {" 0Az~"}, {' ', '0', 'A', 'z', '~'}},
    // Escape sequences are swallowed whole.
    {"ArrowsAreSwallowed", {"\x1b[A\x1b[B\x1b[C\x1b[Dx"}, {'x'}},
    {"ModifiedArrowIsSwallowed", {"\x1b[1;5Cx"}, {'x'}},
    {"TildeKeysAreSwallowed", {"\x1b[3~\x1b[15~\x1b[24~\x1b[200~x"}, {'x'}},
    {"Ss3FunctionKeysAreSwallowed", {"\x1bOP\x1bOS\x1bOAx"}, {'x'}},
    {"Ss3WithModifierIsSwallowed", {"\x1bO5Px"}, {'x'}},
    {"LinuxConsoleFunctionKeyIsSwallowed", {"\x1b[[Ax"}, {'x'}},
    {"ApplicationKeypadGivesItsCharacters", {"\x1bOM\x1bOp\x1bOy\x1bOn\x1bOl"}, {13, '0', '9', '.', ','}},
    {"AltLetterIsSwallowed", {"\x1bxy"}, {'y'}},
    {"AltBackspaceIsSwallowed", {"\x1b\x7fy"}, {'y'}},
    {"AltNonAsciiLetterIsSwallowed", {"\x1b\xc3\xa4y"}, {'y'}},
    {"EscEscArrowIsSwallowed", {"\x1b\x1b[Ay"}, {'y'}},
    {"LoneEscAfterQuietTimeKeepsTheLetter", {"\x1b", "a"}, {'a'}},
    {"LoneEscBeforeEnterKeepsEnter", {"\x1b\r"}, {13}},
    {"CsiBrokenByEnterKeepsEnter", {"\x1b[12\r"}, {13}},
    {"CsiBrokenByBackspaceKeepsBackspace", {"\x1b[1\x7f"}, {8}},
    {"CsiBrokenByEscStartsTheNextSequence", {"\x1b[1\x1b[Bq"}, {'q'}},
    {"CsiBrokenByUtf8KeepsTheCharacter", {"\x1b[1\xc3\xa9"}, {130}},
    {"Ss3BrokenByEnterKeepsEnter", {"\x1bO\r"}, {13}},
    {"CsiWithParametersSurvivesQuietTime", {"\x1b[1;", "5A", "z"}, {'z'}},
    {"CsiIntroducerAloneAfterQuietTimeIsAltBracket", {"\x1b[", "A"}, {'A'}},
    {"Ss3IntroducerAloneAfterQuietTimeIsAltO", {"\x1bO", "P"}, {'P'}},
    // UTF-8.
    {"CodePage437Letters", {"äéñÄÉÑçü"}, {132, 130, 164, 142, 144, 165, 135, 129}},
    {"BoxDrawingAndSigns", {"─│┼═░█±°"}, {196, 179, 197, 205, 176, 219, 241, 248}},
    {"HouseIs127", {"⌂"}, {127}},
    {"NoBreakSpaceIs255", {"\xc2\xa0"}, {255}},
    {"CharactersOutsideTheCodePageAreIgnored", {"a€中😀☺b"}, {'a', 'b'}},
    {"InvalidBytesAreIgnored", {"\xff\xfe\xc0\xc1\x80\xbf\xf5" "a"}, {'a'}},
    {"OverlongFormsAreIgnored", {"\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf" "a"}, {'a'}},
    {"SurrogatesAndBeyondU10FFFFAreIgnored", {"\xed\xa0\x80\xf4\x90\x80\x80" "a"}, {'a'}},
    {"TruncatedCharacterKeepsTheNextByte", {"\xc3" "a" "\xe2\x94\r"}, {'a', 13}},
    {"TruncatedCharacterBeforeAnotherCharacter", {"\xe2\xc3\xa4"}, {132}},
    {"CharacterSurvivesQuietTime", {"\xe2\x94", "\x80"}, {196}},
};

INSTANTIATE_TEST_SUITE_P(Decoder, KeyDecoderTable, testing::ValuesIn(decoderCases), ByDescription{});

// "\x1b[12;40R" between 'a' and 'b' yields exactly three events, and the report carries the row
// and column as sent.
TEST(KeyDecoder, CursorReportIsItsOwnEvent) {
  KeyDecoder decoder;
  std::vector<KeyEvent> events;
  for (char byte : std::string("a\x1b[12;40Rb")) {
    const KeyEvent event = feedByte(decoder, static_cast<unsigned char>(byte));
    if (event.kind != KeyEvent::Kind::none) events.push_back(event);
  }
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, KeyEvent::Kind::key);
  EXPECT_EQ(events[0].key, 'a');
  EXPECT_EQ(events[1].kind, KeyEvent::Kind::cursorReport);
  EXPECT_EQ(events[1].row, 12);
  EXPECT_EQ(events[1].column, 40);
  EXPECT_EQ(events[2].key, 'b');
}

// A 20-digit row would overflow an int; the decoder caps it at 100000 and still reads the column
// as 3.
TEST(KeyDecoder, HugeReportParametersStayBounded) {
  KeyDecoder decoder;
  KeyEvent last;
  for (char byte : std::string("\x1b[99999999999999999999;3R")) last = feedByte(decoder, static_cast<unsigned char>(byte));
  EXPECT_EQ(last.kind, KeyEvent::Kind::cursorReport);
  EXPECT_EQ(last.row, 100000);
  EXPECT_EQ(last.column, 3);
}

// Rejected shapes: a private marker, one parameter, none, three, an empty first parameter, a zero
// row, an intermediate space and a lowercase final. Each yields neither a key nor a report (-1).
// The message skips the ESC byte so the sequence prints readably.
TEST(KeyDecoder, OnlyTheExactShapeIsACursorReport) {
  for (const char* text : {"\x1b[?12;40R", "\x1b[12R", "\x1b[R", "\x1b[1;2;3R", "\x1b[;5R", "\x1b[0;5R", "\x1b[1;5 R",
                           "\x1b[12;40r"}) {
    EXPECT_EQ(decode({text}), std::vector<int>{}) << "sequence " << text + 1;
  }
}

// The expected answer is true only after ESC, ESC [ and ESC O, where the bytes so far could still
// be a key typed alone. After a parameter, a second '[', an SS3 modifier, a UTF-8 lead byte or a
// finished sequence, no pause is needed.
TEST(KeyDecoder, QuietTimeIsNeededOnlyForAnEscapeThatCouldBeAlone) {
  struct Step {
    const char* bytes;
    bool needsQuiet;
  };
  for (const Step& step : {Step{"\x1b", true}, Step{"\x1b[", true}, Step{"\x1bO", true}, Step{"\x1b[1", false},
                           Step{"\x1bO5", false}, Step{"\x1b[[", false}, Step{"\xc3", false}, Step{"a", false},
                           Step{"\x1b[A", false}}) {
    KeyDecoder decoder;
    for (const char* byte = step.bytes; *byte != 0; ++byte) feedByte(decoder, static_cast<unsigned char>(*byte));
    // Skipping a leading ESC keeps the failure message printable.
    EXPECT_EQ(needsQuietTime(decoder), step.needsQuiet) << "after " << step.bytes + (step.bytes[0] == '\x1b');
  }
}

// The device's short cut must agree with feedByte wherever it acts, and act
// on nothing it would decode differently: every byte after prefixes that
// leave the decoder in each of its states (a CR too, whose LF is dropped).
TEST(KeyDecoder, OwnKeyShortCutAgreesWithFeedByte) {
  // Each prefix leaves the decoder in a different state. "\r" leaves it waiting to drop a
  // following LF.
  const char* prefixes[] = {"", "\r", "a", "\x1b", "\x1b[", "\x1b[1;", "\x1b[[", "\x1bO", "\x1bO5", "\xc3", "\xe2\x94"};
  for (const char* prefix : prefixes) {
    KeyDecoder start;
    for (const char* byte = prefix; *byte != 0; ++byte) feedByte(start, static_cast<unsigned char>(*byte));
    for (int byte = 0; byte < 256; ++byte) {
      // Both paths start from byte-identical copies, which is what makes the memcmp below
      // meaningful.
      KeyDecoder viaShortCut = start;
      KeyDecoder viaFeed = start;
      const KeyEvent event = feedByte(viaFeed, static_cast<unsigned char>(byte));
      if (!decodeOwnKey(viaShortCut, static_cast<unsigned char>(byte))) {
        // When the short cut declines a byte, it must not touch any byte of the decoder's state.
        EXPECT_EQ(std::memcmp(&viaShortCut, &start, sizeof start), 0) << "changed by a byte it left alone";
        continue;
      }
      // The short cut may act only from the ground state. It must give the raw byte as the key and
      // leave the same state and afterCarriageReturn as feedByte.
      EXPECT_EQ(start.state, KeyDecoder::State::ground);
      EXPECT_EQ(event.kind, KeyEvent::Kind::key) << "byte " << byte << " after " << prefix + (prefix[0] == '\x1b');
      EXPECT_EQ(event.key, byte);
      EXPECT_EQ(viaShortCut.state, viaFeed.state);
      EXPECT_EQ(viaShortCut.afterCarriageReturn, viaFeed.afterCarriageReturn);
    }
  }
}

// Bytes 127..255 each have a multi-byte UTF-8 glyph, and decoding that glyph gives the byte back,
// so the output table and the decoder agree.
TEST(CodePage437, EveryUpperByteRoundTripsThroughItsGlyph) {
  for (int byte = 127; byte < 256; ++byte) {
    const Utf8Glyph& glyph = glyphOfByte(static_cast<unsigned char>(byte));
    EXPECT_GE(glyph.length, 2) << byte;
    EXPECT_EQ(decode({std::string(glyph.bytes, glyph.length)}), std::vector<int>{byte}) << byte;
  }
}

// Printable ASCII is written as itself. Byte 0 shows as a space, and bytes 1..31 have multi-byte
// glyphs, such as the face for byte 1, so no control byte reaches the screen raw.
TEST(CodePage437, AsciiIsItselfAndNoControlByteIsWrittenRaw) {
  for (int byte = 32; byte < 127; ++byte) {
    const Utf8Glyph& glyph = glyphOfByte(static_cast<unsigned char>(byte));
    ASSERT_EQ(glyph.length, 1);
    EXPECT_EQ(glyph.bytes[0], static_cast<char>(byte));
  }
  EXPECT_EQ(std::string(glyphOfByte(0).bytes, glyphOfByte(0).length), " ");
  for (int byte = 1; byte < 32; ++byte) EXPECT_GE(glyphOfByte(static_cast<unsigned char>(byte)).length, 2) << byte;
  EXPECT_EQ(std::string(glyphOfByte(1).bytes, glyphOfByte(1).length), "☺");
  EXPECT_EQ(std::string(glyphOfByte(127).bytes, glyphOfByte(127).length), "⌂");
}

}  // namespace
}  // namespace quelmaris
