// Memory figures for diagnosis and the card's free and total space.
#pragma once

#include <stdint.h>

const uint32_t BYTES_PER_MB = 1048576; // a megabyte of the card's figures: 2^20 bytes

// In 64 bits, so that a desktop's disk of any size shows its figures; a
// console's card takes a few thousand of them.
extern uint64_t card_free_mb;  // free space of the card, whole megabytes
extern uint64_t card_total_mb; // size of the card, whole megabytes

void print_memory_used();
void print_memory_free();
// The same readings from another file (the /proc files above by default).
void print_memory_used_from(const char* statm_path);
void print_memory_free_from(const char* meminfo_path);

// When the card's space is read, and so which figures are read and what a
// card that cannot be read does. A card that cannot be read keeps the
// figures it had.
enum CardSpaceReading {
  CARD_SPACE_AT_START,   // both figures; a card that cannot be read is reported
  CARD_FREE_SPACE_AGAIN, // the free figure only, silently: after a copy or a delete
  CARD_SPACE_AGAIN       // both figures, silently: a card that may have been changed
};
void read_card_space(CardSpaceReading reading);
// Whether a file of that many bytes fits in the card's free space.
bool card_has_room_for(uint64_t bytes);
