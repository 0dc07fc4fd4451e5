// Ordering of the entry table for display. Every pass is a selection sort
// over a range of list positions: position i receives the leftmost best key
// among positions i..end-1, swapped in from where it stands. The passes get
// exactly that order, equal keys included, without the search for the best
// key:
//  - the entries of the range are sorted by key once (O(n log n); sizes
//    by radix);
//  - then, key after key in the pass's direction, the entries holding that
//    key are taken in the order of the positions they stand at when their key
//    comes up, each swapped into the next position. While one key is being
//    taken nothing else of that key moves: the entry a swap displaces holds a
//    later key. So the picks are the selection sort's own.
// The kind pass, with a byte for key, needs no sort: for each kind one sweep
// of the positions left takes its entries from left to right.
#include "model/entries.h"

#include "platform/count_of.h"

#include <string.h>

#include <algorithm>

namespace {

enum SortKey {
  KEY_KIND,
  KEY_NAME,
  KEY_SIZE
};

// Scratch of one pass.
uint64_t packed[ENTRY_CAPACITY];  // (key or position) << 32 | entry
uint64_t prefix[ENTRY_CAPACITY];  // name passes: first 8 bytes, big-endian
int32_t position[ENTRY_CAPACITY]; // entry index -> list position

void kind_pass(bool descending, int32_t first, int32_t end) {
  int32_t of_kind[256] = {0};
  for (int32_t p = first; p < end; p++) of_kind[static_cast<uint8_t>(entries.kind[display_order[p]])]++;
  int32_t next = first;
  for (int step = 0; step < 256; step++) {
    const int kind = descending ? 255 - step : step;
    // The sweep: an entry displaced from next lands where the taken one
    // stood, a position the sweep has passed.
    for (int32_t p = next, left = of_kind[kind]; left > 0; p++) {
      int32_t e = display_order[p];
      if (static_cast<uint8_t>(entries.kind[e]) != kind) continue;
      display_order[p] = display_order[next];
      display_order[next++] = e;
      left--;
    }
  }
}

// The first eight bytes of a name read big-endian, 0 after its end: numbers
// that order as strcmp orders the names, as far as these bytes go.
uint64_t name_prefix(const std::string& name) {
  uint64_t k = 0;
  const size_t n = name.size() < 8 ? name.size() : 8;
  for (size_t b = 0; b < 8; b++) k = k << 8 | (b < n ? static_cast<unsigned char>(name[b]) : 0u);
  return k;
}

int32_t entry_of(uint64_t v) { return static_cast<int32_t>(v & 0xFFFFFFFFu); }

// strcmp order of two entries' names, the prefixes known.
int compare_names(int32_t a, int32_t b) {
  if (prefix[a] != prefix[b]) return prefix[a] < prefix[b] ? -1 : 1;
  if ((prefix[a] & 0xFF) == 0) return 0; // both shorter than 8 bytes
  return strcmp(entries.name[a].c_str() + 8, entries.name[b].c_str() + 8);
}

// Orders packed keys by the names of their entries.
bool name_before(uint64_t a, uint64_t b) { return compare_names(entry_of(a), entry_of(b)) < 0; }
bool name_after(uint64_t a, uint64_t b) { return compare_names(entry_of(a), entry_of(b)) > 0; }

void selection_pass(SortKey key, bool descending, int32_t first, int32_t end) {
  if (end - first < 2) return;
  if (key == KEY_KIND) {
    kind_pass(descending, first, end);
    return;
  }
  const int32_t n = end - first;
  for (int32_t p = first; p < end; p++) {
    int32_t e = display_order[p];
    position[e] = p;
    uint32_t k = 0;
    if (key == KEY_SIZE) k = descending ? ~entries.size[e] : entries.size[e];
    else prefix[e] = name_prefix(entries.name[e]);
    packed[p - first] = static_cast<uint64_t>(k) << 32 | static_cast<uint32_t>(e);
  }
  if (key == KEY_SIZE) {
    // Radix sort on the four bytes of the size, through the prefix array
    // (unused by a size pass) as the second buffer.
    uint64_t* from = packed;
    uint64_t* to = prefix;
    for (int shift = 32; shift < 64; shift += 8) {
      int32_t count[257] = {0};
      for (int32_t k = 0; k < n; k++) count[(from[k] >> shift & 0xFF) + 1]++;
      if (count[(from[0] >> shift & 0xFF) + 1] == n) continue; // one value: nothing to do
      for (int b = 0; b < 256; b++) count[b + 1] += count[b];
      for (int32_t k = 0; k < n; k++) to[count[from[k] >> shift & 0xFF]++] = from[k];
      uint64_t* t = from;
      from = to;
      to = t;
    }
    if (from != packed) memcpy(packed, from, sizeof(uint64_t) * static_cast<size_t>(n));
  } else {
    std::sort(packed, packed + n, descending ? name_after : name_before);
  }
  int32_t next = first;
  for (int32_t g = 0; g < n;) {
    int32_t h = g + 1;
    if (key == KEY_SIZE)
      while (h < n && packed[h] >> 32 == packed[g] >> 32) h++;
    else
      while (h < n && compare_names(entry_of(packed[g]), entry_of(packed[h])) == 0) h++;
    // The entries of this key, by the positions they stand at now.
    for (int32_t k = g; k < h; k++) {
      int32_t e = entry_of(packed[k]);
      packed[k] = static_cast<uint64_t>(position[e]) << 32 | static_cast<uint32_t>(e);
    }
    std::sort(packed + g, packed + h);
    for (int32_t k = g; k < h; k++, next++) {
      int32_t e = entry_of(packed[k]);
      int32_t from = static_cast<int32_t>(packed[k] >> 32);
      if (from == next) continue;
      int32_t displaced = display_order[next];
      display_order[next] = e;
      display_order[from] = displaced;
      position[displaced] = from;
    }
    g = h;
  }
}

} // namespace
void order_entries(uint8_t sort, int32_t count, int32_t file_count, int32_t folder_bound) {
  for (int32_t p = 0; p < count; p++) display_order[p] = p;
  if (sort == listing_order) return;
  const int32_t n = count;
  // The bounds count folders and files; they never reach past the table.
  const int32_t f = folder_bound < n ? folder_bound : n;
  const int32_t g = FIRST_CONTENT_ENTRY + file_count < n ? FIRST_CONTENT_ENTRY + file_count : n;
  switch (sort) {
  case name_ascending:
    selection_pass(KEY_KIND, true, FIRST_CONTENT_ENTRY, n);
    selection_pass(KEY_NAME, false, FIRST_CONTENT_ENTRY, f);
    selection_pass(KEY_NAME, false, f, n);
    break;
  case size_ascending:
    selection_pass(KEY_KIND, true, FIRST_CONTENT_ENTRY, n);
    selection_pass(KEY_NAME, false, FIRST_CONTENT_ENTRY, f);
    selection_pass(KEY_SIZE, false, f, n);
    break;
  case name_descending:
    selection_pass(KEY_KIND, false, FIRST_CONTENT_ENTRY, n);
    selection_pass(KEY_NAME, true, FIRST_CONTENT_ENTRY, g);
    selection_pass(KEY_NAME, true, g, n);
    break;
  case size_descending:
    selection_pass(KEY_KIND, false, FIRST_CONTENT_ENTRY, n);
    selection_pass(KEY_SIZE, true, FIRST_CONTENT_ENTRY, g);
    selection_pass(KEY_NAME, true, g, n);
    break;
  default: break;
  }
}

const Message sort_messages[] = {MSG_SORT_NONE, MSG_SORT_NAME_UP, MSG_SORT_SIZE_UP, MSG_SORT_NAME_DOWN,
                                 MSG_SORT_SIZE_DOWN};
TABLE_HOLDS_ONE_ROW_EACH(sort_messages, SORT_MODE_COUNT);

Message sort_message(SortMode sort) { return sort >= 0 && sort < SORT_MODE_COUNT ? sort_messages[sort] : NO_MESSAGE; }
