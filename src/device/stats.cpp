// Memory figures printed for diagnosis, and the card's free and total space.
#include "device/stats.h"

#include "platform/platform.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

uint64_t card_free_mb = 0;
uint64_t card_total_mb = 0;

void print_memory_used_from(const char* statm_path) {
  FILE* f = fopen(statm_path, "r");
  if (!f) return;
  unsigned long pages = 0;
  if (fscanf(f, "%lu", &pages) == 1)
    printf("Memory used: %lu Mo\n", static_cast<unsigned long>(static_cast<uint32_t>(pages * 4) / 1024));
  fclose(f);
}

void print_memory_free_from(const char* meminfo_path) {
  FILE* f = fopen(meminfo_path, "r");
  if (!f) {
    perror(meminfo_path);
    return;
  }
  char line[64];
  while (fgets(line, sizeof line, f)) {
    const char* at = strstr(line, "MemFree");
    if (!at) continue;
    while (*at && !isspace(static_cast<unsigned char>(*at))) at++;
    // From "MemFree:   5120 kB" the pointer now stands on the first blank; strtoul skips blanks
    // and stops after 5120.
    if (*at) printf("memfree = %lu kB\n", strtoul(at, NULL, 10));
    break;
  }
  fclose(f);
}

void print_memory_used() { print_memory_used_from("/proc/self/statm"); }
void print_memory_free() { print_memory_free_from("/proc/meminfo"); }

namespace {

// Whole megabytes of that many blocks. A file system may report more bytes
// than 64 bits count: those are as many megabytes as 64 bits of bytes hold.
uint64_t megabytes(uint64_t block_size, uint64_t blocks) {
  const uint64_t most = ~static_cast<uint64_t>(0);
  if (blocks != 0 && block_size > most / blocks) return most / BYTES_PER_MB;
  return block_size * blocks / BYTES_PER_MB;
}

} // namespace

void read_card_space(CardSpaceReading reading) {
  uint64_t block_size, free_blocks, total_blocks;
  if (!platform_card_space(&block_size, &free_blocks, &total_blocks)) {
    if (reading == CARD_SPACE_AT_START) puts("analyse SD impossible");
    return;
  }
  card_free_mb = megabytes(block_size, free_blocks);
  if (reading != CARD_FREE_SPACE_AGAIN) card_total_mb = megabytes(block_size, total_blocks);
}

bool card_has_room_for(uint64_t bytes) {
  // bytes <= card_free_mb megabytes, without forming the product.
  const uint64_t whole = bytes / BYTES_PER_MB;
  return whole < card_free_mb || (whole == card_free_mb && bytes % BYTES_PER_MB == 0);
}
