#include "devices/windows/windows_console.h"

#include <algorithm>

namespace quelmaris {

static_assert(rightAltPressed == RIGHT_ALT_PRESSED && leftAltPressed == LEFT_ALT_PRESSED &&
              rightCtrlPressed == RIGHT_CTRL_PRESSED && leftCtrlPressed == LEFT_CTRL_PRESSED &&
              shiftPressed == SHIFT_PRESSED && capsLockOn == CAPSLOCK_ON);
static_assert(lightGreyOnBlack == (FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE));
static_assert(ctrlCEvent == CTRL_C_EVENT && ctrlBreakEvent == CTRL_BREAK_EVENT &&
              ctrlCloseEvent == CTRL_CLOSE_EVENT && ctrlLogoffEvent == CTRL_LOGOFF_EVENT &&
              ctrlShutdownEvent == CTRL_SHUTDOWN_EVENT);
static_assert(sizeof(ConsoleCell) == sizeof(CHAR_INFO) && alignof(ConsoleCell) <= alignof(CHAR_INFO));
static_assert(consoleClosedStatus == static_cast<unsigned>(STATUS_CONTROL_C_EXIT));

namespace {

// What is given back at the end. The interrupt-request handler runs on a
// thread of its own and the exception filter wherever the fault was, so the
// record lives outside the device and is given back once, by whichever end
// comes first.
struct GiveBack {
  volatile LONG owed = 0;
  HANDLE input = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  HANDLE output = INVALID_HANDLE_VALUE;
  CONSOLE_CURSOR_INFO cursor{25, TRUE};
  LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
};
GiveBack giveBack;

void giveConsoleBack() {
  if (InterlockedExchange(&giveBack.owed, 0) == 0) return;
  SetConsoleMode(giveBack.input, giveBack.inputMode);
  SetConsoleCursorInfo(giveBack.output, &giveBack.cursor);
}

[[noreturn]] void endConsoleGone() {
  giveConsoleBack();
  ExitProcess(consoleClosedStatus);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* exception) {
  giveConsoleBack();
  return giveBack.previousFilter != nullptr ? giveBack.previousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// A handle's console mode, or false when the handle is no console.
bool consoleMode(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

HANDLE openConsoleFile(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

// The glyphs of the console's output code page: its own for a single-byte
// code page, code page 437 for a multi-byte one, whose single bytes from 128
// up are no characters at all.
CodePageGlyphs glyphsOfConsole() {
  const UINT codePage = GetConsoleOutputCP();
  CPINFO info{};
  if (codePage == 437 || GetCPInfo(codePage, &info) == 0 || info.MaxCharSize != 1) {
    return codePage437Glyphs();
  }
  char16_t upperHalf[128] = {};
  for (int byte = 128; byte < 256; ++byte) {
    const char single = static_cast<char>(byte);
    wchar_t wide = 0;
    if (MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &single, 1, &wide, 1) == 1) {
      upperHalf[byte - 128] = static_cast<char16_t>(wide);
    }
  }
  return singleByteCodePageGlyphs(upperHalf);
}

// The character a digit-row or punctuation key gives with Caps Lock off, as
// the keyboard layout has it; 0 when it gives none (or Ctrl or Alt is held,
// when the console's own character stands).
char16_t characterWithoutCapsLock(const KEY_EVENT_RECORD& key) {
  constexpr DWORD ctrlOrAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
  if ((key.dwControlKeyState & ctrlOrAlt) != 0) return 0;
  BYTE state[256] = {};
  if ((key.dwControlKeyState & SHIFT_PRESSED) != 0) state[VK_SHIFT] = 0x80;
  wchar_t characters[4] = {};
  // Flag 4: the layout's dead-key state is left as it was.
  constexpr UINT keepKeyboardState = 4;
  const int count = ToUnicodeEx(key.wVirtualKeyCode, key.wVirtualScanCode, state, characters, 4,
                                keepKeyboardState, GetKeyboardLayout(0));
  return count == 1 ? static_cast<char16_t>(characters[0]) : 0;
}

ConsoleKeyEvent keyEventOf(const KEY_EVENT_RECORD& key) {
  ConsoleKeyEvent event;
  event.keyDown = key.bKeyDown != 0;
  event.repeatCount = key.wRepeatCount;
  event.virtualKeyCode = key.wVirtualKeyCode;
  event.character = static_cast<char16_t>(key.uChar.UnicodeChar);
  event.controlKeyState = key.dwControlKeyState;
  if (event.keyDown && capsLockCorrected(event)) event.characterWithoutCapsLock = characterWithoutCapsLock(key);
  return event;
}

}  // namespace

BOOL WINAPI handleConsoleControlRequest(DWORD request) {
  switch (controlRequestAction(request)) {
    case ControlRequestAction::ignore:
      return TRUE;
    case ControlRequestAction::restoreAndEnd:
      endConsoleGone();
    case ControlRequestAction::passOn:
      break;
  }
  return FALSE;
}

WindowsConsole::~WindowsConsole() { close(); }

DeviceOpening WindowsConsole::open() {
  if (open_) return {true};
  // The screen buffer of standard output if that is a console, else of
  // standard error, else the console's active one.
  DWORD mode = 0;
  output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  ownOutput_ = false;
  if (!consoleMode(output_, mode)) output_ = GetStdHandle(STD_ERROR_HANDLE);
  if (!consoleMode(output_, mode)) {
    output_ = openConsoleFile("CONOUT$");
    ownOutput_ = true;
    if (!consoleMode(output_, mode)) {
      if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
      output_ = INVALID_HANDLE_VALUE;
      return {false, "no console to run in (CONIN$ cannot be opened)"};
    }
  }
  // The keyboard itself, whatever standard input is.
  input_ = openConsoleFile("CONIN$");
  DWORD inputMode = 0;
  if (!consoleMode(input_, inputMode)) {
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
    if (ownOutput_) CloseHandle(output_);
    input_ = output_ = INVALID_HANDLE_VALUE;
    return {false, "no console to run in (CONIN$ cannot be opened)"};
  }

  CONSOLE_CURSOR_INFO cursor{25, TRUE};
  if (GetConsoleCursorInfo(output_, &cursor) != 0) cursorSize_ = cursor.dwSize;
  glyphs_ = glyphsOfConsole();
  recordStart_ = recordCount_ = 0;
  pending_ = {};

  giveBack.input = input_;
  giveBack.inputMode = inputMode;
  giveBack.output = output_;
  giveBack.cursor = cursor;
  InterlockedExchange(&giveBack.owed, 1);
  giveBack.previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
  SetConsoleCtrlHandler(handleConsoleControlRequest, TRUE);
  // Raw key mode: no line input, no echo, and no processed input, so that
  // Ctrl+C arrives as a key (the handler covers consoles that raise it).
  SetConsoleMode(input_, 0);
  open_ = true;
  return {true};
}

void WindowsConsole::close() {
  if (!open_) return;
  open_ = false;
  giveConsoleBack();
  // The handler stays: Ctrl+C and Ctrl+Break are ignored until the process
  // has ended.
  SetUnhandledExceptionFilter(giveBack.previousFilter);
  CloseHandle(input_);
  if (ownOutput_) CloseHandle(output_);
  input_ = output_ = INVALID_HANDLE_VALUE;
}

GridSize WindowsConsole::gridSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) == 0) return {1, 1};
  return {info.dwSize.X, info.dwSize.Y};
}

