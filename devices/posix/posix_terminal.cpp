// The POSIX terminal device: its lifecycle and the signals.
//
// What is changed, and where it is given back:
// - The keyboard's termios modes: raw while the program is the terminal's
//   foreground job; the modes found at start are set back.
// - Autowrap, colours, cursor visibility: see devices/vt/vt_encoder.h; the
//   give-back sequence undoes them.
// - Signal dispositions and the alternate signal stack: saved at start and
//   set back at close.
//
// Signals:
// - Every catchable signal whose default action ends the process (SIGHUP,
//   SIGTERM, SIGQUIT, SIGUSR1, SIGSEGV, the real-time signals and the rest
//   of the list below) runs giveBackAndEnd on an alternate stack obtained at
//   start, with every other signal blocked: it writes the give-back
//   sequence, sets the saved modes back, resets the signal to its default
//   action, and raises it again, so the exit status still names it. Only
//   async-signal-safe calls are made there, so a fault of the program's own
//   (a stack overflow included) restores the terminal too. A signal ignored
//   when the program starts stays ignored.
// - SIGINT is ignored (Ctrl+C is a key; a SIGINT sent by kill does nothing),
//   SIGPIPE too, so that a vanished terminal shows as a failed write.
// - SIGTSTP, SIGCONT and SIGWINCH are noted and wake the key wait; the
//   device acts on them in its next operation. A stop gives the terminal
//   back first. A continue takes raw mode again only when the program is the
//   foreground job, and draws the screen again from the shadow grid. A
//   resize is applied when the program next reads a key (see takeResize).
// - SIGTTOU is blocked while the terminal is given back, so that a program
//   ended from the background is not stopped inside its restore.
#include "devices/posix/posix_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <iterator>

#include "devices/posix/system_calls.h"

