/* Baseline for the long session: the program's output written again with
   the same keys read, and nothing computed.

     replay_with_keys WRITES

   WRITES holds the program's writes in order, each as two 32-bit numbers in
   this machine's order (how many Enters the program had read when it made
   the write, and the write's length) and its bytes. Standard input and
   output are the terminal, already in the modes the program ran in;
   descriptor 3 is a socket to the driver. Once WRITES is loaded, this says
   "r" on descriptor 3 and waits for "g". Then it makes each write as soon as
   it has itself read that many Enters, reading the keys as they come, as
   much as is there up to 64 KiB at a time (the program's own buffer). As the
   program does, it makes no write after the cursor-position request until
   the terminal's report (ESC [ row ; column R; no typed key is an R) has
   been read. After the last write it says on descriptor 3 how many bytes
   it read. */
#define _GNU_SOURCE /* memmem */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct Write {
  uint32_t enters;
  uint32_t length;
  const char* bytes;
};

static int writeAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n <= 0) return 0;
    bytes += n;
    length -= (size_t)n;
  }
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 1;
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  fseek(file, 0, SEEK_SET);
  char* data = malloc((size_t)size + 1);
  if (data == NULL || fread(data, 1, (size_t)size, file) != (size_t)size) return 1;
  fclose(file);

  size_t count = 0, capacity = 1024;
  struct Write* writes = malloc(capacity * sizeof *writes);
  for (long at = 0; writes != NULL && at + 8 <= size;) {
    if (count == capacity) writes = realloc(writes, (capacity *= 2) * sizeof *writes);
    if (writes == NULL) break;
    memcpy(&writes[count].enters, data + at, 4);
    memcpy(&writes[count].length, data + at + 4, 4);
    writes[count].bytes = data + at + 8;
    at += 8 + (long)writes[count].length;
    if (at > size) return 1;
    ++count;
  }
  if (writes == NULL) return 1;

  char go = 0;
  if (write(3, "r", 1) != 1 || read(3, &go, 1) != 1 || go != 'g') return 1;

  static char keys[65536];
  unsigned long long enters = 0, read_bytes = 0, requests = 0, reports = 0;
  size_t next = 0;
  for (;;) {
    while (next < count && writes[next].enters <= enters && reports >= requests) {
      if (!writeAll(1, writes[next].bytes, writes[next].length)) return 1;
      requests += memmem(writes[next].bytes, writes[next].length, "\x1b[6n", 4) != NULL;
      ++next;
    }
    if (next == count) break;
    ssize_t got = read(0, keys, sizeof keys);
    if (got <= 0) return 1;
    read_bytes += (unsigned long long)got;
    for (ssize_t i = 0; i < got; ++i) {
      enters += keys[i] == '\r';
      reports += keys[i] == 'R';
    }
  }
  char report[32];
  int length = snprintf(report, sizeof report, "%llu", read_bytes);
  return writeAll(3, report, (size_t)length) ? 0 : 1;
}
