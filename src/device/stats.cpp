// Memory figures printed for diagnosis, and the card's free and total space.
#include "device/stats.h"

#include "platform/platform.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int32_t card_free_mb = 0;
int32_t card_total_mb = 0;

void print_memory_used_from(const char* statm_path) {
  FILE* f = fopen(statm_path, "r");
  if (!f) return;
  unsigned long pages = 0;
  if (fscanf(f, "%lu", &pages) == 1) printf("Memory used: %lu Mo\n", static_cast<unsigned long>(static_cast<uint32_t>(pages * 4) / 1024));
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
    if (*at) printf("memfree = %lu kB\n", strtoul(at, NULL, 10));
    break;
  }
  fclose(f);
}

void print_memory_used() { print_memory_used_from("/proc/self/statm"); }
void print_memory_free() { print_memory_free_from("/proc/meminfo"); }

namespace {
int32_t megabytes(uint64_t block_size, uint64_t blocks) {
  return static_cast<int32_t>(block_size * blocks / BYTES_PER_MB);
}
} // namespace

void read_card_space() {
  uint64_t block_size, free_blocks, total_blocks;
  if (!platform_card_space(&block_size, &free_blocks, &total_blocks)) {
    puts("analyse SD impossible");
    return;
  }
  card_free_mb = megabytes(block_size, free_blocks);
  card_total_mb = megabytes(block_size, total_blocks);
}

void refresh_card_space() {
  uint64_t block_size, free_blocks, total_blocks;
  if (platform_card_space(&block_size, &free_blocks, &total_blocks)) card_free_mb = megabytes(block_size, free_blocks);
}

void reread_card_space() {
  uint64_t block_size, free_blocks, total_blocks;
  if (!platform_card_space(&block_size, &free_blocks, &total_blocks)) return;
  card_free_mb = megabytes(block_size, free_blocks);
  card_total_mb = megabytes(block_size, total_blocks);
}