namespace quelmaris {
namespace {

// Set by noteSignal; read and cleared by the device.
volatile sig_atomic_t stopRequested = 0;  // SIGTSTP
volatile sig_atomic_t continued = 0;      // SIGCONT
volatile sig_atomic_t resized = 0;        // SIGWINCH
// The handlers write a byte here to wake the key wait; non-blocking at both
// ends.
int wakePipe[2] = {-1, -1};

// What giveBackAndEnd needs, set while the device is open. rawTaken is set
// before raw mode is taken and cleared once the modes are set back.
struct HeldTerminal {
  int keyboardFd = -1;
  int displayFd = -1;
  termios original{};
  VtMode mode = VtMode::escapes;
  volatile sig_atomic_t rawTaken = 0;
};
HeldTerminal held;

// A write made while giving the terminal back waits at most this long for
// the terminal to take it, so that a terminal that stopped reading cannot
// hold the program after a signal.
constexpr int givingBackWriteMilliseconds = 200;

// The signals whose default action ends the process, besides the real-time
// signals. SIGINT and SIGPIPE are ignored instead; SIGKILL and SIGSTOP
// cannot be caught.
constexpr int endingSignals[] = {
    SIGHUP,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM,
    SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int notedSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int ignoredSignals[] = {SIGINT, SIGPIPE};

struct SavedAction {
  bool replaced = false;
  struct sigaction action {};
};
SavedAction savedActions[NSIG];

// The alternate stack the ending handler runs on, so that it runs even after
// the program's own stack has overflowed.
alignas(16) char alternateStack[64 * 1024];
stack_t savedAlternateStack{};

// Sets the saved modes back and writes the give-back sequence; SIGTTOU is
// blocked meanwhile. Async-signal-safe.
void giveBackHeld() {
  if (!held.rawTaken) return;
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  systemCalls.maskSignals(SIG_BLOCK, &ttou, &before);
  const std::string_view bytes = giveBackBytes(held.mode);
  writeToTerminal(held.displayFd, bytes.data(), static_cast<int>(bytes.size()), givingBackWriteMilliseconds);
  systemCalls.setModes(held.keyboardFd, TCSANOW, &held.original);
  held.rawTaken = 0;
  systemCalls.maskSignals(SIG_SETMASK, &before, nullptr);
}

// Ends the process by the signal, by its default action. Async-signal-safe.
[[noreturn]] void endBy(int signalNumber) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  systemCalls.setAction(signalNumber, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  systemCalls.raiseSignal(signalNumber);  // pending while blocked (as inside the handler)
  systemCalls.maskSignals(SIG_UNBLOCK, &only, nullptr);
  _exit(128 + signalNumber);  // not reached: the default action ends the process
}

void giveBackAndEnd(int signalNumber) {
  giveBackHeld();
  endBy(signalNumber);
}

void noteSignal(int signalNumber) {
  const int savedErrno = errno;
  switch (signalNumber) {
    case SIGTSTP: stopRequested = 1; break;
    case SIGCONT: continued = 1; break;
    default: resized = 1; break;
  }
  terminalSignalNoted = 1;
  const char byte = 0;
  // Through the table, as every call here: reading it is async-signal-safe
  // (see devices/posix/system_calls.h).
  if (systemCalls.writeBytes(wakePipe[1], &byte, 1) < 0) {
    // The pipe is full: the device is already awake.
  }
  errno = savedErrno;
}

// Installs the handler unless the signal is ignored already (a program
// started with SIGHUP ignored keeps it ignored), keeping what was there.
void install(int signalNumber, void (*handler)(int), bool keepIgnored) {
  SavedAction& saved = savedActions[signalNumber];
  struct sigaction action {};
  action.sa_handler = handler;
  // No SA_RESTART: a blocked write or poll returns EINTR.
  action.sa_flags = SA_ONSTACK;
  if (handler == giveBackAndEnd) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  struct sigaction previous {};
  if (systemCalls.setAction(signalNumber, nullptr, &previous) != 0) return;
  if (keepIgnored && previous.sa_handler == SIG_IGN) return;
  if (systemCalls.setAction(signalNumber, &action, &saved.action) == 0) saved.replaced = true;
}

// Puts the alternate stack in place, keeping the one found. Without it a
// stack overflow could not give the terminal back: the device is not opened.
bool takeAlternateStack() {
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = sizeof alternateStack;
  stack.ss_flags = 0;
  return systemCalls.setAlternateStack(&stack, &savedAlternateStack) == 0;
}

void installHandlers() {
  for (int signalNumber : endingSignals) install(signalNumber, giveBackAndEnd, true);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    install(signalNumber, giveBackAndEnd, true);
  }
  for (int signalNumber : notedSignals) install(signalNumber, noteSignal, false);
  for (int signalNumber : ignoredSignals) install(signalNumber, SIG_IGN, false);
}

void restoreHandlers() {
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    SavedAction& saved = savedActions[signalNumber];
    if (!saved.replaced) continue;
    systemCalls.setAction(signalNumber, &saved.action, nullptr);
    saved.replaced = false;
  }
  // The stack stays valid: it is static storage. The one found at start is
  // put back.
  if (savedAlternateStack.ss_sp != nullptr || (savedAlternateStack.ss_flags & SS_DISABLE) != 0) {
    systemCalls.setAlternateStack(&savedAlternateStack, nullptr);
  }
}

// TERM unset, empty or "dumb": a terminal without cursor control.
VtMode modeForTerminal() {
  const char* name = getenv("TERM");
  if (name == nullptr || name[0] == '\0' || strcmp(name, "dumb") == 0) return VtMode::plain;
  return VtMode::escapes;
}

void closeWakePipe() {
  systemCalls.closeFile(wakePipe[0]);
  systemCalls.closeFile(wakePipe[1]);
  wakePipe[0] = wakePipe[1] = -1;
}

constexpr DeviceOpening noTerminal{false, "no terminal to run in (/dev/tty cannot be opened)"};

}  // namespace

PosixTerminal::~PosixTerminal() { close(); }

