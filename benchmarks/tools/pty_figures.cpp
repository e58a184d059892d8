// Figures of a terminal program on a pseudo-terminal, each measured beside a
// baseline that is started, driven and read in exactly the same way, in the
// same run, one after the other.
//
//   pty_figures record  PROGRAM SOURCE.c
//       runs PROGRAM to its continue question and writes SOURCE.c, a C
//       program that only writes the same bytes in one go
//   pty_figures startup PROGRAM REPLAY REPETITIONS
//       time from fork until the continue question's last byte has arrived,
//       PROGRAM against REPLAY (the program written by record)
//   pty_figures echo    PROGRAM ECHO KEYS
//       system calls and bytes written per typed key, under strace -f -c,
//       PROGRAM at its continue question against ECHO (a raw-mode echo loop)
//   pty_figures paste   PROGRAM SINK BYTES REPETITIONS
//       BYTES pasted into the answer and Enter, until the process has ended,
//       PROGRAM against SINK (a raw-mode reader that only reads)
//   pty_figures idle    PROGRAM SECONDS
//       processor time and wake-ups while PROGRAM waits at its continue
//       question, against sleep(1) over the same seconds
//   pty_figures memory  PROGRAM CXX-BASELINE REPETITIONS
//       peak resident memory (VmHWM) at the continue question, against a
//       C++ program that waits on a read
//   pty_figures night   PLANNER CALCULATOR REPETITIONS ARGUMENT...
//       time from fork until PLANNER, run with the ARGUMENTs, has ended
//       and its last byte has been read, against CALCULATOR's start-up to
//       its continue question measured as startup measures it
//
// Every program runs as the session leader of a fresh 80x24 pseudo-terminal,
// its controlling terminal on standard input, output and error. The driver
// reads the master side as soon as anything is there, answers every cursor-
// position request (ESC [ 6 n) with ESC [ 1 ; 1 R as a terminal would, and
// types keys into it. Baselines print a marker ("ready") when they wait.
//
// Details are printed as indented lines; each figure ends with one line
//   ROW <tab> figure <tab> program <tab> baseline <tab> ratio
// for the table scripts/bench prints at the end.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view continuePrompt = "Do you want to continue (Enter Y or N)? ";
constexpr std::string_view baselineMarker = "ready";
constexpr std::string_view cursorRequest = "\x1b[6n";
constexpr std::string_view cursorAnswer = "\x1b[1;1R";
constexpr int rows = 24;
constexpr int columns = 80;

double secondsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double>(end - start).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

std::string ratioText(double program, double baseline) {
  if (baseline <= 0) return program <= 0 ? "both zero" : "n/a (baseline zero)";
  return format("%.2f", program / baseline);
}

void row(const std::string& figure, const std::string& program, const std::string& baseline,
         const std::string& ratio) {
  std::printf("ROW\t%s\t%s\t%s\t%s\n", figure.c_str(), program.c_str(), baseline.c_str(), ratio.c_str());
  std::fflush(stdout);
}

// One program on its own pseudo-terminal. The driver keeps the slave side
// open too, so the terminal's modes can be read while the program runs and
// reading the master never fails when the program ends; the end is seen on
// a pidfd instead.
struct Run {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;
  int pidfd = -1;
  std::string output;        // every byte the program wrote
  std::size_t scanned = 0;   // where the search for cursor requests goes on
  bool exited = false;
  int status = 0;
  Clock::time_point exitTime{};

  Run() = default;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;
  ~Run() { finish(); }

  bool launch(const std::vector<std::string>& command, const termios* modes = nullptr);
  void readAvailable();
  bool pump(int timeoutMilliseconds);
  template <class Condition>
  bool waitUntil(Condition condition, int timeoutMilliseconds);
  bool waitQuiet(int quietMilliseconds, int timeoutMilliseconds);
  bool writeAll(std::string_view bytes);
  void reap();
  void finish(int signalNumber = 0);
};

bool Run::launch(const std::vector<std::string>& command, const termios* modes) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  if (openpty(&master, &slave, nullptr, modes, &size) != 0) return false;
  // Neither side leaks into another run's process.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    // A new session whose controlling terminal is the slave side, which
    // becomes standard input, output and error.
    if (login_tty(slave) != 0) _exit(126);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  return pidfd >= 0;
}

