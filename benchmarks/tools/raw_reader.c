/* Baseline for the paste: a program that only reads, as cat >/dev/null
   would in raw mode. Takes raw mode on its terminal, says "ready", reads
   until an Enter (CR), and gives the modes back. */
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios original, raw;
  if (tcgetattr(0, &original) != 0) return 1;
  raw = original;
  cfmakeraw(&raw);
  tcsetattr(0, TCSANOW, &raw);
  if (write(1, "ready", 5) != 5) return 1;
  static char bytes[131072]; /* cat's buffer size */
  for (;;) {
    ssize_t got = read(0, bytes, sizeof bytes);
    if (got <= 0 || memchr(bytes, '\r', (size_t)got) != NULL) break;
  }
  tcsetattr(0, TCSANOW, &original);
  return 0;
}
