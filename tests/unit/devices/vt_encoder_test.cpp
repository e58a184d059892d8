// The VT encoder on its own: the bytes it gives for grid operations, and the
// screen a real terminal emulator (libvterm) draws from those bytes, which
// must be the shadow grid.
#include "devices/vt/vt_encoder.h"

#include <vterm.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/code_page_437.h"
#include "case_name.h"
#include "random_cases.h"

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// The encoder's storage is large: held on the heap, as the device holds it.
struct Encoded {
  explicit Encoded(VtMode mode = VtMode::escapes, GridSize screen = {80, 24}) : encoder(new VtEncoder) {
    startEncoder(*encoder, mode, screen, {collect, &bytes});
    encoder->outputLength = 0;
  }
  static void collect(void* into, const char* data, int length) {
    static_cast<std::string*>(into)->append(data, static_cast<std::size_t>(length));
    ++chunks;
  }
  std::string take() {
    flushEncoder(*encoder);
    return std::exchange(bytes, {});
  }
  std::string shadowRow(int row) const {
    return std::string(reinterpret_cast<const char*>(quelmaris::shadowRow(*encoder, row)),
                       static_cast<std::size_t>(encoder->grid.columns));
  }
  std::unique_ptr<VtEncoder> encoder;
  std::string bytes;
  static inline int chunks = 0;
};

// ---- Bytes for operations -----------------------------------------------------

struct BytesCase {
  const char* description;
  VtMode mode;
  void (*steps)(VtEncoder& encoder);
  std::string expected;
};

void PrintTo(const BytesCase& test, std::ostream* out) { *out << test.description; }

