// Memory figures for diagnosis and the card's free and total space.
#pragma once

#include <stdint.h>

const uint32_t BYTES_PER_MB = 1048576; // a megabyte of the card's figures: 2^20 bytes

extern int32_t card_free_mb;  // free space of the card, whole megabytes
extern int32_t card_total_mb; // size of the card, whole megabytes

void print_memory_used();
void print_memory_free();
// The same readings from another file (the /proc files above by default).
void print_memory_used_from(const char* statm_path);
void print_memory_free_from(const char* meminfo_path);
void read_card_space();
void refresh_card_space();
// Both figures again, silently, for a card that may have been changed: a
// card that cannot be read keeps the figures it had.
void reread_card_space();
