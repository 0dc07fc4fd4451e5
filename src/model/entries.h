// The entry table: the folder on screen as fixed parallel arrays, the scan
// that fills it and the ordering that fills display_order.
#pragma once

#include "core/message.h"
// SortMode and SecondColumn, which the Settings record holds.
#include "core/settings_record.h"

#include <stdint.h>
#include <string>
#include <sys/types.h>

const int ENTRY_CAPACITY = 8192;

enum EntryKind {
  kind_other = 0,
  kind_file = 1,
  kind_folder = 2,
  kind_link = 3,
  kind_char_device = 4,
  kind_block_device = 5,
  kind_fifo = 6,
  kind_socket = 7
};

enum EntryIcon {
  icon_self = 0,
  icon_parent = 1,
  icon_folder = 2,
  icon_generic = 3,
  icon_program = 4,
  icon_utility = 5,
  icon_audio = 6,
  icon_video = 7,
  icon_image = 8,
  icon_text = 9,
  icon_associated = 10
};

// Every listing begins with the folder itself and its parent: entries 0 and
// 1, and the first two list positions in every order. What the folder holds
// follows them.
const int32_t SELF_ENTRY = 0;          // "."
const int32_t PARENT_ENTRY = 1;        // ".."
const int32_t FIRST_CONTENT_ENTRY = 2; // the first entry (and list position) of what the folder holds
const int32_t NO_ENTRY = -1;           // where an entry may be given, none

const uint8_t MARK_NONE = 0;
const uint8_t MARK_SET = 1; // drawn in the font's red row

struct EntryTable {
  uint32_t listing;                 // counts the scans: every scan makes a new listing
  int32_t count;                    // entries of the last scan
  int32_t file_count;               // entries of kind file
  int32_t folder_count;             // folders from FIRST_CONTENT_ENTRY on
  uint32_t total_size;              // sum of every described size, modulo 2^32
  int32_t longest_file_name;        // longest name among files, bytes
  std::string name[ENTRY_CAPACITY]; // name as listed, no path
  int32_t name_length[ENTRY_CAPACITY];
  EntryKind kind[ENTRY_CAPACITY];
  uint8_t icon[ENTRY_CAPACITY];       // EntryIcon
  uint32_t size[ENTRY_CAPACITY];      // status size, bytes (low 32 bits)
  char date_text[ENTRY_CAPACITY][11]; // "mm dd yyyy" or "dd mm yyyy"
  char time_text[ENTRY_CAPACITY][9];  // "hh:mm:ss"
  uint8_t mark[ENTRY_CAPACITY];       // MARK_NONE or MARK_SET
};
extern EntryTable entries;
extern int32_t display_order[ENTRY_CAPACITY]; // list position -> entry index

EntryKind kind_of_mode(uint32_t mode);

// Rebuilds the table from the current folder and orders it: a new listing.
// A folder that cannot be read is listed as its "." and ".." alone.
void scan_directory();
// Shows another folder: when path (ending in "/") can be read it becomes the
// current folder and is listed, and true is returned; otherwise the
// diagnostic line is printed, the folder shown and its listing stay as they
// were, and false is returned.
bool enter_folder(const std::string& path);

// The message that names each sort mode on the settings screen, one for
// each of the SORT_MODE_COUNT modes (checked where it is defined).
extern const Message sort_messages[];
Message sort_message(SortMode sort);

// The message of each column's heading, one for each of the
// SECOND_COLUMN_COUNT columns (checked where it is defined); a value past
// the table shows the time, as the list does.
extern const Message column_messages[];
Message column_message(uint8_t column_2);

// Fills display_order[0 .. count-1] for the sort mode. folder_bound is
// FIRST_CONTENT_ENTRY + folder_count.
void order_entries(uint8_t sort, int32_t count, int32_t file_count, int32_t folder_bound);
