// The Windows console device's rules that need no console: key events to
// keys, bytes to cells, and the interrupt-request decisions. These run
// natively and, in the Windows build, under wine.
#include "devices/windows/windows_console_rules.h"
#include "case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

namespace quelmaris {
namespace {

using testing_support::ByDescription;

// Virtual-key codes for only the keys the cases below press. Letter and digit keys use their
// character ('A', '1') as the code.
constexpr int vkReturn = 0x0D;
constexpr int vkBack = 0x08;
constexpr int vkShift = 0x10;
constexpr int vkLeft = 0x25;
constexpr int vkF5 = 0x74;
constexpr int vkNumpad1 = 0x61;
constexpr int vkOem1 = 0xBA;  // ; on a US keyboard
constexpr int vkOem2 = 0xBF;  // /

// One row of the keyPresses table. key is compared only when count is above 0, so rows that expect
// no key put 0 there.
struct KeyCase {
  const char* description;
  ConsoleKeyEvent event;
  int key;    // expected when count > 0
  int count;  // 0: the event gives no key
};
// Lets googletest print a failing row as its description instead of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.description; }

// Builds a key-down event. repeatCount defaults to 1, so a plain call is one press.
// characterWithoutCapsLock is not set here; withoutCapsLock sets it.
ConsoleKeyEvent down(int virtualKeyCode, char16_t character, unsigned state = 0, int repeatCount = 1) {
  ConsoleKeyEvent event;
  event.keyDown = true;
  event.virtualKeyCode = virtualKeyCode;
  event.character = character;
  event.controlKeyState = state;
  event.repeatCount = repeatCount;
  return event;
}

// Takes the event by value so it can wrap a down(...) call. It sets the character the layout gives
// with Caps Lock off, which the Caps Lock cases below need.
ConsoleKeyEvent withoutCapsLock(ConsoleKeyEvent event, char16_t character) {
  event.characterWithoutCapsLock = character;
  return event;
}

// Reuses down so that only keyDown differs from a press. The table expects such an event to give
// no key.
ConsoleKeyEvent released(int virtualKeyCode, char16_t character) {
  ConsoleKeyEvent event = down(virtualKeyCode, character);
  event.keyDown = false;
  return event;
}

class KeyPressesTable : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyPressesTable, GivesTheKeysOfTheEvent) {
  // The page 437 glyphs turn typed characters into bytes. For example, é becomes 130, the byte
  // whose glyph is é.
  const KeyPresses presses = keyPresses(GetParam().event, codePage437Glyphs());
  EXPECT_EQ(presses.count, GetParam().count);
  if (GetParam().count > 0) {
    EXPECT_EQ(presses.key, GetParam().key);
  }
}

// What the table shows: a Ctrl letter arrives as its control character. Right Alt with left Ctrl
// gives a digit's character but nothing for a letter. A character with no byte in the glyphs gives
// nothing. With Caps Lock on a digit or punctuation key, the character without Caps Lock is used
// unless it is 0. For example, '1' arriving as '!' gives '1'. Letters and the keypad keep the
// event's character.
const KeyCase keyCases[] = {
    {"a letter", down('A', u'a'), 'a', 1},
    {"Shift with a letter", down('A', u'A', shiftPressed), 'A', 1},
    {"the key's release", released('A', u'a'), 0, 0},
    {"Enter", down(vkReturn, u'\r'), 13, 1},
    {"Ctrl+M is Enter", down('M', u'\r', leftCtrlPressed), 13, 1},
    // Also the event wine's console makes of a terminal's DEL (byte 127),
    // which most terminals send for the Backspace key.
    {"Backspace", down(vkBack, u'\b'), 8, 1},
    {"Ctrl+H is Backspace", down('H', u'\b', rightCtrlPressed), 8, 1},
    {"Ctrl+C comes as character 3", down('C', u'\x03', leftCtrlPressed), 3, 1},
    {"Ctrl+Backspace gives character 127", down(vkBack, u'\x7f', leftCtrlPressed), 127, 1},
    {"an arrow key carries no character", down(vkLeft, 0), 0, 0},
    {"a function key carries no character", down(vkF5, 0), 0, 0},
    {"Shift alone carries no character", down(vkShift, 0, shiftPressed), 0, 0},
    {"a repeat count of 3 gives three keys", down('X', u'x', 0, 3), 'x', 3},
    {"a held Enter repeats too", down(vkReturn, u'\r', 0, 2), 13, 2},
    {"a repeat count of 0 is one press", down('X', u'x', 0, 0), 'x', 1},
    {"left Alt with a letter", down('F', u'f', leftAltPressed), 0, 0},
    {"right Alt with a letter", down('F', u'f', rightAltPressed), 0, 0},
    {"AltGr with a letter, although it gives a character", down('Q', u'@', rightAltPressed | leftCtrlPressed), 0,
     0},
    {"AltGr with a digit gives its character", down('2', u'@', rightAltPressed | leftCtrlPressed), '@', 1},
    {"an accented letter becomes its code page byte", down(0xDE, u'\u00e9'), 130, 1},
    {"the house glyph is byte 127", down(0, u'\u2302'), 127, 1},
    {"a block glyph typed with Alt+keypad", down(0, u'\u2588'), 219, 1},
    {"a character the code page lacks", down('E', u'\u20ac', rightAltPressed | leftCtrlPressed), 0, 0},
    {"a character outside the code page from no letter key", down(0, u'\u20ac'), 0, 0},
    {"Caps Lock leaves a digit as the layout gives it without Caps Lock",
     withoutCapsLock(down('1', u'!', capsLockOn), u'1'), '1', 1},
    {"Caps Lock with Shift gives a digit key's shifted character",
     withoutCapsLock(down('1', u'1', capsLockOn | shiftPressed), u'!'), '!', 1},
    {"Caps Lock on punctuation", withoutCapsLock(down(vkOem1, u':', capsLockOn), u';'), ';', 1},
    {"Caps Lock still changes letters", withoutCapsLock(down('A', u'A', capsLockOn), u'a'), 'A', 1},
    {"Caps Lock on the keypad is not corrected", withoutCapsLock(down(vkNumpad1, u'1', capsLockOn), u'x'), '1', 1},
    {"a corrected key whose layout lookup found nothing keeps its character",
     withoutCapsLock(down(vkOem2, u'?', capsLockOn), 0), '?', 1},
};
// ByDescription names each instantiated case after its description.
INSTANTIATE_TEST_SUITE_P(Keys, KeyPressesTable, testing::ValuesIn(keyCases), ByDescription{});

TEST(CapsLockCorrected, NamesExactlyTheDigitRowAndThePunctuationKeys) {
  const std::set<int> expected = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 0xBA,
                                  0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE};
  std::set<int> corrected;
  // Checks all 256 codes both without and with Caps Lock. Comparing whole sets fails on a missing
  // key as well as on an extra one.
  for (int virtualKeyCode = 0; virtualKeyCode < 256; ++virtualKeyCode) {
    EXPECT_FALSE(capsLockCorrected(down(virtualKeyCode, u'x'))) << "without Caps Lock, key " << virtualKeyCode;
    if (capsLockCorrected(down(virtualKeyCode, u'x', capsLockOn))) corrected.insert(virtualKeyCode);
  }
  EXPECT_EQ(corrected, expected);
}