void Run::readAvailable() {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  // Answer each cursor-position request once, as a terminal does.
  for (;;) {
    const std::size_t found = output.find(cursorRequest, scanned);
    if (found == std::string::npos) break;
    scanned = found + cursorRequest.size();
    writeAll(cursorAnswer);
  }
  const std::size_t keep = cursorRequest.size() - 1;
  scanned = std::max(scanned, output.size() > keep ? output.size() - keep : 0);
}

// Waits at most the given time for output or the program's end; true if
// either came.
bool Run::pump(int timeoutMilliseconds) {
  pollfd watched[2] = {{master, POLLIN, 0}, {exited ? -1 : pidfd, POLLIN, 0}};
  const int ready = poll(watched, 2, timeoutMilliseconds);
  if (ready <= 0) return false;
  const std::size_t before = output.size();
  if (watched[0].revents != 0) readAvailable();
  if (watched[1].revents != 0) reap();
  return output.size() != before || watched[1].revents != 0;
}

template <class Condition>
bool Run::waitUntil(Condition condition, int timeoutMilliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (!condition()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pump(static_cast<int>(left));
  }
  return true;
}

// Output has stopped for the quiet time.
bool Run::waitQuiet(int quietMilliseconds, int timeoutMilliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  while (Clock::now() < deadline) {
    if (!pump(quietMilliseconds)) return true;
  }
  return false;
}

// Keys into the terminal; output is read meanwhile so neither side blocks.
bool Run::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd watched{master, POLLOUT, 0};
    if (poll(&watched, 1, 5000) <= 0) return false;
  }
  return true;
}

void Run::reap() {
  if (exited || pid <= 0) return;
  if (waitpid(pid, &status, WNOHANG) == pid) {
    exited = true;
    exitTime = Clock::now();
    readAvailable();
  }
}

