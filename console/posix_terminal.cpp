// The POSIX terminal device.
//
// Every escape sequence this file writes, and what gives the terminal back
// at exit (normal end, SIGHUP, SIGTERM, SIGQUIT, hang-up, and SIGTSTP until
// SIGCONT):
//
//   ESC [ ? 7 l          autowrap off, so writing the last column never
//                        wraps by itself                 undone by ESC [ ? 7 h
//   ESC [ 37 ; 40 m      light grey on black for everything written
//                                                        undone by ESC [ 0 m
//   ESC [ ? 25 l / h     hide / show the text cursor     undone by ESC [ ? 25 h
//   ESC [ row ; col H    cursor to a cell, 1-based       nothing to undo
//   LF on the bottom row scroll up by one row; the top row goes to the
//                        terminal's scroll-back          nothing to undo
//   ESC [ 6 n            ask where the cursor stands; the terminal answers
//                        ESC [ row ; col R on the keyboard   nothing to undo
//
// The keyboard's termios modes are read at start and set back as they were.
// Glyphs: bytes 32-126 are written as themselves, every other byte of code
// page 437 as the UTF-8 of its glyph, so no control byte reaches the terminal
// from a cell.
//
// Output is gathered and written in one call when the cursor is placed (so
// once at the end of every printText), before a key is awaited, at close and
// at a stop, and when 64 KiB have gathered.
//
// Nothing is written that would change nothing on the screen:
// - The colours go out with the modes whenever raw mode is taken: at start
//   and on every continue (a stop gives them back, and the shell may draw in
//   others meanwhile). Updates do not repeat them.
// - ESC [ row ; col H is left out when the terminal's cursor is known to
//   stand on that cell already, and a scroll's line feed needs no placement
//   when the cursor is known to be on the bottom row. The cursor is known
//   after a placement inside the grid, and after k glyphs written from column
//   c when c + k < W and all of them are ASCII: it then stands at c + k. It
//   is unknown at start and after the cursor report, after a continue, after
//   a resize, after a line feed, after a write that reaches the last column
//   (terminals differ on where the cursor is left), and after a glyph beyond
//   ASCII (a terminal that draws East-Asian ambiguous characters wide gives
//   it two cells). A placement not known to be redundant is written in full.
// - Output gathered on a known cursor and overtaken by a continue or a
//   resize before it is written gets that cursor's placement in front, so it
//   lands where it would have landed with every placement written.
// Nobody else is expected to write to the terminal while the device holds
// it: what another program writes meanwhile can leave the cursor or the
// colours astray until the next full placement or continue.
#include "console/posix_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "console/code_page_437.h"

namespace quelmaris {
namespace {

// Set by the signal handlers; read and cleared by the device.
volatile sig_atomic_t terminatingSignal = 0;  // SIGHUP, SIGTERM or SIGQUIT
volatile sig_atomic_t stopRequested = 0;      // SIGTSTP
volatile sig_atomic_t continued = 0;          // SIGCONT
volatile sig_atomic_t resized = 0;            // SIGWINCH
// The handlers write a byte here to wake the key wait; non-blocking at both
// ends.
int wakePipe[2] = {-1, -1};

constexpr int handledSignals[] = {SIGHUP, SIGTERM, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
// Ctrl+C reaches the reader as a key (ISIG is off); SIGINT sent by kill is
// ignored as well. SIGPIPE is ignored so that a vanished terminal shows as a
// failed write, not as the end of the program.
constexpr int ignoredSignals[] = {SIGINT, SIGPIPE};
constexpr int signalCount = std::size(handledSignals) + std::size(ignoredSignals);
struct sigaction savedActions[signalCount];

void noteSignal(int signalNumber) {
  const int savedErrno = errno;
  switch (signalNumber) {
    case SIGTSTP: stopRequested = 1; break;
    case SIGCONT: continued = 1; break;
    case SIGWINCH: resized = 1; break;
    default: terminatingSignal = signalNumber; break;
  }
  const char byte = 0;
  if (write(wakePipe[1], &byte, 1) < 0) {
    // The pipe is full: the device is already awake.
  }
  errno = savedErrno;
}

void setDisposition(int signalNumber, void (*handler)(int), struct sigaction* saved) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked write or poll returns EINTR
  sigaction(signalNumber, &action, saved);
}

void installHandlers() {
  int index = 0;
  for (int signalNumber : handledSignals) setDisposition(signalNumber, noteSignal, &savedActions[index++]);
  for (int signalNumber : ignoredSignals) setDisposition(signalNumber, SIG_IGN, &savedActions[index++]);
}

void restoreHandlers() {
  int index = 0;
  for (int signalNumber : handledSignals) sigaction(signalNumber, &savedActions[index++], nullptr);
  for (int signalNumber : ignoredSignals) sigaction(signalNumber, &savedActions[index++], nullptr);
}

void drainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

long long monotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Autowrap off and the colours: the only place the colours are set.
constexpr char modesSequence[] = "\x1b[?7l\x1b[37;40m";
constexpr char giveBackSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr char cursorRequest[] = "\x1b[6n";

// Writes ESC [ row ; col H, both 1-based, into sequence and returns its
// length: at most 24 bytes (2 x 10 digits).
int positionSequence(char* sequence, int column, int row) {
  int length = 0;
  auto number = [&](int value) {
    char digits[12];
    int count = 0;
    unsigned magnitude = static_cast<unsigned>(std::max(value, 0));
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) sequence[length++] = digits[--count];
  };
  sequence[length++] = '\x1b';
  sequence[length++] = '[';
  number(row + 1);
  sequence[length++] = ';';
  number(column + 1);
  sequence[length++] = 'H';
  return length;
}

// A write made while giving the terminal back waits at most this long for
// the terminal to take it, so that a terminal that stopped reading cannot
// hold the program after a signal.
constexpr int givingBackWriteMilliseconds = 200;

}  // namespace

