/* Baseline for the keystroke echo: the least a program can do per key in
   raw mode. Takes raw mode on its terminal, says "ready", then writes back
   every byte it reads until an Enter (CR), and gives the modes back. */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios original, raw;
  if (tcgetattr(0, &original) != 0) return 1;
  raw = original;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  if (write(1, "ready", 5) != 5) return 1;
  char keys[4096];
  int ended = 0;
  while (!ended) {
    ssize_t got = read(0, keys, sizeof keys);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) ended |= keys[i] == '\r';
    if (write(1, keys, (size_t)got) != got) break;
  }
  tcsetattr(0, TCSANOW, &original);
  return 0;
}