// Ends the program if it has not ended (Enter first, which ends every
// program measured here; then the signal, then SIGKILL) and closes
// everything.
void Run::finish(int signalNumber) {
  if (pid > 0 && !exited) {
    if (signalNumber != 0) kill(pid, signalNumber);
    else writeAll("\r");
    if (!waitUntil([this] { return exited; }, 3000)) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      exited = true;
    }
  }
  for (int* fd : {&master, &slave, &pidfd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  pid = -1;
}

bool contains(const std::string& text, std::string_view part, std::size_t from = 0) {
  return text.find(part, from) != std::string::npos;
}

// Starts the program and waits until its continue question has been written
// and the terminal has been quiet a while.
bool startAtQuestion(Run& run, const std::vector<std::string>& command, std::string_view marker,
                     int quietMilliseconds = 100) {
  if (!run.launch(command)) return false;
  if (!run.waitUntil([&] { return run.exited || contains(run.output, marker); }, 10000)) return false;
  return !run.exited && run.waitQuiet(quietMilliseconds, 10000);
}

// The bytes of the opening screen up to the continue question, and the
// terminal modes the program set.
struct Recording {
  std::string bytes;
  termios modes{};
  bool ok = false;
};

Recording recordOpening(const std::string& program) {
  Recording recording;
  Run run;
  if (!startAtQuestion(run, {program}, continuePrompt, 300)) return recording;
  recording.bytes = run.output;
  recording.ok = tcgetattr(run.slave, &recording.modes) == 0;
  return recording;
}

// ---------------------------------------------------------------------------

int record(const std::string& program, const std::string& sourcePath) {
  const Recording first = recordOpening(program);
  const Recording second = recordOpening(program);
  if (!first.ok || !second.ok) {
    std::fprintf(stderr, "pty_figures: %s did not reach its continue question\n", program.c_str());
    return 1;
  }
  std::printf("  recorded %zu bytes of opening screen; a second run wrote %s\n", first.bytes.size(),
              first.bytes == second.bytes ? "the same bytes" : "DIFFERENT bytes");
  std::ofstream source(sourcePath);
  source << "/* Written by pty_figures record: the bytes quelmaris writes up to its\n"
            "   continue question, written to the terminal in one go and nothing else. */\n"
            "#include <unistd.h>\n\nstatic const unsigned char screen[] = {";
  for (std::size_t i = 0; i < first.bytes.size(); ++i) {
    source << (i % 16 ? " " : "\n  ") << static_cast<unsigned>(static_cast<unsigned char>(first.bytes[i]))
           << ',';
  }
  source << "\n};\n\nint main(void) {\n"
            "  const unsigned char* next = screen;\n"
            "  size_t left = sizeof screen;\n"
            "  while (left > 0) {\n"
            "    ssize_t written = write(1, next, left);\n"
            "    if (written <= 0) return 1;\n"
            "    next += written;\n"
            "    left -= (size_t)written;\n"
            "  }\n"
            "  return 0;\n}\n";
  return source.good() ? 0 : 1;
}

// Time from just before fork until the last byte of the opening screen has
// been read from the master side.
struct StartupRun {
  double seconds = 0;
  bool sameBytes = false;
};

StartupRun timeStartup(const std::string& command, const Recording& expected, const termios* modes) {
  StartupRun result;
  Run run;
  const Clock::time_point start = Clock::now();
  if (!run.launch({command}, modes)) return result;
  const std::size_t length = expected.bytes.size();
  if (!run.waitUntil([&] { return run.output.size() >= length || run.exited; }, 10000)) return result;
  if (run.output.size() < length) run.waitUntil([&] { return run.output.size() >= length; }, 1000);
  const Clock::time_point end = Clock::now();
  result.seconds = secondsSince(start, end);
  result.sameBytes = run.output.compare(0, std::string::npos, expected.bytes) == 0;
  return result;
}

int startup(const std::string& program, const std::string& replay, int repetitions) {
  const Recording expected = recordOpening(program);
  if (!expected.ok) {
    std::fprintf(stderr, "pty_figures: %s did not reach its continue question\n", program.c_str());
    return 1;
  }
  std::vector<double> programTimes, replayTimes;
  int programMismatches = 0, replayMismatches = 0;
  constexpr int warmUp = 10;
  for (int i = 0; i < warmUp + repetitions; ++i) {
    // Alternate which goes first, so neither always follows the other.
    StartupRun programRun, replayRun;
    if (i % 2) {
      programRun = timeStartup(program, expected, nullptr);
      replayRun = timeStartup(replay, expected, &expected.modes);
    } else {
      replayRun = timeStartup(replay, expected, &expected.modes);
      programRun = timeStartup(program, expected, nullptr);
    }
    if (i < warmUp) continue;
    programTimes.push_back(programRun.seconds);
    replayTimes.push_back(replayRun.seconds);
    programMismatches += !programRun.sameBytes;
    replayMismatches += !replayRun.sameBytes;
  }
  const double programMedian = median(programTimes) * 1000;
  const double replayMedian = median(replayTimes) * 1000;
  std::printf("  %d runs each after %d untimed; opening screen %zu bytes, 80x24\n", repetitions, warmUp,
              expected.bytes.size());
  std::printf("  quelmaris: median %.3f ms, min %.3f ms, max %.3f ms; runs whose bytes differed: %d\n",
              programMedian, *std::min_element(programTimes.begin(), programTimes.end()) * 1000,
              *std::max_element(programTimes.begin(), programTimes.end()) * 1000, programMismatches);
  std::printf("  C replay:  median %.3f ms, min %.3f ms, max %.3f ms; runs whose bytes differed: %d\n",
              replayMedian, *std::min_element(replayTimes.begin(), replayTimes.end()) * 1000,
              *std::max_element(replayTimes.begin(), replayTimes.end()) * 1000, replayMismatches);
  row("start-up to the continue question (median of " + std::to_string(repetitions) + ")",
      format("%.3f ms", programMedian), format("%.3f ms C replay of the same bytes", replayMedian),
      ratioText(programMedian, replayMedian));
  return programMismatches || replayMismatches ? 1 : 0;
}

// ---------------------------------------------------------------------------

struct SystemCalls {
  std::map<std::string, long> calls;
  long total = 0;
  std::size_t typedBytes = 0;  // written by the program while the keys were typed
  bool ok = false;
};

// Parses the table strace -c writes: "% time seconds usecs/call calls
// [errors] syscall", then a "total" line.
void readStraceTable(const std::string& path, SystemCalls& counts) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() < 5 || !std::isdigit(static_cast<unsigned char>(words[3][0]))) continue;
    if (words[0].find('.') == std::string::npos) continue;
    const long calls = std::atol(words[3].c_str());
    if (words.back() == "total") counts.total = calls;
    else counts.calls[words.back()] = calls;
  }
  counts.ok = counts.total > 0;
}

