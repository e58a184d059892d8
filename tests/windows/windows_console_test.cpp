// The Windows console device on a real console (under wine: wine's console
// on a pseudo-terminal; ctest runs this program through script(1) to give it
// one). The ends that leave no process behind to look at (a close request,
// an unhandled exception) run in a child process on the same console; the
// parent then checks what the child gave back.
#include "devices/windows/windows_console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quelmaris {
namespace {

// The console's own devices are opened by name for reading and writing. They are shared, so they
// coexist with the handles the device under test opens.
HANDLE openConsole(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// The console's keyboard and screen buffer, opened apart from the device.
class ConsoleHandles {
 public:
  // Both handles are opened at construction. SetUp checks only the input one.
  ConsoleHandles() : input_(openConsole("CONIN$")), output_(openConsole("CONOUT$")) {}
  ~ConsoleHandles() {
    CloseHandle(input_);
    CloseHandle(output_);
  }
  HANDLE input() const { return input_; }
  HANDLE output() const { return output_; }

  DWORD inputMode() const {
    // The value starts with all bits set rather than 0, because 0 is the raw mode the tests expect
    // after open().
    DWORD mode = 0xFFFFFFFF;
    GetConsoleMode(input_, &mode);
    return mode;
  }
  bool cursorVisible() const {
    CONSOLE_CURSOR_INFO cursor{};
    GetConsoleCursorInfo(output_, &cursor);
    return cursor.bVisible != 0;
  }
  CONSOLE_SCREEN_BUFFER_INFO info() const {
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    GetConsoleScreenBufferInfo(output_, &buffer);
    return buffer;
  }
  // The region covers one row from column 0 to columns-1. The buffer is columns by 1 cells and is
  // read into from its top-left cell.
  std::vector<CHAR_INFO> row(int row, int columns) const {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns));
    SMALL_RECT region{0, static_cast<SHORT>(row), static_cast<SHORT>(columns - 1), static_cast<SHORT>(row)};
    ReadConsoleOutputW(output_, cells.data(), COORD{static_cast<SHORT>(columns), 1}, COORD{0, 0}, &region);
    return cells;
  }
  void fillRow(int row, int columns, wchar_t character, WORD attribute) const {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns));
    for (CHAR_INFO& cell : cells) {
      cell.Char.UnicodeChar = character;
      cell.Attributes = attribute;
    }
    SMALL_RECT region{0, static_cast<SHORT>(row), static_cast<SHORT>(columns - 1), static_cast<SHORT>(row)};
    WriteConsoleOutputW(output_, cells.data(), COORD{static_cast<SHORT>(columns), 1}, COORD{0, 0}, &region);
  }
  void typeKeys(const std::vector<INPUT_RECORD>& records) const {
    DWORD written = 0;
    WriteConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &written);
  }

 private:
  HANDLE input_;
  HANDLE output_;
};