const BytesCase bytesCases[] = {
    {"GlyphsForEveryByte", VtMode::escapes,
     [](VtEncoder& e) {
       // é, the smiling face of byte 1 and the house of byte 127: no raw
       // control byte reaches the screen.
       encodeWriteCells(e, 2, 0, "a\x82\x01\x7f");
       encodeWriteCells(e, 0, 1, "z");
       encodeSetCursor(e, {1, 1});
     },
     "\x1b[1;3Ha\xc3\xa9\xe2\x98\xba\xe2\x8c\x82\x1b[2;1Hz"},
    {"EchoedKeysAreTheirGlyphsAlone", VtMode::escapes,
     [](VtEncoder& e) {
       encodeSetCursor(e, {5, 3});
       for (int column = 5; column < 8; ++column) {
         encodeWriteCells(e, column, 3, "k");
         encodeSetCursor(e, {column + 1, 3});
       }
       encodeSetCursor(e, {7, 3});  // Backspace
       encodeWriteCells(e, 7, 3, " ");
       encodeSetCursor(e, {8, 3});
       encodeSetCursor(e, {7, 3});
     },
     "\x1b[4;6Hkkk\x1b[4;8H \x1b[4;8H"},
    {"AGlyphBeyondAsciiLeavesTheCursorUnknown", VtMode::escapes,
     [](VtEncoder& e) {
       encodeSetCursor(e, {5, 3});
       encodeWriteCells(e, 5, 3, "\x82");
       encodeSetCursor(e, {6, 3});
     },
     "\x1b[4;6H\xc3\xa9\x1b[4;7H"},
    {"AWriteToTheLastColumnLeavesTheCursorUnknown", VtMode::escapes,
     [](VtEncoder& e) {
       encodeSetCursor(e, {78, 3});
       encodeWriteCells(e, 78, 3, "ab");
       encodeSetCursor(e, {0, 4});
       encodeSetCursor(e, {79, 3});
       encodeWriteCells(e, 79, 3, " ");
       encodeSetCursor(e, {0, 4});
     },
     "\x1b[4;79Hab\x1b[5;1H\x1b[4;80H \x1b[5;1H"},
    {"AScrollIsPlacedOnTheBottomRowOnlyFromAnotherRow", VtMode::escapes,
     [](VtEncoder& e) {
       encodeSetCursor(e, {3, 23});
       encodeScrollUp(e);
       encodeSetCursor(e, {0, 23});
       encodeWriteCells(e, 0, 23, "x");
       encodeScrollUp(e);
       encodeSetCursor(e, {0, 5});
       encodeScrollUp(e);
     },
     // After CR LF the cursor is known to be in the first column: the
     // next line needs no placement.
     "\x1b[24;4H\r\nx\r\n\x1b[6;1H\x1b[24;1H\r\n"},
    {"TakeOverAndGiveBack", VtMode::escapes,
     [](VtEncoder& e) {
       encodeCursorVisible(e, false);
       encodeTakeOver(e);
       encodeCursorVisible(e, false);  // no change, nothing written
       encodeSetCursor(e, {0, 0});
       encodeGiveBack(e);
     },
     "\x1b[?25l\x1b[?7l\x1b[37;40m\x1b[?25l\x1b[1;1H\x1b[0m\x1b[?7h\x1b[?25h"},
    // Plain: text in order, no escape sequence.
    {"PlainEchoAndBackspaceWithinARow", VtMode::plain,
     [](VtEncoder& e) {
       encodeWriteCells(e, 0, 23, "Q? ");
       encodeSetCursor(e, {3, 23});
       encodeWriteCells(e, 3, 23, "ab");
       encodeSetCursor(e, {5, 23});
       encodeSetCursor(e, {4, 23});  // Backspace: back, blank, back
       encodeWriteCells(e, 4, 23, " ");
       encodeSetCursor(e, {5, 23});
       encodeSetCursor(e, {4, 23});
     },
     "Q? ab\b \b"},
    {"PlainMoveForwardWritesTheShadowAgain", VtMode::plain,
     [](VtEncoder& e) {
       encodeWriteCells(e, 0, 23, "abcdef");
       encodeSetCursor(e, {2, 23});
       encodeSetCursor(e, {5, 23});
     },
     "abcdef\b\b\b\bcde"},
    {"PlainNewLinesAndScrollsAreCrLf", VtMode::plain,
     [](VtEncoder& e) {
       encodeSetCursor(e, {0, 21});  // up: nothing shown
       encodeWriteCells(e, 0, 21, "hidden");
       encodeSetCursor(e, {0, 23});
       encodeWriteCells(e, 0, 23, "one");
       encodeScrollUp(e);
       encodeScrollUp(e);
       encodeSetCursor(e, {0, 23});
       encodeWriteCells(e, 2, 23, "two");
     },
     "one\r\n\r\n  two"},
    {"PlainTakesNothingOverAndGivesNothingBack", VtMode::plain,
     [](VtEncoder& e) {
       encodeTakeOver(e);
       encodeCursorVisible(e, false);
       encodeCursorRequest(e);
       encodeRedraw(e);
       encodeGiveBack(e);
     },
     ""},
};

class EncoderBytesTest : public testing::TestWithParam<BytesCase> {};