PosixTerminal::~PosixTerminal() { close(); }

TerminalOpening PosixTerminal::open() {
  const int keyboard = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (keyboard < 0) return TerminalOpening::noTerminal;
  // Output never goes into a file or a pipe.
  int display = -1;
  bool ownDisplay = false;
  if (isatty(STDOUT_FILENO)) {
    display = STDOUT_FILENO;
  } else if (isatty(STDERR_FILENO)) {
    display = STDERR_FILENO;
  } else {
    display = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ownDisplay = true;
    if (display < 0) {
      ::close(keyboard);
      return TerminalOpening::noTerminal;
    }
  }
  return start(keyboard, display, true, ownDisplay);
}

TerminalOpening PosixTerminal::openOn(int keyboardFd, int displayFd) {
  return start(keyboardFd, displayFd, false, false);
}

TerminalOpening PosixTerminal::start(int keyboardFd, int displayFd, bool ownKeyboard, bool ownDisplay) {
  auto closeOwned = [&] {
    if (ownKeyboard) ::close(keyboardFd);
    if (ownDisplay) ::close(displayFd);
  };
  if (open_) {
    closeOwned();
    return TerminalOpening::opened;
  }
  if (tcgetattr(keyboardFd, &original_) != 0) {
    closeOwned();
    return TerminalOpening::noTerminal;
  }
  if (pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    closeOwned();
    return TerminalOpening::noResources;
  }
  keyboardFd_ = keyboardFd;
  displayFd_ = displayFd;
  ownKeyboard_ = ownKeyboard;
  ownDisplay_ = ownDisplay;
  ending_ = false;
  cursorVisible_ = true;
  terminalAnswers_ = false;
  cursorReportOwed_ = false;
  decoder_ = KeyDecoder{};
  inputStart_ = inputEnd_ = 0;
  keysStart_ = keysCount_ = 0;
  outputLength_ = 0;
  terminalCursor_ = {};
  pendingStart_ = {};
  pendingStartMoved_ = false;
  terminatingSignal = 0;
  stopRequested = 0;
  continued = 0;
  resized = 0;

  // The handlers go in before the modes change, so that no signal can end
  // the program between the two with the terminal left raw.
  installHandlers();
  open_ = true;
  takeRawMode();
  grid_ = readGridSize();
  // Where the cursor stands is not known until the terminal says; without an
  // answer the output starts in the first column of the bottom row.
  if (!askCursorPosition()) cursor_ = {0, grid_.rows - 1};
  return TerminalOpening::opened;
}