// The record is zero-initialised, so fields not set here, such as the scan code, are 0.
INPUT_RECORD keyRecord(bool down, WORD virtualKeyCode, wchar_t character, WORD repeatCount = 1, DWORD state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = repeatCount;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKeyCode;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

// yellowOnBlue differs from lightGreyOnBlack, so cells the device did not touch can be told apart
// from cells it wrote.
constexpr WORD yellowOnBlue = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE;
// A console mode with line input, echo and processed input, as cmd.exe
// leaves it.
constexpr DWORD cookedMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;

class WindowsConsoleTest : public testing::Test {
 protected:
  // Every test starts in cookedMode with an empty input queue. This lets close() be checked
  // against a known mode, and it keeps stale keys from reaching nextKey().
  void SetUp() override {
    ASSERT_NE(console.input(), INVALID_HANDLE_VALUE) << "no console: run this program in a terminal";
    SetConsoleMode(console.input(), cookedMode);
    FlushConsoleInputBuffer(console.input());
  }
  // TearDown closes the device even when a test has already closed it. The first test expects a
  // repeated close to change nothing.
  void TearDown() override { device.close(); }

  // The console handles are declared before the device, so they are destroyed after it.
  ConsoleHandles console;
  WindowsConsole device;
};

// After open() the input mode must read 0, which is the raw mode where keys arrive one by one with
// no echo or line editing. After close() both the mode and the cursor must match what SetUp left.
TEST_F(WindowsConsoleTest, TakesRawKeyModeAndGivesTheConsoleBack) {
  ASSERT_TRUE(device.open().opened);
  EXPECT_EQ(console.inputMode(), 0u);
  device.setCursorVisible(false);
  EXPECT_FALSE(console.cursorVisible());
  device.close();
  EXPECT_EQ(console.inputMode(), cookedMode);
  EXPECT_TRUE(console.cursorVisible());
  device.close();  // a second close changes nothing
  EXPECT_EQ(console.inputMode(), cookedMode);
}

// The grid is compared with dwSize, the whole screen buffer, not the visible window. A cursor set
// through the device must show up both in the console's own info and in the device's
// cursorPosition().
TEST_F(WindowsConsoleTest, TheGridIsTheWholeScreenBuffer) {
  ASSERT_TRUE(device.open().opened);
  const CONSOLE_SCREEN_BUFFER_INFO info = console.info();
  const GridSize grid = device.gridSize();
  EXPECT_EQ(grid.columns, info.dwSize.X);
  EXPECT_EQ(grid.rows, info.dwSize.Y);
  device.setCursor({5, 3});
  EXPECT_EQ(console.info().dwCursorPosition.X, 5);
  EXPECT_EQ(console.info().dwCursorPosition.Y, 3);
  const CellPosition cursor = device.cursorPosition();
  EXPECT_EQ(cursor.column, 5);
  EXPECT_EQ(cursor.row, 3);
}

// Row 2 is prefilled with '#' in yellow on blue so that cells outside the write keep that look.
// The five bytes written at column 3 cover columns 3 to 7, and each must become the wide glyph
// listed in expected. Columns 0 to 2 and column 8 must stay untouched, and the cursor must stay at
// 0,0.
TEST_F(WindowsConsoleTest, WritesCellsWithTheirGlyphsInLightGreyOnBlackWithoutMovingTheCursor) {
  ASSERT_TRUE(device.open().opened);
  const int columns = device.gridSize().columns;
  console.fillRow(2, columns, L'#', yellowOnBlue);
  device.setCursor({0, 0});
  device.writeCells(3, 2, "A\x82\xDB\x7F ");
  const std::vector<CHAR_INFO> row = console.row(2, columns);
  const wchar_t expected[] = {L'#', L'#', L'#', L'A', L'\u00e9', L'\u2588', L'\u2302', L' ', L'#'};
  for (int column = 0; column < 9; ++column) {
    EXPECT_EQ(row[column].Char.UnicodeChar, expected[column]) << "column " << column;
    const WORD attribute = column >= 3 && column < 8 ? lightGreyOnBlack : yellowOnBlue;
    EXPECT_EQ(row[column].Attributes, attribute) << "column " << column;
  }
  EXPECT_EQ(console.info().dwCursorPosition.X, 0);
  EXPECT_EQ(console.info().dwCursorPosition.Y, 0);
}

// The test fills row 0 with '0', row 1 with '1' and the bottom row with 'B'. After one scroll, row
// 0 must hold '1' and the row above the bottom must hold 'B'. The bottom row must then be blanks
// in lightGreyOnBlack, and the cursor must stay at 4,1.
TEST_F(WindowsConsoleTest, ScrollUpMovesEveryRowUpAndBlanksTheBottomRow) {
  ASSERT_TRUE(device.open().opened);
  const GridSize grid = device.gridSize();
  ASSERT_GE(grid.rows, 3);
  const int bottom = grid.rows - 1;
  console.fillRow(0, grid.columns, L'0', yellowOnBlue);
  console.fillRow(1, grid.columns, L'1', yellowOnBlue);
  console.fillRow(bottom, grid.columns, L'B', yellowOnBlue);
  device.setCursor({4, 1});
  device.scrollUp();
  EXPECT_EQ(console.row(0, grid.columns)[0].Char.UnicodeChar, L'1');
  EXPECT_EQ(console.row(bottom - 1, grid.columns)[grid.columns - 1].Char.UnicodeChar, L'B');
  for (const CHAR_INFO& cell : console.row(bottom, grid.columns)) {
    ASSERT_EQ(cell.Char.UnicodeChar, L' ');
    ASSERT_EQ(cell.Attributes, lightGreyOnBlack);
  }
  EXPECT_EQ(console.info().dwCursorPosition.X, 4);
  EXPECT_EQ(console.info().dwCursorPosition.Y, 1);
}

// Nine records go in, and only seven keys are read back. The key-up record and the mouse record
// yield nothing. A repeat count of 3 yields three 'x'. VK_LEFT with no character and the Alt+F
// record yield nothing in these reads. 'é' comes back as 130, and backspace and return come back
// as 8 and 13.
TEST_F(WindowsConsoleTest, KeysComeFromTheInputQueueInOrderWithTheirRepeatCounts) {
  ASSERT_TRUE(device.open().opened);
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  console.typeKeys({
      keyRecord(true, 'Q', L'q'),
      keyRecord(false, 'Q', L'q'),
      mouse,
      keyRecord(true, 'X', L'x', 3),
      keyRecord(true, VK_LEFT, 0),
      keyRecord(true, 'F', L'f', 1, LEFT_ALT_PRESSED),
      keyRecord(true, 0xDE, L'\u00e9'),
      keyRecord(true, VK_BACK, L'\b'),
      keyRecord(true, VK_RETURN, L'\r'),
  });
  std::vector<int> keys;
  for (int count = 0; count < 7; ++count) keys.push_back(device.nextKey());
  EXPECT_EQ(keys, (std::vector<int>{'q', 'x', 'x', 'x', 130, 8, 13}));
}

// Both requests must report handled. The input mode must stay raw (0), and the device must go on
// reading keys afterwards.
TEST_F(WindowsConsoleTest, CtrlCAndCtrlBreakAreDeclaredHandledAndChangeNothing) {
  ASSERT_TRUE(device.open().opened);
  EXPECT_TRUE(handleConsoleControlRequest(CTRL_C_EVENT));
  EXPECT_TRUE(handleConsoleControlRequest(CTRL_BREAK_EVENT));
  EXPECT_EQ(console.inputMode(), 0u);
  // Still reading keys.
  console.typeKeys({keyRecord(true, 'Z', L'z')});
  EXPECT_EQ(device.nextKey(), 'z');
}

// Every byte from 128 to 255 is converted one at a time through Windows code page 437. Each result
// must equal the table entry for that byte.
TEST(CodePageGlyphs, Page437IsWhatWindowsConvertsItsBytesTo) {
  const CodePageGlyphs glyphs = codePage437Glyphs();
  for (int byte = 128; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    wchar_t wide = 0;
    ASSERT_EQ(MultiByteToWideChar(437, 0, &single, 1, &wide, 1), 1);
    EXPECT_EQ(glyphs.glyph[byte], wide) << "byte " << byte;
  }
}

// The device's glyphs follow the console's output code page at open().
TEST_F(WindowsConsoleTest, GlyphsFollowASingleByteCodePageAndUse437ForUtf8) {
  // The current output code page is saved so that it can be restored at the end. Code page 1252 is
  // used for the single-byte case. With 65001 (UTF-8), the glyphs must be those of 437, such as
  // 0x82 giving 'é' and 0xDB giving U+2588.
  const UINT before = GetConsoleOutputCP();
  ASSERT_NE(SetConsoleOutputCP(1252), 0);
  ASSERT_TRUE(device.open().opened);
  EXPECT_EQ(device.glyphs().glyph[0x80], u'\u20ac');
  EXPECT_EQ(device.glyphs().glyph[0xE9], u'\u00e9');
  device.close();
  ASSERT_NE(SetConsoleOutputCP(65001), 0);
  ASSERT_TRUE(device.open().opened);
  EXPECT_EQ(device.glyphs().glyph[0x82], u'\u00e9');
  EXPECT_EQ(device.glyphs().glyph[0xDB], u'\u2588');
  device.close();
  SetConsoleOutputCP(before);
}

// ---- Ends in a child process ------------------------------------------------

// What a child does, named by its command-line argument.
constexpr char closeRequestChild[] = "--close-request-while-reading";
constexpr char exceptionChild[] = "--unhandled-exception";
constexpr DWORD childException = 0xE0517001;

// The 200 ms pause lets the child's main thread get into nextKey() before the close request
// arrives.
DWORD WINAPI sendCloseRequest(void*) {
  Sleep(200);
  handleConsoleControlRequest(CTRL_CLOSE_EVENT);
  return 0;
}

// Opens the device, hides the cursor, and ends the way it is told to.
int runChild(const char* what) {
  // Each unexpected end returns its own status (2, 3 or 4), so the parent's mismatch shows which
  // one happened. None of these matches consoleClosedStatus or childException.
  WindowsConsole device;
  if (!device.open().opened) return 2;
  device.setCursorVisible(false);
  if (std::strcmp(what, closeRequestChild) == 0) {
    // As the console does it: the request arrives on a thread of its own
    // while the program waits for a key.
    CreateThread(nullptr, 0, sendCloseRequest, nullptr, 0, nullptr);
    device.nextKey();
    return 3;  // not reached: the handler ends the process
  }
  if (std::strcmp(what, exceptionChild) == 0) {
    // No crash report or debugger for this one: it is meant.
    SetErrorMode(SEM_NOGPFAULTERRORBOX);
    // The exception is noncontinuable and nothing handles it, so the child ends with
    // childException as its exit code, which is what the parent expects.
    RaiseException(childException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
  return 4;
}

// Runs this program again with the argument on the same console; its exit
// status, or -1 when it cannot be started or does not end within 20 s.
long long runSelf(const char* argument) {
  // No console-creation flag is passed, so the child runs on this program's console, which is the
  // console the parent later inspects. The command line quotes the module path so that a path with
  // spaces stays one argument.
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string commandLine = std::string("\"") + path + "\" " + argument;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process) == 0) {
    return -1;
  }
  // The status stays -1 unless the child ends within 20000 ms. If it does not, the child is killed
  // so that the test run does not hang.
  long long status = -1;
  if (WaitForSingleObject(process.hProcess, 20000) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    status = code;
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  // Both handles from CreateProcessA are closed on every path that started a child.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

struct ChildCase {
  const char* argument;
  long long status;
};

// Each ChildCase pairs a child's command-line argument with the exit status the parent must see
// for that child.
class ConsoleGivenBack : public testing::TestWithParam<ChildCase> {};

// The parent sets a known state before the child runs: cooked mode and a visible cursor of size
// 25. The child then takes raw mode and hides the cursor. Whichever way the child ends, the
// console must afterwards show the parent's state again.
TEST_P(ConsoleGivenBack, WhenTheProgramEnds) {
  ConsoleHandles console;
  SetConsoleMode(console.input(), cookedMode);
  CONSOLE_CURSOR_INFO visible{25, TRUE};
  SetConsoleCursorInfo(console.output(), &visible);
  EXPECT_EQ(runSelf(GetParam().argument), GetParam().status);
  EXPECT_EQ(console.inputMode(), cookedMode);
  EXPECT_TRUE(console.cursorVisible());
}

// The close request must end the child with consoleClosedStatus. The unhandled exception must end
// it with its own exception code.
INSTANTIATE_TEST_SUITE_P(Ends, ConsoleGivenBack,
                         testing::Values(ChildCase{closeRequestChild, consoleClosedStatus},
                                         ChildCase{exceptionChild, childException}));

}  // namespace
}  // namespace quelmaris

int main(int argc, char** argv) {
  // An argument starting with two dashes selects child mode, unless it is a GoogleTest flag. The
  // first-character test stops at an empty argument before the second character is read.
  if (argc == 2 && argv[1][0] == '-' && argv[1][1] == '-' && std::strncmp(argv[1], "--gtest", 7) != 0) {
    return quelmaris::runChild(argv[1]);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
