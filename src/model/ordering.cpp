// Ordering of the entry table for display. Every pass is a selection sort
// over a range of list positions: position i receives the leftmost best key
// among positions i..end-1, swapped in from where it stands. The passes get
// exactly that order, equal keys included, without the search for the best
// key:
//  - the entries of the range are sorted by key once, by radix: a size, or
//    a name's first bytes; names that share those bytes and go on past them
//    are then sorted by the rest (most often they are one name);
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
uint64_t packed[ENTRY_CAPACITY];  // key << 16 | entry, then position << 16 | entry
uint64_t spare[ENTRY_CAPACITY];   // the radix sort's second buffer
int32_t position[ENTRY_CAPACITY]; // entry index -> list position

// An entry index and a list position each take the low 16 bits of a
// packed value.
const int ENTRY_BITS = 16;
const uint64_t ENTRY_MASK = 0xFFFFu;
typedef char entries_fit_in_their_bits[ENTRY_CAPACITY <= 1 << ENTRY_BITS ? 1 : -1];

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

// Bytes of a name its key holds: a name key is its first NAME_KEY_BYTES
// bytes read big-endian, 0 after its end, a number that orders as strcmp
// orders the names as far as these bytes go (names hold no 0 byte).
const size_t NAME_KEY_BYTES = 6;
const uint64_t NAME_KEY_MASK = (static_cast<uint64_t>(1) << 8 * NAME_KEY_BYTES) - 1;

uint64_t name_key(const std::string& name) {
  uint64_t k = 0;
  const size_t n = name.size() < NAME_KEY_BYTES ? name.size() : NAME_KEY_BYTES;
  for (size_t b = 0; b < NAME_KEY_BYTES; b++) k = k << 8 | (b < n ? static_cast<unsigned char>(name[b]) : 0u);
  return k;
}

int32_t entry_of(uint64_t v) { return static_cast<int32_t>(v & ENTRY_MASK); }

// The rest of a name after its key's bytes, for names of one key that are
// at least that long.
const char* name_rest(uint64_t v) { return entries.name[entry_of(v)].c_str() + NAME_KEY_BYTES; }
bool rest_before(uint64_t a, uint64_t b) { return strcmp(name_rest(a), name_rest(b)) < 0; }
bool rest_after(uint64_t a, uint64_t b) { return strcmp(name_rest(a), name_rest(b)) > 0; }

// Sorts packed[0 .. n-1] by their key bytes (bytes key_bytes of the key
// above the entry's bits), least significant first; a byte every value
// shares costs one count.
void radix_sort(int32_t n, int key_bytes) {
  uint64_t* from = packed;
  uint64_t* to = spare;
  for (int shift = ENTRY_BITS; shift < ENTRY_BITS + 8 * key_bytes; shift += 8) {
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
}

// Takes the entries of packed[g .. h-1], which hold one key, into the list
// positions from next on, in the order of the positions they stand at now;
// returns the next position.
int32_t take_entries_of_one_key(int32_t g, int32_t h, int32_t next) {
  for (int32_t k = g; k < h; k++) {
    int32_t e = entry_of(packed[k]);
    packed[k] = static_cast<uint64_t>(position[e]) << ENTRY_BITS | static_cast<uint32_t>(e);
  }
  if (h - g > 1) std::sort(packed + g, packed + h);
  for (int32_t k = g; k < h; k++, next++) {
    int32_t e = entry_of(packed[k]);
    int32_t from = static_cast<int32_t>(packed[k] >> ENTRY_BITS);
    if (from == next) continue;
    int32_t displaced = display_order[next];
    display_order[next] = e;
    display_order[from] = displaced;
    position[displaced] = from;
  }
  return next;
}

void selection_pass(SortKey key, bool descending, int32_t first, int32_t end) {
  if (end - first < 2) return;
  if (key == KEY_KIND) {
    kind_pass(descending, first, end);
    return;
  }
  // Every entry of the range by its key in the pass's direction: sizes and
  // name keys are numbers, taken the other way round (their bits inverted)
  // for a descending pass.
  const int32_t n = end - first;
  const int key_bytes = key == KEY_SIZE ? 4 : static_cast<int>(NAME_KEY_BYTES);
  const uint64_t key_mask = key == KEY_SIZE ? 0xFFFFFFFFu : NAME_KEY_MASK;
  for (int32_t p = first; p < end; p++) {
    int32_t e = display_order[p];
    position[e] = p;
    uint64_t k = key == KEY_SIZE ? entries.size[e] : name_key(entries.name[e]);
    if (descending) k = ~k & key_mask;
    packed[p - first] = k << ENTRY_BITS | static_cast<uint32_t>(e);
  }
  radix_sort(n, key_bytes);
  int32_t next = first;
  for (int32_t g = 0; g < n;) {
    int32_t h = g + 1;
    while (h < n && packed[h] >> ENTRY_BITS == packed[g] >> ENTRY_BITS) h++;
    // Names of one key that go on past its bytes are ordered by the rest
    // (most often they are one name, which one look finds), and each name
    // is a key of its own.
    const bool longer = key == KEY_NAME && h - g > 1 && entries.name[entry_of(packed[g])].size() >= NAME_KEY_BYTES;
    if (!longer) {
      next = take_entries_of_one_key(g, h, next);
      g = h;
      continue;
    }
    bool one_name = true;
    for (int32_t k = g + 1; k < h && one_name; k++) one_name = strcmp(name_rest(packed[g]), name_rest(packed[k])) == 0;
    if (one_name) {
      next = take_entries_of_one_key(g, h, next);
      g = h;
      continue;
    }
    std::sort(packed + g, packed + h, descending ? rest_after : rest_before);
    for (int32_t a = g; a < h;) {
      int32_t b = a + 1;
      while (b < h && strcmp(name_rest(packed[a]), name_rest(packed[b])) == 0) b++;
      next = take_entries_of_one_key(a, b, next);
      a = b;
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
