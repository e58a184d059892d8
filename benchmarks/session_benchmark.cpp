// What the program costs beyond the terminal it talks to.
//
// One long scripted session (an opening screen, one site, one object, one
// date, then 10,000 observation times with one spectral band each) runs
// through the program's own terminal device on a pseudo-terminal, with a
// reader on the master side taking everything it writes. Then the same
// output bytes, in the same pieces the program wrote them, are written to a
// fresh pseudo-terminal of the same size and modes with the same reader and
// no computation at all. Both runs are timed from their start to the
// reader's last byte, in the same process, one after the other; the counters
// report both times and their ratio. The pieces come from an untimed run
// before them whose display is a packet socket, which keeps every write of
// the program apart.
//
//   quelmaris_benchmarks --benchmark_filter=Session
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "extended/extended.h"
#include "devices/posix/posix_terminal.h"
#include "dialogue/program.h"

namespace quelmaris {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int observationTimes = 10000;

// The keys of the whole session. Times step through the day and the bands
// through a few coefficients, so that the reports differ.
std::string sessionKeys() {
  std::string keys = "y\r31,57,48\r-111,36,0\r1\r8\r18,36,56\r38,47,1\r7,15,2000\r";
  const char* bands[] = {".25", "0.12", ".4", "0.08"};
  for (int i = 0; i < observationTimes; ++i) {
    char time[40];
    std::snprintf(time, sizeof time, "%d,%d,%d.5\r", i % 24, (i * 7) % 60, (i * 13) % 60);
    keys += time;
    keys += "y\r";
    keys += bands[i % 4];
    keys += "\rn\r";
    keys += i + 1 < observationTimes ? "y\r" : "x\r";
  }
  return keys;
}

struct PseudoTerminal {
  int master = -1;
  int slave = -1;

  PseudoTerminal() {
    // The device speaks VT to it, whatever the bench was started in.
    setenv("TERM", "xterm", 1);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) master = slave = -1;
  }
  ~PseudoTerminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

// Takes everything from the master side until told to stop and the terminal
// has been quiet; answers the one cursor-position request a terminal answers.
struct MasterReader {
  int master;
  std::atomic<bool> stop{false};
  std::vector<std::string> pieces;
  Clock::time_point lastByte{};
  std::thread thread;

  explicit MasterReader(int fd) : master(fd) {
    thread = std::thread([this] { run(); });
  }
  void finish() {
    stop = true;
    thread.join();
  }

 private:
  void run() {
    char buffer[65536];
    std::string recent;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      int ready = poll(&p, 1, 50);
      if (ready <= 0) {
        if (stop) return;
        continue;
      }
      ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return;
      lastByte = Clock::now();
      pieces.emplace_back(buffer, static_cast<std::size_t>(n));
      recent = recent.substr(recent.size() > 8 ? recent.size() - 8 : 0) + pieces.back();
      if (recent.find("\x1b[6n") != std::string::npos) {
        recent.clear();
        if (write(master, "\x1b[1;1R", 6) != 6) return;
      }
    }
  }
};

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// The program on a pseudo-terminal, keys from the master side; the display
// is the same pseudo-terminal unless displayFd names another descriptor.
struct ProgramRun {
  double seconds = 0;
  std::string output;  // as the master side received it
  termios modes{};
  bool ok = false;
};

ProgramRun runProgramThroughPty(const std::string& keys) {
  ProgramRun run;
  PseudoTerminal pty;
  if (pty.master < 0) return run;
  MasterReader reader(pty.master);
  static AnswerLine line;
  PosixTerminal terminal;
  if (!terminal.openOn(pty.slave, pty.slave).opened) {
    reader.finish();
    return run;
  }
  tcgetattr(pty.slave, &run.modes);  // raw key mode, as the program runs in
  Clock::time_point start = Clock::now();
  std::thread typist([&] { writeAll(pty.master, keys.data(), keys.size()); });
  Console console{terminal, line};
  int status = runProgram(console);
  terminal.close();
  typist.join();
  reader.finish();
  run.seconds = std::chrono::duration<double>(reader.lastByte - start).count();
  for (const std::string& piece : reader.pieces) run.output += piece;
  run.ok = status == 0;
  return run;
}

// Every write of the program as one piece: the same session with the display
// on a packet socket, keys still from a pseudo-terminal.
std::vector<std::string> programWrites(const std::string& keys) {
  std::vector<std::string> pieces;
  PseudoTerminal keyboard;
  int display[2];
  if (keyboard.master < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET, 0, display) != 0) return pieces;
  std::thread reader([&] {
    static char packet[1 << 17];
    for (;;) {
      ssize_t n = recv(display[1], packet, sizeof packet, 0);
      if (n <= 0) return;
      pieces.emplace_back(packet, static_cast<std::size_t>(n));
      if (pieces.back().find("\x1b[6n") != std::string::npos) {
        writeAll(keyboard.master, "\x1b[1;1R", 6);
      }
    }
  });
  static AnswerLine line;
  PosixTerminal terminal;
  if (terminal.openOn(keyboard.slave, display[0]).opened) {
    std::thread typist([&] { writeAll(keyboard.master, keys.data(), keys.size()); });
    Console console{terminal, line};
    runProgram(console);
    terminal.close();
    typist.join();
  }
  shutdown(display[0], SHUT_RDWR);
  reader.join();
  close(display[0]);
  close(display[1]);
  return pieces;
}

// The same bytes in the same pieces, with nothing computed between them.
double writeBytesThroughPty(const std::vector<std::string>& pieces, const termios& modes) {
  PseudoTerminal pty;
  if (pty.master < 0) return 0;
  tcsetattr(pty.slave, TCSANOW, &modes);
  MasterReader reader(pty.master);
  Clock::time_point start = Clock::now();
  for (const std::string& piece : pieces) writeAll(pty.slave, piece.data(), piece.size());
  reader.finish();
  return std::chrono::duration<double>(reader.lastByte - start).count();
}

void SessionThroughPseudoTerminal(benchmark::State& state) {
  setFloatingPointEnvironment();
  const std::string keys = sessionKeys();
  const std::vector<std::string> writes = programWrites(keys);
  std::string written;
  for (const std::string& piece : writes) written += piece;
  for (auto _ : state) {
    ProgramRun program = runProgramThroughPty(keys);
    if (!program.ok || writes.empty()) {
      state.SkipWithError("the program did not run to its exit answer");
      return;
    }
    double terminalOnly = writeBytesThroughPty(writes, program.modes);
    state.SetIterationTime(program.seconds);
    state.counters["program_s"] = program.seconds;
    state.counters["terminal_only_s"] = terminalOnly;
    state.counters["ratio"] = terminalOnly > 0 ? program.seconds / terminalOnly : 0;
    state.counters["writes"] = static_cast<double>(writes.size());
    state.counters["output_bytes"] = static_cast<double>(written.size());
    // The terminal passes the bytes on unchanged in raw mode: both runs
    // deliver the same stream to the master side.
    state.counters["same_output"] = program.output == written ? 1 : 0;
  }
}

BENCHMARK(SessionThroughPseudoTerminal)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelmaris
