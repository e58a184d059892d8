#!/usr/bin/env python3
"""Starts an installed quelmaris in a fresh pseudo-terminal, answers N at the
continue question and checks what a user would see:

  - the framed banner and the continue question appear,
  - the N typed is echoed after the question,
  - the program ends by itself with exit status 0,
  - the terminal's modes afterwards are the ones it had before.

Usage: start_in_pty.py EXECUTABLE
Exit status 0 when every check holds, 1 otherwise, with the reason and the
text the program wrote (escape sequences removed) on standard error.
"""

import fcntl
import os
import re
import select
import signal
import struct
import sys
import termios
import time

COLUMNS, ROWS = 80, 24
SECONDS_TO_QUESTION = 10
SECONDS_TO_EXIT = 10

BORDER = "*" * 35
TITLE = "*" + " " * 12 + "QUELMARIS" + " " * 12 + "*"
QUESTION = "Do you want to continue (Enter Y or N)? "

# Control sequences a terminal program writes: CSI (cursor moves, modes,
# colours), OSC strings, character-set selections and two-byte escapes.
ESCAPE = re.compile(rb"\x1b\[[0-?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[@-_]")
CURSOR_POSITION_REQUEST = b"\x1b[6n"


def visible_text(raw):
    """The printable text of the output with every control sequence dropped,
    each one standing for a line break so that rows placed by cursor moves do
    not run together."""
    text = ESCAPE.sub(b"\n", raw).replace(b"\r", b"\n")
    return text.decode("latin-1")


class Session:
    def __init__(self, executable):
        self.output = b""
        self.answered_requests = 0
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.modes_before = termios.tcgetattr(self.slave)
        environment = dict(os.environ)
        environment.setdefault("TERM", "xterm")
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(self.slave, fd)
                os.close(self.master)
                os.close(self.slave)
                os.execve(executable, [executable], environment)
            finally:
                os._exit(127)
        # The slave stays open here so that the modes can be read after the
        # program has ended.
        self.status = None

    def pump(self, seconds):
        """Reads what the program writes for up to the given time, answering
        cursor-position requests as a terminal at the top left would. Returns
        whether anything came."""
        ready, _, _ = select.select([self.master], [], [], seconds)
        if not ready:
            return False
        try:
            chunk = os.read(self.master, 65536)
        except OSError:
            return False
        self.output += chunk
        while self.output.count(CURSOR_POSITION_REQUEST) > self.answered_requests:
            os.write(self.master, b"\x1b[1;1R")
            self.answered_requests += 1
        return bool(chunk)

    def poll_exit(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = os.waitstatus_to_exitcode(status)
        return self.status

    def wait_for(self, condition, seconds):
        """Reads the output until the condition holds or the time is up. Once
        the program has ended its last output may still be on the way (the
        kernel hands it to the master side a little later, later still on a
        busy machine), so reading goes on until a second has passed quietly."""
        deadline = time.monotonic() + seconds
        quiet_since = None
        while time.monotonic() < deadline:
            if condition():
                return True
            arrived = self.pump(0.05)
            if self.poll_exit() is not None:
                if arrived:
                    quiet_since = None
                elif quiet_since is None:
                    quiet_since = time.monotonic()
                elif time.monotonic() - quiet_since > 1.0:
                    break
        return condition()

    def kill(self):
        if self.poll_exit() is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)


def describe_end(status):
    if status is None:
        return "still running"
    if status < 0:
        return "ended by signal %d" % -status
    return "ended with exit status %d" % status


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    executable = sys.argv[1]
    if not os.access(executable, os.X_OK):
        print("FAILED: %s is not an executable file" % executable, file=sys.stderr)
        return 1

    session = Session(executable)
    failures = []
    try:
        asked = session.wait_for(lambda: QUESTION in visible_text(session.output), SECONDS_TO_QUESTION)
        if not asked and session.poll_exit() is not None:
            failures.append("the program %s before asking whether to continue"
                            % describe_end(session.status))
        elif not asked:
            failures.append("the continue question did not appear within %d s" % SECONDS_TO_QUESTION)
        else:
            text = visible_text(session.output)
            for line, what in ((BORDER, "the banner's border"), (TITLE, "the banner's title")):
                if line not in text:
                    failures.append("%s did not appear" % what)
            asked_at = len(session.output)
            os.write(session.master, b"N\r")
            echoed = lambda: "N" in visible_text(session.output[asked_at:])
            session.wait_for(lambda: session.poll_exit() is not None and echoed(), SECONDS_TO_EXIT)
            ended = session.poll_exit() is not None
            if not ended:
                failures.append("the program did not end within %d s of the answer N" % SECONDS_TO_EXIT)
            elif session.status != 0:
                failures.append("after the answer N the program %s, not with status 0"
                                % describe_end(session.status))
            if not echoed():
                failures.append("the N typed was not echoed")
            if ended and termios.tcgetattr(session.slave) != session.modes_before:
                failures.append("the terminal's modes differ from those it had before the program started")
    finally:
        session.kill()
        os.close(session.master)
        os.close(session.slave)

    if failures:
        for failure in failures:
            print("FAILED: %s" % failure, file=sys.stderr)
        shown = visible_text(session.output)
        print("the program wrote %d bytes; its text:\n%s" % (len(session.output), shown[-3000:]), file=sys.stderr)
        return 1
    print("ok: %s showed the banner, asked to continue, echoed N and ended with status 0, "
          "leaving the terminal's modes as they were" % executable)
    return 0


if __name__ == "__main__":
    sys.exit(main())
