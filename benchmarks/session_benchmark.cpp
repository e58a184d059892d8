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
// That replay reads no keys, where the program reads every key typed. A
// second baseline does both: replay_with_keys (a C program, in
// benchmarks/tools/) runs on a third pseudo-terminal of the same size and
// modes, the same keys are typed into it all at once as into the program,
// and it makes each of the program's writes once it has itself read as many
// Enters as the program had when it made that write (the untimed run counts
// them). Its time runs, as the program's, from the moment the keys start to
// go in to the reader's last byte; it is started and has loaded the writes
// before that.
//
//   quelmaris_benchmarks --benchmark_filter=Session
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "extended/extended.h"
#include "devices/posix/posix_terminal.h"
#include "devices/posix/system_calls.h"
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

// Every write of the program as one piece, and for each how many Enters the
// program had read when it made it.
struct ProgramWrites {
  std::vector<std::string> pieces;
  std::vector<std::uint32_t> entersRead;
};

// The untimed run's counting: the keyboard's reads and the display's writes
// pass through these in place of the real calls.
int countedKeyboard = -1;
int countedDisplay = -1;
std::uint32_t entersSoFar = 0;
std::vector<std::uint32_t>* entersAtWrites = nullptr;

ssize_t readCountingEnters(int fd, void* bytes, std::size_t count) {
  const ssize_t got = realSystemCalls.readBytes(fd, bytes, count);
  if (fd == countedKeyboard && got > 0)
    entersSoFar += static_cast<std::uint32_t>(std::count(static_cast<const char*>(bytes),
                                                         static_cast<const char*>(bytes) + got, '\r'));
  return got;
}

ssize_t writeNotingEnters(int fd, const void* bytes, std::size_t count) {
  const ssize_t written = realSystemCalls.writeBytes(fd, bytes, count);
  if (fd == countedDisplay && written > 0) entersAtWrites->push_back(entersSoFar);
  return written;
}

// The same session with the display on a packet socket, keys still from a
// pseudo-terminal.
ProgramWrites programWrites(const std::string& keys) {
  ProgramWrites writes;
  std::vector<std::string>& pieces = writes.pieces;
  PseudoTerminal keyboard;
  int display[2];
  if (keyboard.master < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET, 0, display) != 0) return writes;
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
  countedKeyboard = keyboard.slave;
  countedDisplay = display[0];
  entersSoFar = 0;
  entersAtWrites = &writes.entersRead;
  SystemCalls counting = realSystemCalls;
  counting.readBytes = readCountingEnters;
  counting.writeBytes = writeNotingEnters;
  {
    SystemCallsOverride counted(counting);
    PosixTerminal terminal;
    if (terminal.openOn(keyboard.slave, display[0]).opened) {
      std::thread typist([&] { writeAll(keyboard.master, keys.data(), keys.size()); });
      Console console{terminal, line};
      runProgram(console);
      terminal.close();
      typist.join();
    }
  }
  shutdown(display[0], SHUT_RDWR);
  reader.join();
  close(display[0]);
  close(display[1]);
  // A packet socket keeps every write whole: one piece a write.
  if (writes.entersRead.size() != pieces.size()) writes.entersRead.clear();
  return writes;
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

// The program's writes as replay_with_keys loads them.
bool saveWrites(const ProgramWrites& writes, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = true;
  for (std::size_t i = 0; i < writes.pieces.size(); ++i) {
    const std::uint32_t header[2] = {writes.entersRead[i], static_cast<std::uint32_t>(writes.pieces[i].size())};
    ok = ok && std::fwrite(header, sizeof header, 1, file) == 1 &&
         std::fwrite(writes.pieces[i].data(), 1, writes.pieces[i].size(), file) == writes.pieces[i].size();
  }
  return std::fclose(file) == 0 && ok;
}

struct ReplayRun {
  double seconds = 0;
  std::string output;  // as the master side received it
  std::size_t keysRead = 0;
  bool ok = false;
};

