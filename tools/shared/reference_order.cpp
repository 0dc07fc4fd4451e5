/*
 * Sorts indices into the entry table, not the entries themselves. reference_order starts from the
 * table's order and has ref_pass reorder ranges of it, one key at a time. The first pass groups
 * the entries by kind, and the next two sort each group. Entries before FIRST_CONTENT_ENTRY keep
 * their place.
 */
#include "shared/reference_order.h"

#include "model/entries.h"

#include <string.h>

#include <utility>

namespace {

enum RefKey {
  REF_KIND,
  REF_NAME,
  REF_SIZE
};

int ref_compare(RefKey key, int32_t a, int32_t b) {
  if (key == REF_KIND) return static_cast<int>(entries.kind[a]) - static_cast<int>(entries.kind[b]);
  if (key == REF_NAME) return strcmp(entries.name[a].c_str(), entries.name[b].c_str());
  return entries.size[a] < entries.size[b] ? -1 : entries.size[a] > entries.size[b] ? 1 : 0;
}

void ref_pass(std::vector<int32_t>& order, RefKey key, bool descending, int first, int end) {
  for (int i = first; i < end - 1; i++) {
    int best = i;
    for (int j = i + 1; j < end; j++) {
      int c = ref_compare(key, order[j], order[best]);
      if (descending ? c > 0 : c < 0) best = j;
    }
    // The swap is not stable: keys 2a, 2b, 1 become 1, 2b, 2a, so a stable sort would order equal
    // keys differently.
    if (best != i) std::swap(order[i], order[best]);
  }
}

} // namespace

std::vector<int32_t> reference_order(uint8_t sort) {
  // The folders' and the files' bounds, which never reach past the table.
  const int n = entries.count, first = FIRST_CONTENT_ENTRY;
  // f ends the folders when they come first (ascending modes), g the files when they do
  // (descending).
  int f = first + entries.folder_count, g = first + entries.file_count;
  if (f > n) f = n;
  if (g > n) g = n;
  std::vector<int32_t> order(n);
  for (int p = 0; p < n; p++) order[p] = p;
  switch (sort) {
  case name_ascending:
    ref_pass(order, REF_KIND, true, first, n);
    ref_pass(order, REF_NAME, false, first, f);
    ref_pass(order, REF_NAME, false, f, n);
    break;
  case size_ascending:
    ref_pass(order, REF_KIND, true, first, n);
    ref_pass(order, REF_NAME, false, first, f);
    ref_pass(order, REF_SIZE, false, f, n);
    break;
  case name_descending:
    ref_pass(order, REF_KIND, false, first, n);
    ref_pass(order, REF_NAME, true, first, g);
    ref_pass(order, REF_NAME, true, g, n);
    break;
  case size_descending:
    ref_pass(order, REF_KIND, false, first, n);
    // Only files are sorted by size; folders go by name.
    ref_pass(order, REF_SIZE, true, first, g);
    ref_pass(order, REF_NAME, true, g, n);
    break;
  default: break;
  }
  return order;
}