// The program under strace -f -c, waiting at its question; `keys` x's typed
// one at a time, each after the echo of the one before, then Enter.
SystemCalls countSystemCalls(const std::string& program, std::string_view marker, int keys) {
  SystemCalls counts;
  char path[] = "/tmp/pty_figures_strace_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return counts;
  close(fd);
  {
    Run run;
    if (!startAtQuestion(run, {"strace", "-f", "-c", "-o", path, "--", program}, marker, 200)) {
      unlink(path);
      return counts;
    }
    const std::size_t mark = run.output.size();
    int echoed = 0;
    for (int i = 0; i < keys; ++i) {
      run.writeAll("x");
      const bool seen = run.waitUntil(
          [&] {
            echoed = static_cast<int>(std::count(run.output.begin() + static_cast<long>(mark), run.output.end(), 'x'));
            return echoed > i;
          },
          5000);
      if (!seen) {
        unlink(path);
        return counts;
      }
    }
    run.waitQuiet(100, 5000);
    counts.typedBytes = run.output.size() - mark;
    run.writeAll("\r");
    run.waitUntil([&] { return run.exited; }, 10000);
  }
  readStraceTable(path, counts);
  unlink(path);
  return counts;
}

struct PerKey {
  double calls = 0;
  double bytes = 0;
  std::string breakdown;
  bool ok = false;
};

PerKey perKey(const std::string& program, std::string_view marker, int keys) {
  PerKey result;
  const SystemCalls none = countSystemCalls(program, marker, 0);
  const SystemCalls typed = countSystemCalls(program, marker, keys);
  if (!none.ok || !typed.ok) return result;
  result.ok = true;
  result.calls = static_cast<double>(typed.total - none.total) / keys;
  result.bytes = static_cast<double>(typed.typedBytes) / keys;
  std::map<std::string, long> names = typed.calls;
  for (const auto& [name, calls] : none.calls) names.emplace(name, 0);
  for (const auto& [name, calls] : names) {
    const auto before = none.calls.find(name);
    const long difference = typed.calls.count(name) ? typed.calls.at(name) : 0;
    const double each =
        static_cast<double>(difference - (before == none.calls.end() ? 0 : before->second)) / keys;
    if (each > 0.005 || each < -0.005) result.breakdown += format(" %.2f ", each) + name;
  }
  return result;
}

int echo(const std::string& program, const std::string& echoBaseline, int keys) {
  const PerKey programKeys = perKey(program, continuePrompt, keys);
  const PerKey baselineKeys = perKey(echoBaseline, baselineMarker, keys);
  if (!programKeys.ok || !baselineKeys.ok) {
    std::fprintf(stderr, "pty_figures: a run under strace did not finish\n");
    return 1;
  }
  std::printf("  %d keys typed one at a time, each after the echo of the one before; the calls\n"
              "  of a run with no keys subtracted (strace -f -c)\n", keys);
  std::printf("  quelmaris per key:%s\n", programKeys.breakdown.c_str());
  std::printf("  raw echo per key: %s\n", baselineKeys.breakdown.c_str());
  row("keystroke echo: system calls per key", format("%.2f", programKeys.calls),
      format("%.2f raw-mode echo loop in C", baselineKeys.calls), ratioText(programKeys.calls, baselineKeys.calls));
  row("keystroke echo: bytes written per key", format("%.1f", programKeys.bytes),
      format("%.1f raw-mode echo loop in C", baselineKeys.bytes), ratioText(programKeys.bytes, baselineKeys.bytes));
  return 0;
}

// ---------------------------------------------------------------------------

struct PasteRun {
  double seconds = 0;
  long echoed = 0;  // x's written back
  bool ok = false;
};