TEST_P(EncoderBytesTest, WritesOnlyWhatChangesTheScreen) {
  Encoded encoded(GetParam().mode);
  GetParam().steps(*encoded.encoder);
  EXPECT_EQ(testing::PrintToString(encoded.take()), testing::PrintToString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Operations, EncoderBytesTest, testing::ValuesIn(bytesCases), ByDescription{});

TEST(VtEncoder, AFullBufferGoesToTheSinkAndNothingIsLost) {
  Encoded encoded(VtMode::escapes, {512, 256});
  const int chunksBefore = Encoded::chunks;
  // 256 rows of 512 two-byte glyphs: more than the buffer holds.
  for (int row = 0; row < 256; ++row) encodeWriteCells(*encoded.encoder, 0, row, std::string(512, '\x82'));
  const std::string bytes = encoded.take();
  EXPECT_GT(Encoded::chunks - chunksBefore, 1);
  std::size_t glyphs = 0;
  for (std::size_t at = bytes.find("\xc3\xa9"); at != std::string::npos; at = bytes.find("\xc3\xa9", at + 2)) ++glyphs;
  EXPECT_EQ(glyphs, 512u * 256u);
}

// Printable ASCII is copied a word at a time: every byte, at every place in
// and around a word, must still come out as its own glyph.
TEST(VtEncoder, EveryByteAnywhereInARowIsItsGlyph) {
  for (int byte = 0; byte < 256; ++byte) {
    const Utf8Glyph& glyph = glyphOfByte(static_cast<unsigned char>(byte));
    for (int at = 0; at < 20; ++at) {
      Encoded encoded;
      std::string cells(20, 'a');
      cells[static_cast<std::size_t>(at)] = static_cast<char>(byte);
      encodeWriteCells(*encoded.encoder, 0, 0, cells);
      std::string expected = "\x1b[1;1H" + std::string(static_cast<std::size_t>(at), 'a') +
                             std::string(glyph.bytes, static_cast<std::size_t>(glyph.length)) +
                             std::string(static_cast<std::size_t>(19 - at), 'a');
      ASSERT_EQ(encoded.take(), expected) << "byte " << byte << " in cell " << at;
    }
  }
}

// ---- Resizes --------------------------------------------------------------------

struct ResizeCase {
  const char* description;
  GridSize from;
  CellPosition cursor;
  GridSize to;
  std::vector<std::string> rows;  // shadow rows after, trailing blanks removed
  CellPosition cursorAfter;
};

void PrintTo(const ResizeCase& test, std::ostream* out) { *out << test.description; }

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

const ResizeCase resizeCases[] = {
    // Rows r0..r3 hold "r0".."r3"; the cursor is on row 2.
    {"NarrowerCutsAtTheRight", {6, 4}, {4, 2}, {2, 4}, {"r0", "r1", "r2", "r3"}, {1, 2}},
    {"WiderGrowsWithBlanks", {6, 4}, {4, 2}, {9, 4}, {"r0xxxx", "r1xxxx", "r2xxxx", "r3xxxx"}, {4, 2}},
    {"ShorterCutsBelowTheCursorFirst", {6, 4}, {4, 2}, {6, 3}, {"r0xxxx", "r1xxxx", "r2xxxx"}, {4, 2}},
    {"ShorterStillCutsFromTheTop", {6, 4}, {4, 2}, {6, 2}, {"r1xxxx", "r2xxxx"}, {4, 1}},
    {"TallerGrowsWithBlankRows", {6, 4}, {4, 2}, {6, 5}, {"r0xxxx", "r1xxxx", "r2xxxx", "r3xxxx", ""}, {4, 2}},
    {"NarrowerThenWiderBringsBlanksBack", {6, 4}, {4, 2}, {3, 4}, {"r0x", "r1x", "r2x", "r3x"}, {2, 2}},
};

class EncoderResizeTest : public testing::TestWithParam<ResizeCase> {};

TEST_P(EncoderResizeTest, ShadowKeepsItsRowsAndTheCursorsRowInView) {
  const ResizeCase& test = GetParam();
  Encoded encoded(VtMode::escapes, test.from);
  VtEncoder& e = *encoded.encoder;
  for (int row = 0; row < test.from.rows; ++row) {
    encodeWriteCells(e, 0, row, "r" + std::to_string(row) + std::string(static_cast<std::size_t>(test.from.columns - 2), 'x'));
  }
  encodeSetCursor(e, test.cursor);
  encodeResize(e, test.to);
  ASSERT_EQ(e.grid.columns, test.to.columns);
  ASSERT_EQ(e.grid.rows, test.to.rows);
  std::vector<std::string> rows;
  for (int row = 0; row < e.grid.rows; ++row) rows.push_back(trimmed(encoded.shadowRow(row)));
  EXPECT_EQ(rows, test.rows);
  EXPECT_EQ(e.cursor.column, test.cursorAfter.column);
  EXPECT_EQ(e.cursor.row, test.cursorAfter.row);
  if (std::string(test.description) == "NarrowerThenWiderBringsBlanksBack") {
    encodeResize(e, test.from);
    EXPECT_EQ(trimmed(encoded.shadowRow(0)), "r0x");  // the cut cells do not come back
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EncoderResizeTest, testing::ValuesIn(resizeCases), ByDescription{});

// ---- What libvterm draws from the bytes is the shadow ---------------------------

// A libvterm screen fed with the encoder's bytes.
struct EmulatedScreen {
  EmulatedScreen(int columns, int rows) : vterm(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm, 1);
    screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
  }
  ~EmulatedScreen() { vterm_free(vterm); }
  void feed(const std::string& bytes) { vterm_input_write(vterm, bytes.data(), bytes.size()); }
  void resize(int columns, int rows) { vterm_set_size(vterm, rows, columns); }
  // The cell's code page 437 byte, found through the glyph drawn.
  std::uint32_t glyph(int column, int row) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, {row, column}, &cell);
    return cell.chars[0] == 0 ? ' ' : cell.chars[0];
  }
  VTermPos cursor() const {
    VTermPos at;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm), &at);
    return at;
  }
  VTerm* vterm;
  VTermScreen* screen;
};