DeviceOpening PosixTerminal::open() {
  const int keyboard = systemCalls.openFile("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (keyboard < 0) return noTerminal;
  // Output never goes into a file or a pipe.
  int display = -1;
  bool ownDisplay = false;
  if (systemCalls.isTerminal(STDOUT_FILENO)) {
    display = STDOUT_FILENO;
  } else if (systemCalls.isTerminal(STDERR_FILENO)) {
    display = STDERR_FILENO;
  } else {
    display = systemCalls.openFile("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ownDisplay = true;
    if (display < 0) {
      systemCalls.closeFile(keyboard);
      return noTerminal;
    }
  }
  return start(keyboard, display, true, ownDisplay);
}

DeviceOpening PosixTerminal::openOn(int keyboardFd, int displayFd) {
  return start(keyboardFd, displayFd, false, false);
}

DeviceOpening PosixTerminal::start(int keyboardFd, int displayFd, bool ownKeyboard, bool ownDisplay) {
  auto closeOwned = [&] {
    if (ownKeyboard) systemCalls.closeFile(keyboardFd);
    if (ownDisplay) systemCalls.closeFile(displayFd);
  };
  if (open_) {
    closeOwned();
    return {true};
  }
  if (systemCalls.getModes(keyboardFd, &original_) != 0) {
    closeOwned();
    return noTerminal;
  }
  if (systemCalls.makePipe(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    closeOwned();
    return {false, "the terminal's wake-up pipe cannot be made (pipe2 failed)"};
  }
  if (!takeAlternateStack()) {
    closeWakePipe();
    closeOwned();
    return {false, "the signal handlers' own stack cannot be set up (sigaltstack failed)"};
  }
  keyboardFd_ = keyboardFd;
  displayFd_ = displayFd;
  ownKeyboard_ = ownKeyboard;
  ownDisplay_ = ownDisplay;
  ending_ = false;
  resetTypedInput(input_);
  stopRequested = 0;
  continued = 0;
  resized = 0;
  startEncoder(encoder_, modeForTerminal(), readScreenSize(), {sendBytes, this});

  held.keyboardFd = keyboardFd;
  held.displayFd = displayFd;
  held.original = original_;
  held.mode = encoder_.mode;
  held.rawTaken = 0;
  // The handlers go in before the modes change, so that no signal can end
  // the program between the two with the terminal left raw.
  installHandlers();
  open_ = true;
  // A program started in the background leaves the terminal alone until it
  // is brought to the foreground (the key wait checks).
  if (inForeground()) {
    takeRawMode();
    // Where the cursor stands is not known until the terminal says; without
    // an answer the output starts in the first column of the bottom row.
    if (encoder_.mode == VtMode::escapes) askCursorPosition();
  }
  return {true};
}

void PosixTerminal::close() {
  if (!open_) return;
  flushOutput();
  giveBack();
  restoreHandlers();
  closeWakePipe();
  if (ownKeyboard_) systemCalls.closeFile(keyboardFd_);
  if (ownDisplay_) systemCalls.closeFile(displayFd_);
  keyboardFd_ = displayFd_ = -1;
  held.keyboardFd = held.displayFd = -1;
  open_ = false;
}

// ---------------------------------------------------------------------------
// Modes

bool PosixTerminal::inForeground() const {
  pid_t foreground = 0;
  if (systemCalls.control(keyboardFd_, TIOCGPGRP, &foreground) != 0) return true;  // no job control
  return foreground == systemCalls.processGroup();
}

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
  // Marked first: a signal from here on gives the modes back.
  held.rawTaken = 1;
  // TCSANOW, never TCSAFLUSH: keys typed before the question stay queued.
  systemCalls.setModes(keyboardFd_, TCSANOW, &raw);
  encodeTakeOver(encoder_);
}

void PosixTerminal::giveBack() {
  if (!held.rawTaken) return;
  encodeGiveBack(encoder_);
  const bool wasEnding = ending_;
  ending_ = true;  // the terminal gets a short time to take the bytes
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  systemCalls.maskSignals(SIG_BLOCK, &ttou, &before);
  flushOutput();
  systemCalls.setModes(keyboardFd_, TCSANOW, &original_);
  held.rawTaken = 0;
  systemCalls.maskSignals(SIG_SETMASK, &before, nullptr);
  ending_ = wasEnding;
}

GridSize PosixTerminal::readScreenSize() const {
  winsize size{};
  if (systemCalls.control(displayFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    return {size.ws_col, size.ws_row};
  }
  return {80, 24};
}

// ---------------------------------------------------------------------------
// Signals noted by the handlers

int PosixTerminal::wakePipeFd() { return wakePipe[0]; }

void PosixTerminal::drainWakePipe() {
  char bytes[64];
  while (systemCalls.readBytes(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

// A resize is applied when the program next reads a key: the window's size
// is read again and the VT device fits the grid into it.
bool PosixTerminal::takeResize(GridSize& screen) {
  if (!resized) return false;
  resized = 0;
  screen = readScreenSize();
  return true;
}

bool PosixTerminal::rawModeTaken() { return held.rawTaken != 0; }

void PosixTerminal::endAsSignal(int signalNumber) {
  ending_ = true;
  encoder_.outputLength = 0;  // half an update is dropped
  giveBack();
  endBy(signalNumber);
}

void PosixTerminal::stopUntilContinued() {
  giveBack();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction noting {};
  systemCalls.setAction(SIGTSTP, &byDefault, &noting);
  systemCalls.raiseSignal(SIGTSTP);  // the process stops here until SIGCONT
  systemCalls.setAction(SIGTSTP, &noting, nullptr);
  continued = 0;
  resumeAfterContinue();
}

void PosixTerminal::resumeAfterContinue() {
  // Continued in the background (bg), the terminal belongs to another job:
  // raw mode waits until the program is the foreground job again.
  if (!inForeground()) return;
  takeRawMode();
  // The shell has drawn meanwhile: the screen comes back from the shadow.
  encodeRedraw(encoder_);
}

void PosixTerminal::handleNotedSignals() {
  if (!open_) return;
  if (stopRequested) {
    stopRequested = 0;
    stopUntilContinued();
  }
  if (continued) {  // SIGCONT after SIGSTOP, or sent on its own
    continued = 0;
    resumeAfterContinue();
  }
}

}  // namespace quelmaris