// From the first pasted byte until the process has ended, after the paste
// and an Enter; the output is read all the while.
PasteRun timePaste(const std::string& program, std::string_view marker, const std::string& paste) {
  PasteRun result;
  Run run;
  if (!startAtQuestion(run, {program}, marker)) return result;
  const std::size_t mark = run.output.size();
  std::string_view left = paste;
  const Clock::time_point start = Clock::now();
  while (!left.empty() && !run.exited) {
    pollfd watched[2] = {{run.master, POLLIN | POLLOUT, 0}, {run.pidfd, POLLIN, 0}};
    if (poll(watched, 2, 10000) <= 0) return result;
    if (watched[0].revents & POLLIN) run.readAvailable();
    if (watched[1].revents != 0) run.reap();
    if (watched[0].revents & POLLOUT) {
      const ssize_t written = write(run.master, left.data(), std::min<std::size_t>(left.size(), 65536));
      if (written > 0) left.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  if (!run.waitUntil([&] { return run.exited; }, 30000)) return result;
  result.seconds = secondsSince(start, run.exitTime);
  result.echoed = std::count(run.output.begin() + static_cast<long>(mark), run.output.end(), 'x');
  result.ok = left.empty() && WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0;
  return result;
}

int paste(const std::string& program, const std::string& sink, long bytes, int repetitions) {
  const std::string pasted = std::string(static_cast<std::size_t>(bytes), 'x') + "\r";
  std::vector<double> programTimes, sinkTimes;
  long echoed = 0;
  for (int i = 0; i < repetitions; ++i) {
    PasteRun programRun, sinkRun;
    if (i % 2) {
      programRun = timePaste(program, continuePrompt, pasted);
      sinkRun = timePaste(sink, baselineMarker, pasted);
    } else {
      sinkRun = timePaste(sink, baselineMarker, pasted);
      programRun = timePaste(program, continuePrompt, pasted);
    }
    if (!programRun.ok || !sinkRun.ok) {
      std::fprintf(stderr, "pty_figures: a paste run did not finish\n");
      return 1;
    }
    programTimes.push_back(programRun.seconds);
    sinkTimes.push_back(sinkRun.seconds);
    echoed = programRun.echoed;
  }
  const double programMedian = median(programTimes) * 1000;
  const double sinkMedian = median(sinkTimes) * 1000;
  std::printf("  %ld bytes and Enter, %d runs each, timed from the first byte to the end of the process\n",
              bytes, repetitions);
  std::printf("  quelmaris echoed %ld of them (its answer keeps 10000); median %.1f ms, min %.1f ms\n", echoed,
              programMedian, *std::min_element(programTimes.begin(), programTimes.end()) * 1000);
  std::printf("  raw-mode reader: median %.1f ms, min %.1f ms\n", sinkMedian,
              *std::min_element(sinkTimes.begin(), sinkTimes.end()) * 1000);
  const std::string size = bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                                   : std::to_string(bytes) + " bytes";
  row(size + " paste into the answer, then Enter (median of " + std::to_string(repetitions) + ")",
      format("%.1f ms", programMedian), format("%.1f ms raw-mode reader in C", sinkMedian),
      ratioText(programMedian, sinkMedian));
  return 0;
}

// ---------------------------------------------------------------------------

struct ProcessTimes {
  long long runNanoseconds = -1;  // /proc/PID/schedstat: time on a processor
  long ticks = 0;                 // /proc/PID/stat: utime + stime
  long wakeUps = 0;               // /proc/PID/status: context switches
};

ProcessTimes processTimes(pid_t pid) {
  ProcessTimes times;
  const std::string base = "/proc/" + std::to_string(pid);
  std::ifstream schedstat(base + "/schedstat");
  long long onProcessor = 0;
  if (schedstat >> onProcessor) times.runNanoseconds = onProcessor;
  std::ifstream statFile(base + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  const std::size_t end = stat.rfind(')');
  if (end != std::string::npos) {
    // Fields after the command: state is field 3, utime 14, stime 15.
    std::istringstream fields(stat.substr(end + 2));
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.size() > 12) times.ticks = std::atol(words[11].c_str()) + std::atol(words[12].c_str());
  }
  std::ifstream status(base + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      times.wakeUps += std::atol(line.c_str() + line.find(':') + 1);
    }
  }
  return times;
}

// Processor time between two readings; from the clock ticks, at their
// coarse resolution, where the kernel keeps no scheduler statistics.
double microsecondsBetween(const ProcessTimes& before, const ProcessTimes& after) {
  if (before.runNanoseconds >= 0 && after.runNanoseconds >= 0) {
    return static_cast<double>(after.runNanoseconds - before.runNanoseconds) / 1000;
  }
  return static_cast<double>(after.ticks - before.ticks) * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int idle(const std::string& program, int seconds) {
  Run programRun, sleepRun;
  if (!startAtQuestion(programRun, {program}, continuePrompt, 200) ||
      !sleepRun.launch({"sleep", std::to_string(seconds + 60)})) {
    std::fprintf(stderr, "pty_figures: the idle runs did not start\n");
    return 1;
  }
  sleepRun.waitQuiet(200, 2000);
  const std::size_t outputBefore = programRun.output.size();
  const ProcessTimes programBefore = processTimes(programRun.pid);
  const ProcessTimes sleepBefore = processTimes(sleepRun.pid);
  timespec wait{seconds, 0};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
  const ProcessTimes programAfter = processTimes(programRun.pid);
  const ProcessTimes sleepAfter = processTimes(sleepRun.pid);
  programRun.waitQuiet(50, 1000);
  const double programMicroseconds = microsecondsBetween(programBefore, programAfter);
  const double sleepMicroseconds = microsecondsBetween(sleepBefore, sleepAfter);
  const long programWakeUps = programAfter.wakeUps - programBefore.wakeUps;
  const long sleepWakeUps = sleepAfter.wakeUps - sleepBefore.wakeUps;
  std::printf("  both side by side for the same %d s\n", seconds);
  std::printf("  quelmaris: utime+stime %ld ticks, %.0f us on a processor, %ld context switches, %zu bytes written\n",
              programAfter.ticks - programBefore.ticks, programMicroseconds, programWakeUps,
              programRun.output.size() - outputBefore);
  std::printf("  sleep:     utime+stime %ld ticks, %.0f us on a processor, %ld context switches\n",
              sleepAfter.ticks - sleepBefore.ticks, sleepMicroseconds, sleepWakeUps);
  row("idle at a question for " + std::to_string(seconds) + " s: CPU time",
      format("%.0f us", programMicroseconds) + ", " + std::to_string(programWakeUps) + " wake-ups",
      format("%.0f us", sleepMicroseconds) + ", " + std::to_string(sleepWakeUps) + " wake-ups, sleep(1)",
      ratioText(programMicroseconds, sleepMicroseconds));
  sleepRun.finish(SIGTERM);
  return 0;
}

// ---------------------------------------------------------------------------

long statusKilobytes(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
  }
  return -1;
}

int memory(const std::string& program, const std::string& baseline, int repetitions) {
  std::vector<double> programPeaks, baselinePeaks;
  long programResident = 0, baselineResident = 0;
  for (int i = 0; i < repetitions; ++i) {
    Run programRun, baselineRun;
    if (!startAtQuestion(programRun, {program}, continuePrompt) ||
        !startAtQuestion(baselineRun, {baseline}, baselineMarker)) {
      std::fprintf(stderr, "pty_figures: the memory runs did not start\n");
      return 1;
    }
    programPeaks.push_back(static_cast<double>(statusKilobytes(programRun.pid, "VmHWM:")));
    baselinePeaks.push_back(static_cast<double>(statusKilobytes(baselineRun.pid, "VmHWM:")));
    programResident = statusKilobytes(programRun.pid, "VmRSS:");
    baselineResident = statusKilobytes(baselineRun.pid, "VmRSS:");
  }
  const double programPeak = median(programPeaks);
  const double baselinePeak = median(baselinePeaks);
  std::printf("  VmHWM at the question, median of %d; VmRSS of the last run: quelmaris %ld kB, "
              "C++ baseline %ld kB\n", repetitions, programResident, baselineResident);
  row("peak memory (VmHWM) at the continue question", format("%.0f kB", programPeak),
      format("%.0f kB C++ program waiting on a read", baselinePeak), ratioText(programPeak, baselinePeak));
  return 0;
}

// ---------------------------------------------------------------------------

// Time from just before fork until the program has ended and every byte it
// wrote has been read; seconds, or a negative value when it did not end
// with status 0 after writing something.
double timeWholeRun(const std::vector<std::string>& command, std::size_t& bytes) {
  Run run;
  const Clock::time_point start = Clock::now();
  if (!run.launch(command)) return -1;
  if (!run.waitUntil([&] { return run.exited; }, 60000)) return -1;
  run.readAvailable();
  const Clock::time_point end = Clock::now();
  bytes = run.output.size();
  const bool ok = WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0 && bytes > 0;
  return ok ? secondsSince(start, end) : -1;
}

int night(const std::string& planner, const std::string& calculator, int repetitions,
          const std::vector<std::string>& arguments) {
  const Recording expected = recordOpening(calculator);
  if (!expected.ok) {
    std::fprintf(stderr, "pty_figures: %s did not reach its continue question\n", calculator.c_str());
    return 1;
  }
  std::vector<std::string> command = {planner};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<double> plannerTimes, calculatorTimes;
  std::size_t bytes = 0;
  int failedRuns = 0, calculatorMismatches = 0;
  constexpr int warmUp = 10;
  for (int i = 0; i < warmUp + repetitions; ++i) {
    // Alternate which goes first, so neither always follows the other.
    double plannerSeconds = 0;
    StartupRun calculatorRun;
    if (i % 2) {
      plannerSeconds = timeWholeRun(command, bytes);
      calculatorRun = timeStartup(calculator, expected, nullptr);
    } else {
      calculatorRun = timeStartup(calculator, expected, nullptr);
      plannerSeconds = timeWholeRun(command, bytes);
    }
    if (i < warmUp) continue;
    if (plannerSeconds < 0) {
      ++failedRuns;
      continue;
    }
    plannerTimes.push_back(plannerSeconds);
    calculatorTimes.push_back(calculatorRun.seconds);
    calculatorMismatches += !calculatorRun.sameBytes;
  }
  if (plannerTimes.empty()) {
    std::fprintf(stderr, "pty_figures: %s failed in every run\n", planner.c_str());
    return 1;
  }
  const double plannerMedian = median(plannerTimes) * 1000;
  const double calculatorMedian = median(calculatorTimes) * 1000;
  std::printf("  %d runs each after %d untimed; the planner wrote %zu bytes, 80x24\n", repetitions, warmUp, bytes);
  std::printf("  planner:    median %.3f ms, min %.3f ms, max %.3f ms; runs that failed: %d\n", plannerMedian,
              *std::min_element(plannerTimes.begin(), plannerTimes.end()) * 1000,
              *std::max_element(plannerTimes.begin(), plannerTimes.end()) * 1000, failedRuns);
  std::printf("  calculator: median %.3f ms, min %.3f ms, max %.3f ms; runs whose bytes differed: %d\n",
              calculatorMedian, *std::min_element(calculatorTimes.begin(), calculatorTimes.end()) * 1000,
              *std::max_element(calculatorTimes.begin(), calculatorTimes.end()) * 1000, calculatorMismatches);
  row("night planner: one object's night, whole process to its last byte (median of " +
          std::to_string(repetitions) + ")",
      format("%.3f ms", plannerMedian), format("%.3f ms calculator start-up to its question", calculatorMedian),
      ratioText(plannerMedian, calculatorMedian));
  return failedRuns || calculatorMismatches ? 1 : 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: pty_figures record PROGRAM SOURCE.c\n"
               "       pty_figures startup PROGRAM REPLAY REPETITIONS\n"
               "       pty_figures echo PROGRAM ECHO KEYS\n"
               "       pty_figures paste PROGRAM SINK BYTES REPETITIONS\n"
               "       pty_figures idle PROGRAM SECONDS\n"
               "       pty_figures memory PROGRAM CXX-BASELINE REPETITIONS\n"
               "       pty_figures night PLANNER CALCULATOR REPETITIONS ARGUMENT...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  // The program speaks VT to its pseudo-terminal, whatever this was started in.
  setenv("TERM", "xterm", 1);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.empty()) return usage();
  const std::string& what = arguments[0];
  const std::size_t count = arguments.size();
  if (what == "record" && count == 3) return record(arguments[1], arguments[2]);
  if (what == "startup" && count == 4) return startup(arguments[1], arguments[2], std::atoi(arguments[3].c_str()));
  if (what == "echo" && count == 4) return echo(arguments[1], arguments[2], std::atoi(arguments[3].c_str()));
  if (what == "paste" && count == 5) {
    return paste(arguments[1], arguments[2], std::atol(arguments[3].c_str()), std::atoi(arguments[4].c_str()));
  }
  if (what == "idle" && count == 3) return idle(arguments[1], std::atoi(arguments[2].c_str()));
  if (what == "memory" && count == 4) return memory(arguments[1], arguments[2], std::atoi(arguments[3].c_str()));
  if (what == "night" && count >= 4) {
    return night(arguments[1], arguments[2], std::atoi(arguments[3].c_str()),
                 std::vector<std::string>(arguments.begin() + 4, arguments.end()));
  }
  return usage();
}