// Spot checks across the three ranges: bytes below 0x20 show symbols, 0x20 to 0x7E are ASCII, and
// 127 up take the page's glyphs.
TEST(CodePage437Glyphs, ShowTheControlSymbolsAsciiAndTheUpperHalf) {
  const CodePageGlyphs glyphs = codePage437Glyphs();
  EXPECT_EQ(glyphs.glyph[0], u' ');
  EXPECT_EQ(glyphs.glyph[1], u'\u263a');
  EXPECT_EQ(glyphs.glyph[0x20], u' ');
  EXPECT_EQ(glyphs.glyph[0x7E], u'~');
  EXPECT_EQ(glyphs.glyph[127], u'\u2302');
  EXPECT_EQ(glyphs.glyph[128], u'\u00c7');
  EXPECT_EQ(glyphs.glyph[130], u'\u00e9');
  EXPECT_EQ(glyphs.glyph[219], u'\u2588');
  EXPECT_EQ(glyphs.glyph[255], u'\u00a0');
}

TEST(ByteOfCharacter, TurnsEveryGlyphOfTheUpperHalfBackIntoItsByte) {
  const CodePageGlyphs glyphs = codePage437Glyphs();
  // Starts at 127 because that byte also has a non-ASCII glyph. The round trip shows the lookup is
  // the inverse of the glyph table there. 0 and a character the page lacks both give -1.
  for (int byte = 127; byte < 256; ++byte) {
    EXPECT_EQ(byteOfCharacter(glyphs, glyphs.glyph[byte]), byte) << "byte " << byte;
  }
  EXPECT_EQ(byteOfCharacter(glyphs, u'\r'), 13);
  EXPECT_EQ(byteOfCharacter(glyphs, u'A'), 'A');
  EXPECT_EQ(byteOfCharacter(glyphs, 0), -1);
  EXPECT_EQ(byteOfCharacter(glyphs, u'\u20ac'), -1);
}

