// Runs a program in a pane of a tmux server of its own, so that a test can
// see what a real terminal shows for the same keys that the libvterm harness
// types.
//
// Every pane gets a private server (tmux -L NAME, a name unique to the pane,
// no configuration file) and never touches anybody's default server. A shell
// runs the program and keeps the pane open after it ends, so that the final
// screen, the scroll-back and the cursor can still be read; it reports the
// exit status in the pane's title. The server is killed when the pane goes
// out of scope.
//
// Every tmux command runs as a child with a bounded wait, standard input from
// /dev/null and no terminal of its own: it works where there is no terminal
// at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal_harness.h"

namespace quelmaris::e2e {

// What one tmux command printed and how it ended.
struct TmuxCommand {
  bool finished = false;  // ended within its time
  int status = -1;        // as waitpid reports it
  std::string output;
  std::string errors;

  bool succeeded() const;
  std::string describe() const;
};

class TmuxPane {
 public:
  // Starts a server and one session of the size, running the program (the
  // quelmaris executable when empty) as the pane's only process.
  TmuxPane(int columns, int rows, std::string program = {});
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  bool started() const { return started_; }
  const std::string& socketName() const { return socket_; }

  // Runs a tmux command on this pane's server.
  TmuxCommand run(const std::vector<std::string>& arguments, milliseconds timeout = defaultWait);

  // Types the keys with send-keys, all in one tmux command: printable ASCII
  // as literal text, CR as Enter, DEL as BSpace. Other bytes fail the test.
  bool type(std::string_view keys);

  // The visible rows, or everything from the oldest row of the scroll-back,
  // as capture-pane prints them (trailing blanks trimmed).
  std::optional<std::vector<std::string>> capture(bool withScrollback);
  std::optional<ScreenPosition> cursor();
  std::optional<bool> cursorVisible();

  // Waits until some visible row shows the text.
  bool waitForText(std::string_view text, milliseconds timeout = defaultWait);
  // Waits until the program has ended and tmux has drawn all it wrote; its
  // exit status or signal in waitpid's form (from the shell's $?, so exit
  // statuses 129 to 192 read as signals).
  std::optional<ExitInfo> waitExit(milliseconds timeout = defaultWait);

  // What went wrong last, for failure messages.
  const std::string& lastError() const { return lastError_; }

 private:
  std::optional<std::string> display(const char* format);

  std::string socket_;
  bool started_ = false;
  int serverPid_ = -1;
  std::string socketPath_;
  std::string lastError_;
};

}  // namespace quelmaris::e2e