CellPosition WindowsConsole::cursorPosition() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) == 0) return {0, 0};
  return {info.dwCursorPosition.X, info.dwCursorPosition.Y};
}

void WindowsConsole::writeCells(int column, int row, std::string_view bytes) {
  while (!bytes.empty()) {
    const int count = static_cast<int>(std::min<std::size_t>(bytes.size(), cellsPerWrite));
    cellsOfBytes(glyphs_, bytes.substr(0, count), cells_);
    SMALL_RECT region{static_cast<SHORT>(column), static_cast<SHORT>(row), static_cast<SHORT>(column + count - 1),
                      static_cast<SHORT>(row)};
    WriteConsoleOutputW(output_, reinterpret_cast<const CHAR_INFO*>(cells_), COORD{static_cast<SHORT>(count), 1},
                        COORD{0, 0}, &region);
    bytes.remove_prefix(count);
    column += count;
  }
}

void WindowsConsole::writeBlanks(int column, int count) {
  std::fill_n(cells_, count, ConsoleCell{u' ', lightGreyOnBlack});
  SMALL_RECT region{static_cast<SHORT>(column), 0, static_cast<SHORT>(column + count - 1), 0};
  WriteConsoleOutputW(output_, reinterpret_cast<const CHAR_INFO*>(cells_), COORD{static_cast<SHORT>(count), 1},
                      COORD{0, 0}, &region);
}

void WindowsConsole::setCursor(CellPosition position) {
  SetConsoleCursorPosition(output_, COORD{static_cast<SHORT>(position.column), static_cast<SHORT>(position.row)});
}

void WindowsConsole::scrollUp() {
  const GridSize grid = gridSize();
  if (grid.rows <= 1) {
    // A one-row grid has no row to move: its row becomes the blank one.
    for (int column = 0; column < grid.columns; column += cellsPerWrite) {
      const int count = std::min(cellsPerWrite, grid.columns - column);
      writeBlanks(column, count);
    }
    return;
  }
  // Rows 2 to H move to rows 1 to H - 1; the bottom row, which they leave
  // uncovered, takes the blank.
  const SMALL_RECT moved{0, 1, static_cast<SHORT>(grid.columns - 1), static_cast<SHORT>(grid.rows - 1)};
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = lightGreyOnBlack;
  ScrollConsoleScreenBufferW(output_, &moved, nullptr, COORD{0, 0}, &blank);
}

int WindowsConsole::nextKey() {
  for (;;) {
    if (pending_.count > 0) {
      --pending_.count;
      return pending_.key;
    }
    if (recordStart_ == recordCount_) {
      // Blocks until the console has an input record.
      DWORD count = 0;
      if (ReadConsoleInputW(input_, records_, recordCapacity, &count) == 0 || count == 0) {
        // The keyboard is gone with its console: nothing can be typed again.
        endConsoleGone();
      }
      recordStart_ = 0;
      recordCount_ = static_cast<int>(count);
    }
    const INPUT_RECORD& record = records_[recordStart_++];
    if (record.EventType == KEY_EVENT) pending_ = keyPresses(keyEventOf(record.Event.KeyEvent), glyphs_);
  }
}

void WindowsConsole::setCursorVisible(bool visible) {
  const CONSOLE_CURSOR_INFO cursor{cursorSize_, visible ? TRUE : FALSE};
  SetConsoleCursorInfo(output_, &cursor);
}

}  // namespace quelmaris