// The code point a shadow byte is drawn as, as the key decoder's table has
// it: ASCII as itself, é for the one byte beyond ASCII used here.
std::uint32_t codePointOf(unsigned char byte) { return byte == 0x82 ? 0xE9 : byte; }

TEST(VtEncoder, RandomOperationsDrawTheShadowInLibvterm) {
  std::mt19937 random(20261212);
  const long rounds = testing_support::randomCases(40);
  for (long round = 0; round < rounds; ++round) {
    const int columns = 1 + static_cast<int>(random() % 30);
    const int rows = 1 + static_cast<int>(random() % 12);
    Encoded encoded(VtMode::escapes, {columns, rows});
    VtEncoder& e = *encoded.encoder;
    EmulatedScreen screen(columns, rows);
    encodeTakeOver(e);
    encodeRedraw(e);  // the emulator's blank screen and the shadow agree from here
    for (int step = 0; step < 200; ++step) {
      const GridSize grid = e.grid;
      const int column = static_cast<int>(random() % static_cast<unsigned>(grid.columns));
      const int row = static_cast<int>(random() % static_cast<unsigned>(grid.rows));
      switch (random() % 8) {
        case 0:
        case 1:
        case 2: {
          const int count = 1 + static_cast<int>(random() % static_cast<unsigned>(grid.columns - column));
          std::string text;
          for (int i = 0; i < count; ++i) text += random() % 5 == 0 ? '\x82' : static_cast<char>('a' + random() % 26);
          encodeWriteCells(e, column, row, text);
          break;
        }
        case 3:
        case 4: encodeSetCursor(e, {column, row}); break;
        case 5: encodeScrollUp(e); break;
        case 6:
          if (random() % 4 == 0) {
            const GridSize next{1 + static_cast<int>(random() % 30), 1 + static_cast<int>(random() % 12)};
            screen.feed(encoded.take());
            // The emulator's own reflow is overwritten by the redraw.
            screen.resize(next.columns, next.rows);
            encodeResize(e, next);
          }
          break;
        default: screen.feed(encoded.take()); break;
      }
    }
    encodeSetCursor(e, e.cursor);
    screen.feed(encoded.take());
    for (int row = 0; row < e.grid.rows; ++row) {
      for (int column = 0; column < e.grid.columns; ++column) {
        ASSERT_EQ(screen.glyph(column, row), codePointOf(shadowRow(e, row)[column]))
            << "round " << round << ", cell " << column << "," << row << " of " << e.grid.columns << "x"
            << e.grid.rows;
      }
    }
    EXPECT_EQ(screen.cursor().row, e.cursor.row);
    EXPECT_EQ(screen.cursor().col, e.cursor.column);
  }
}

}  // namespace
}  // namespace quelmaris