// replay_with_keys on a pseudo-terminal in the program's modes, the keys
// typed all at once from the master side as for the program.
ReplayRun replayWithKeysThroughPty(const std::string& writesPath, const std::string& keys, const termios& modes) {
  ReplayRun run;
  PseudoTerminal pty;
  int driver[2];
  if (pty.master < 0 || socketpair(AF_UNIX, SOCK_STREAM, 0, driver) != 0) return run;
  tcsetattr(pty.slave, TCSANOW, &modes);
  // In this order, whichever numbers the descriptors have: the driver's end
  // on 3 comes last, and a dup2 onto itself keeps it open across exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pty.master);
  posix_spawn_file_actions_addclose(&actions, driver[0]);
  posix_spawn_file_actions_adddup2(&actions, pty.slave, 0);
  posix_spawn_file_actions_adddup2(&actions, pty.slave, 1);
  posix_spawn_file_actions_adddup2(&actions, driver[1], 3);
  std::string program = QUELMARIS_REPLAY_WITH_KEYS;
  std::string path = writesPath;
  char* argv[] = {program.data(), path.data(), nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(driver[1]);
  char ready = 0;
  if (spawned != 0 || read(driver[0], &ready, 1) != 1 || ready != 'r') {
    close(driver[0]);
    if (spawned == 0) waitpid(pid, nullptr, 0);
    return run;
  }
  MasterReader reader(pty.master);
  Clock::time_point start = Clock::now();
  std::atomic<bool> typed{false};
  std::thread typist([&] {
    writeAll(pty.master, keys.data(), keys.size());
    typed = true;
  });
  std::string report;
  bool ended = false;
  if (write(driver[0], "g", 1) == 1) {
    // Its count of bytes read, then its end; a minute at most.
    char buffer[32];
    pollfd done{driver[0], POLLIN, 0};
    while (!ended && poll(&done, 1, 60000) == 1) {
      const ssize_t n = read(driver[0], buffer, sizeof buffer);
      if (n > 0) report.append(buffer, static_cast<std::size_t>(n));
      ended = n <= 0;
    }
  }
  close(driver[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // Keys it left unread would hold the typist for ever.
  fcntl(pty.slave, F_SETFL, O_NONBLOCK);
  char unread[4096];
  while (!typed) {
    if (read(pty.slave, unread, sizeof unread) <= 0) poll(nullptr, 0, 1);
  }
  typist.join();
  reader.finish();
  run.seconds = std::chrono::duration<double>(reader.lastByte - start).count();
  for (const std::string& piece : reader.pieces) run.output += piece;
  run.keysRead = std::strtoull(report.c_str(), nullptr, 10);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void SessionThroughPseudoTerminal(benchmark::State& state) {
  setFloatingPointEnvironment();
  const std::string keys = sessionKeys();
  const ProgramWrites recorded = programWrites(keys);
  const std::vector<std::string>& writes = recorded.pieces;
  std::string written;
  for (const std::string& piece : writes) written += piece;
  char writesPath[] = "/tmp/quelmaris-session-writes-XXXXXX";
  const int writesFile = mkstemp(writesPath);
  if (writesFile >= 0) close(writesFile);
  const bool saved = writesFile >= 0 && !recorded.entersRead.empty() && saveWrites(recorded, writesPath);
  for (auto _ : state) {
    ProgramRun program = runProgramThroughPty(keys);
    if (!program.ok || writes.empty()) {
      state.SkipWithError("the program did not run to its exit answer");
      break;
    }
    double terminalOnly = writeBytesThroughPty(writes, program.modes);
    ReplayRun withKeys = saved ? replayWithKeysThroughPty(writesPath, keys, program.modes) : ReplayRun{};
    state.SetIterationTime(program.seconds);
    state.counters["program_s"] = program.seconds;
    state.counters["terminal_only_s"] = terminalOnly;
    state.counters["ratio"] = terminalOnly > 0 ? program.seconds / terminalOnly : 0;
    state.counters["writes"] = static_cast<double>(writes.size());
    state.counters["output_bytes"] = static_cast<double>(written.size());
    // The terminal passes the bytes on unchanged in raw mode: both runs
    // deliver the same stream to the master side.
    state.counters["same_output"] = program.output == written ? 1 : 0;
    state.counters["with_keys_ok"] = withKeys.ok ? 1 : 0;
    state.counters["with_keys_s"] = withKeys.seconds;
    state.counters["with_keys_ratio"] = withKeys.seconds > 0 ? program.seconds / withKeys.seconds : 0;
    state.counters["with_keys_same_output"] = withKeys.output == written ? 1 : 0;
    // Both read the keys and the one cursor-position report.
    state.counters["with_keys_read_all"] = withKeys.keysRead == keys.size() + 6 ? 1 : 0;
  }
  if (writesFile >= 0) unlink(writesPath);
}

BENCHMARK(SessionThroughPseudoTerminal)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quelmaris