TEST(SingleByteCodePageGlyphs, TakeTheUpperHalfAndKeepTheControlSymbols) {
  // Windows-1252's upper half, as far as this test needs it: 0x80 is the
  // euro sign, 0x81 has no character, 0xE9 is é.
  char16_t upperHalf[128] = {};
  // Fills the table so that each upper-half byte maps to the same code point. The next two lines
  // change two entries; the index is the byte minus 128.
  for (int byte = 128; byte < 256; ++byte) upperHalf[byte - 128] = static_cast<char16_t>(byte);
  upperHalf[0x00] = u'\u20ac';
  // A 0 entry means the byte has no character. The check against page 437's glyph for 0x81 shows
  // such a byte keeps that glyph.
  upperHalf[0x01] = 0;
  const CodePageGlyphs glyphs = singleByteCodePageGlyphs(upperHalf);
  const CodePageGlyphs page437 = codePage437Glyphs();
  EXPECT_EQ(glyphs.glyph[0x80], u'\u20ac');
  EXPECT_EQ(glyphs.glyph[0x81], page437.glyph[0x81]);
  EXPECT_EQ(glyphs.glyph[0xE9], u'\u00e9');
  // Bytes below 128, controls included, keep page 437's glyphs whatever upper half is passed.
  EXPECT_EQ(glyphs.glyph[7], page437.glyph[7]);
  EXPECT_EQ(glyphs.glyph[127], u'\u2302');
  EXPECT_EQ(glyphs.glyph[0x41], u'A');
  // Typed characters go back through the same glyphs.
  EXPECT_EQ(keyPresses(down(0, u'\u20ac'), glyphs).key, 0x80);
  EXPECT_EQ(keyPresses(down(0xDE, u'\u00e9'), glyphs).key, 0xE9);
}

TEST(CellsOfBytes, GiveEachByteItsGlyphInLightGreyOnBlack) {
  const CodePageGlyphs glyphs = codePage437Glyphs();
  // The fifth cell lies past the four bytes of the string. Its unchanged character and attribute
  // show that cellsOfBytes writes one cell per byte and nothing for the terminating zero.
  constexpr ConsoleCell canary{u'#', 0x4E};
  ConsoleCell cells[5] = {canary, canary, canary, canary, canary};
  // \x82 is é, \xDB the full block and \x01 the smiling face in page 437, as the glyph test above
  // shows.
  cellsOfBytes(glyphs, "A\x82\xDB\x01", cells);
  const char16_t expected[] = {u'A', u'\u00e9', u'\u2588', u'\u263a'};
  for (int index = 0; index < 4; ++index) {
    EXPECT_EQ(cells[index].character, expected[index]) << "cell " << index;
    EXPECT_EQ(cells[index].attribute, 0x07) << "cell " << index;
  }
  EXPECT_EQ(cells[4].character, canary.character);
  EXPECT_EQ(cells[4].attribute, canary.attribute);
}

TEST(ControlRequestAction, IgnoresTheInterruptsAndEndsOnTheConsoleGoingAway) {
  // The interrupt keys are swallowed. The three requests that take the console away restore it and
  // end; any other value is passed on.
  EXPECT_EQ(controlRequestAction(ctrlCEvent), ControlRequestAction::ignore);
  EXPECT_EQ(controlRequestAction(ctrlBreakEvent), ControlRequestAction::ignore);
  EXPECT_EQ(controlRequestAction(ctrlCloseEvent), ControlRequestAction::restoreAndEnd);
  EXPECT_EQ(controlRequestAction(ctrlLogoffEvent), ControlRequestAction::restoreAndEnd);
  EXPECT_EQ(controlRequestAction(ctrlShutdownEvent), ControlRequestAction::restoreAndEnd);
  // Values that no request has (3 and 4 are unused) are someone else's.
  EXPECT_EQ(controlRequestAction(3), ControlRequestAction::passOn);
  EXPECT_EQ(controlRequestAction(7), ControlRequestAction::passOn);
}

}  // namespace
}  // namespace quelmaris