void PosixTerminal::close() {
  if (!open_) return;
  flushOutput();
  giveBack();
  // A terminating signal noted after the last look at the flags still ends
  // the program as that signal, now that the terminal is given back.
  const int noted = terminatingSignal;
  restoreHandlers();
  ::close(wakePipe[0]);
  ::close(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
  if (ownKeyboard_) ::close(keyboardFd_);
  if (ownDisplay_) ::close(displayFd_);
  keyboardFd_ = displayFd_ = -1;
  open_ = false;
  if (noted != 0) {
    setDisposition(noted, SIG_DFL, nullptr);
    raise(noted);
  }
}

// ---------------------------------------------------------------------------
// Modes and signals

void PosixTerminal::takeRawMode() {
  termios raw = original_;
  // Input: CR and LF arrive as sent, so that a CRLF pair can be told from two
  // Enters (ICRNL, INLCR, IGNCR off); Ctrl+S and Ctrl+Q arrive as keys
  // instead of stopping the output (IXON off); a break sends no SIGINT
  // (BRKINT off); no parity checking or marking (INPCK, PARMRK off); the
  // eighth bit is kept, UTF-8 needs it (ISTRIP off).
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | BRKINT | INPCK | PARMRK | ISTRIP);
  // Output: no post-processing, every byte reaches the terminal as written;
  // the line feed that scrolls stays a bare line feed (OPOST off).
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Eight-bit characters.
  raw.c_cflag |= CS8;
  // Local: no echo (ECHO, ECHONL off), keys one at a time instead of edited
  // lines (ICANON off), Ctrl+C, Ctrl+Z and Ctrl+\ arrive as keys instead of
  // signals (ISIG off), no Ctrl+V literal-next or Ctrl+O discard (IEXTEN off).
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // read() returns once one byte is there and never times out by itself; the
  // waiting is done with poll().
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW, never TCSAFLUSH: keys typed before the question stay queued.
  tcsetattr(keyboardFd_, TCSANOW, &raw);

  // Written at once, ahead of anything gathered: after a continue, output
  // gathered before the stop needs the colours back before it is drawn.
  writeAll(modesSequence, sizeof modesSequence - 1, false);
  if (!cursorVisible_) writeAll("\x1b[?25l", 6, false);
  // At start nothing is known yet; after a stop or continue the shell has
  // written meanwhile.
  forgetTerminalCursor();
}

void PosixTerminal::giveBack() {
  writeAll(giveBackSequence, sizeof giveBackSequence - 1, true);
  tcsetattr(keyboardFd_, TCSANOW, &original_);
}

void PosixTerminal::endAsSignal(int signalNumber) {
  ending_ = true;
  outputLength_ = 0;  // half an update is dropped
  giveBack();
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signalNumber, &defaultAction, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);  // not reached: the default action ends the process
}

void PosixTerminal::stopUntilContinued() {
  flushOutput();
  giveBack();
  setDisposition(SIGTSTP, SIG_DFL, nullptr);
  raise(SIGTSTP);  // the process stops here until SIGCONT
  setDisposition(SIGTSTP, noteSignal, nullptr);
  continued = 0;
  takeRawMode();
  // The shell has written to the screen meanwhile.
  cursorReportOwed_ = true;
}

void PosixTerminal::handleSignals(bool mayAskCursor) {
  if (!open_) return;
  if (terminatingSignal != 0) endAsSignal(terminatingSignal);
  if (stopRequested) {
    stopRequested = 0;
    stopUntilContinued();
  }
  if (continued) {  // SIGCONT after SIGSTOP, or sent on its own
    continued = 0;
    takeRawMode();
    cursorReportOwed_ = true;
  }
  if (resized) {
    resized = 0;
    // A terminal may move its cursor on a resize (clamped into a smaller
    // grid, or carried along with rewrapped lines).
    forgetTerminalCursor();
    cursorReportOwed_ = true;
  }
  if (mayAskCursor && cursorReportOwed_) {
    cursorReportOwed_ = false;
    grid_ = readGridSize();
    // A terminal that has never answered is not asked again.
    if (terminalAnswers_) askCursorPosition();
    cursor_ = clamped(cursor_);
  }
}

// ---------------------------------------------------------------------------
// Keys

