// Maps the clock register block through the console platform layer, on a
// file that stands in for /dev/mem: a sparse file with a marker at the byte
// where the PLL register sits (physical 0xC0000910). Run on 32-bit ARM, it
// shows that the 0xC0000000 offset reaches mmap whole.
#include "platform/platform.h"

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

static_assert(sizeof(off_t) == 8, "the check needs 64-bit file offsets to build its stand-in");

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s STAND_IN_FILE\n", argv[0]);
    return 2;
  }
  const off_t block = 0xC0000000;
  const off_t pll = block + 0x910;
  int fd = open(argv[1], O_RDWR | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ftruncate(fd, block + 0x10000) != 0) {
    perror(argv[1]);
    return 2;
  }
  const uint16_t marker = 0x5A3C;
  if (pwrite(fd, &marker, 2, pll) != 2) {
    perror("pwrite");
    return 2;
  }
  volatile uint16_t* registers = platform_map_clock_registers(fd);
  int failed = 0;
  if (!registers) {
    fprintf(stderr, "clock registers: mapping failed\n");
    failed = 1;
  } else {
    uint16_t seen = registers[0x910 / 2];
    if (seen != marker) {
      fprintf(stderr, "clock registers: read 0x%04X at 0x910, expected 0x%04X\n", seen, marker);
      failed = 1;
    }
    registers[0x910 / 2] = 0x2E04;
    uint16_t back = 0;
    if (!failed && (pread(fd, &back, 2, pll) != 2 || back != 0x2E04)) {
      fprintf(stderr, "clock registers: a write through the mapping did not reach 0xC0000910\n");
      failed = 1;
    }
  }
  close(fd);
  unlink(argv[1]);
  if (!failed) printf("clock registers: block mapped at 0xC0000000, PLL register read and written at 0xC0000910\n");
  return failed;
}