PosixTerminal::Wait PosixTerminal::waitForInput(int timeoutMilliseconds) {
  if (inputStart_ < inputEnd_) return Wait::input;
  pollfd watched[2] = {{keyboardFd_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
  const int ready = poll(watched, 2, timeoutMilliseconds);
  if (ready == 0) return Wait::quiet;
  if (ready < 0) {
    if (errno == EINTR || errno == EAGAIN) return Wait::signal;
    endAsSignal(SIGHUP);
  }
  if (watched[1].revents != 0) drainWakePipe();
  if (watched[0].revents != 0) {
    const ssize_t got = read(keyboardFd_, input_, sizeof input_);
    if (got > 0) {
      inputStart_ = 0;
      inputEnd_ = static_cast<int>(got);
      return Wait::input;
    }
    // End of file or EIO: the terminal is gone. End as its hang-up would,
    // instead of polling a dead descriptor for ever.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) endAsSignal(SIGHUP);
  }
  return Wait::signal;
}

void PosixTerminal::pushKey(int key) {
  constexpr int capacity = sizeof keys_;
  keys_[(keysStart_ + keysCount_) % capacity] = static_cast<unsigned char>(key);
  ++keysCount_;
}

int PosixTerminal::popKey() {
  constexpr int capacity = sizeof keys_;
  const int key = keys_[keysStart_];
  keysStart_ = (keysStart_ + 1) % capacity;
  --keysCount_;
  return key;
}

bool PosixTerminal::askCursorPosition() {
  flushOutput();
  writeAll(cursorRequest, sizeof cursorRequest - 1, false);
  const long long deadline = monotonicMilliseconds() + cursorReportMilliseconds;
  for (;;) {
    // Keys typed before the answer are kept, in order, for nextKey.
    while (inputStart_ < inputEnd_) {
      if (keysCount_ == static_cast<int>(sizeof keys_)) return false;  // no room to look further
      const KeyEvent event = feedByte(decoder_, input_[inputStart_++]);
      if (event.kind == KeyEvent::Kind::key) pushKey(event.key);
      if (event.kind == KeyEvent::Kind::cursorReport) {
        terminalAnswers_ = true;
        grid_ = readGridSize();
        cursor_ = clamped({event.column - 1, event.row - 1});
        terminalCursor_.known = false;  // the next placement is written in full
        return true;
      }
    }
    if (terminatingSignal != 0) endAsSignal(terminatingSignal);
    const long long remaining = deadline - monotonicMilliseconds();
    if (remaining <= 0) return false;
    const bool quietEndsEscape = needsQuietTime(decoder_) && remaining > escapeQuietMilliseconds;
    const int timeout = quietEndsEscape ? escapeQuietMilliseconds : static_cast<int>(remaining);
    if (waitForInput(timeout) == Wait::quiet && quietEndsEscape) noteQuietTime(decoder_);
  }
}

int PosixTerminal::nextKey() {
  flushOutput();
  for (;;) {
    handleSignals(true);
    if (keysCount_ > 0) return popKey();
    if (inputStart_ < inputEnd_) {
      const KeyEvent event = feedByte(decoder_, input_[inputStart_++]);
      if (event.kind == KeyEvent::Kind::key) return event.key;
      // A cursor report that came too late: the model stays as it is, but
      // the terminal is known to answer.
      if (event.kind == KeyEvent::Kind::cursorReport) terminalAnswers_ = true;
      continue;
    }
    // Blocks without a time limit, except for the short quiet time that
    // tells a lone Esc from the start of a key's sequence.
    const bool escapePending = needsQuietTime(decoder_);
    if (waitForInput(escapePending ? escapeQuietMilliseconds : -1) == Wait::quiet) noteQuietTime(decoder_);
  }
}

// ---------------------------------------------------------------------------
// Grid and output

GridSize PosixTerminal::readGridSize() {
  winsize size{};
  if (ioctl(displayFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return {size.ws_col, size.ws_row};
  }
  return {80, 24};
}

CellPosition PosixTerminal::clamped(CellPosition position) const {
  return {std::clamp(position.column, 0, grid_.columns - 1), std::clamp(position.row, 0, grid_.rows - 1)};
}

GridSize PosixTerminal::gridSize() {
  handleSignals(true);
  const GridSize now = readGridSize();
  // A resize whose signal has not been seen yet.
  if (now.columns != grid_.columns || now.rows != grid_.rows) forgetTerminalCursor();
  grid_ = now;
  return grid_;
}

CellPosition PosixTerminal::cursorPosition() {
  handleSignals(true);
  cursor_ = clamped(cursor_);
  return cursor_;
}

void PosixTerminal::writeCells(int column, int row, std::string_view bytes) {
  handleSignals(false);
  placeTerminalCursor(column, row);
  bool allAscii = true;
  int written = 0;
  for (char byte : bytes) {
    const unsigned char code = static_cast<unsigned char>(byte);
    const Utf8Glyph& glyph = glyphOfByte(code);
    if (outputLength_ + glyph.length > outputCapacity) {
      // A row longer than the buffer holds: the rest goes on after a
      // placement of its own, so it does not lean on the model mid-row.
      flushOutput();
      terminalCursor_.known = false;
      placeTerminalCursor(column + written, row);
    }
    append(glyph.bytes, glyph.length);
    allAscii = allAscii && code >= 32 && code <= 126;
    ++written;
  }
  // Autowrap is off: k one-cell glyphs from column c leave the cursor at
  // c + k, short of the last column. A write that reaches the last column
  // leaves it where the terminal pleases.
  const int end = column + written;
  terminalCursor_.known = terminalCursor_.known && allAscii && end < grid_.columns;
  terminalCursor_.at = {end, row};
}

void PosixTerminal::setCursor(CellPosition position) {
  handleSignals(false);
  cursor_ = position;
  placeTerminalCursor(position.column, position.row);
  flushOutput();
}

void PosixTerminal::scrollUp() {
  handleSignals(false);
  // A line feed scrolls from any column of the bottom row.
  if (!terminalCursor_.known || terminalCursor_.at.row != grid_.rows - 1) placeTerminalCursor(0, grid_.rows - 1);
  append("\n", 1);
  terminalCursor_.known = false;
}

void PosixTerminal::setCursorVisible(bool visible) {
  handleSignals(false);
  if (visible == cursorVisible_) return;
  cursorVisible_ = visible;
  appendText(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void PosixTerminal::append(const char* bytes, int length) {
  if (outputLength_ + length > outputCapacity) flushOutput();
  if (length > outputCapacity) {
    writeAll(bytes, length, ending_);
    return;
  }
  if (outputLength_ == 0) {
    // What the gathered output will be drawn on.
    pendingStart_ = terminalCursor_;
    pendingStartMoved_ = false;
  }
  std::memcpy(output_ + outputLength_, bytes, static_cast<std::size_t>(length));
  outputLength_ += length;
}

void PosixTerminal::appendText(const char* text) { append(text, static_cast<int>(std::strlen(text))); }

void PosixTerminal::appendPosition(int column, int row) {
  char sequence[placementRoom];
  append(sequence, positionSequence(sequence, column, row));
}

void PosixTerminal::placeTerminalCursor(int column, int row) {
  if (terminalCursor_.known && terminalCursor_.at.column == column && terminalCursor_.at.row == row) return;
  appendPosition(column, row);
  // A cell outside the grid is clamped by the terminal, which is no place
  // the model can name.
  terminalCursor_.known = column >= 0 && column < grid_.columns && row >= 0 && row < grid_.rows;
  terminalCursor_.at = {column, row};
}

// Something besides the device's own output may have moved the terminal's
// cursor: a continue (the shell wrote meanwhile) or a resize.
void PosixTerminal::forgetTerminalCursor() {
  terminalCursor_.known = false;
  if (outputLength_ > 0) pendingStartMoved_ = true;
}

void PosixTerminal::flushOutput() {
  const int length = outputLength_;
  outputLength_ = 0;
  if (length == 0) return;
  char* from = output_;
  int count = length;
  // A continue or a resize that came while this output was gathered, seen
  // or still to be handled, may have moved the cursor it was built on: the
  // placement goes into the room kept in front of the output.
  if (pendingStart_.known && (pendingStartMoved_ || continued || resized)) {
    char sequence[placementRoom];
    const int placement = positionSequence(sequence, pendingStart_.at.column, pendingStart_.at.row);
    from -= placement;
    count += placement;
    std::memcpy(from, sequence, static_cast<std::size_t>(placement));
  }
  pendingStartMoved_ = false;
  writeAll(from, count, ending_);
}

void PosixTerminal::writeAll(const char* bytes, int length, bool bounded) {
  while (length > 0) {
    if (bounded) {
      pollfd display{displayFd_, POLLOUT, 0};
      if (poll(&display, 1, givingBackWriteMilliseconds) <= 0) return;
    }
    const ssize_t written = write(displayFd_, bytes, static_cast<std::size_t>(length));
    if (written > 0) {  // a short write goes round again with the rest
      bytes += written;
      length -= static_cast<int>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (ending_) return;  // a second signal while giving back: stop trying
      if (terminatingSignal != 0 && open_) endAsSignal(terminatingSignal);
      continue;
    }
    if (written < 0 && errno == EAGAIN) {  // someone made the descriptor non-blocking
      pollfd display{displayFd_, POLLOUT, 0};
      if (poll(&display, 1, bounded ? givingBackWriteMilliseconds : -1) <= 0 && bounded) return;
      continue;
    }
    // EIO or EPIPE: the terminal is gone or refuses. The output is dropped;
    // the key wait notices the hang-up.
    return;
  }
}

}  // namespace quelmaris
