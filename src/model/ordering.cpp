// Ordering of the entry table for display. Every pass is a selection sort
// over a range of list positions: position i receives the leftmost best key
// among positions i..end, swapped in from where it stands. The picks are
// found with a tournament tree over the positions of the range (ties go to
// the left), so a pass costs O(n log n) yet yields exactly the order of the
// plain selection sort, equal keys included.
#include "model/entries.h"

#include <string.h>

namespace {

enum SortKey { KEY_KIND, KEY_NAME, KEY_SIZE };

int compare(SortKey key, int32_t a, int32_t b) {
  switch (key) {
  case KEY_KIND:
    return static_cast<int>(entries.kind[a]) - static_cast<int>(entries.kind[b]);
  case KEY_NAME:
    return strcmp(entries.name[a].c_str(), entries.name[b].c_str());
  case KEY_SIZE:
    return entries.size[a] < entries.size[b] ? -1 : entries.size[a] > entries.size[b] ? 1 : 0;
  }
  return 0;
}

constexpr int LEAVES = ENTRY_CAPACITY; // a power of two
int32_t tree[2 * LEAVES];              // list positions; -1 is an empty slot

struct Pass {
  SortKey key;
  bool descending;
  int32_t first; // list position of leaf 0
  int leaves;    // leaves in use, a power of two
};

// The winner of two positions: the one whose key comes first in the pass's
// direction, the left one (the smaller position) when the keys are equal.
int32_t winner(const Pass& pass, int32_t left, int32_t right) {
  if (left < 0) return right;
  if (right < 0) return left;
  int c = compare(pass.key, display_order[left], display_order[right]);
  if (pass.descending) c = -c;
  return c <= 0 ? left : right;
}

void replay(const Pass& pass, int node) {
  for (node /= 2; node >= 1; node /= 2) tree[node] = winner(pass, tree[2 * node], tree[2 * node + 1]);
}

void selection_pass(SortKey key, bool descending, int32_t first, int32_t end) {
  if (end - first < 2) return;
  Pass pass{key, descending, first, 1};
  while (pass.leaves < end - first) pass.leaves *= 2;
  for (int k = 0; k < pass.leaves; k++) tree[pass.leaves + k] = first + k < end ? first + k : -1;
  for (int node = pass.leaves - 1; node >= 1; node--) tree[node] = winner(pass, tree[2 * node], tree[2 * node + 1]);

  for (int32_t i = first; i < end - 1; i++) {
    int32_t best = tree[1];
    if (best != i) {
      int32_t kept = display_order[i];
      display_order[i] = display_order[best];
      display_order[best] = kept;
      replay(pass, pass.leaves + (best - first));
    }
    tree[pass.leaves + (i - first)] = -1;
    replay(pass, pass.leaves + (i - first));
  }
}

} // namespace

void order_entries(uint8_t sort, int32_t count, int32_t file_count, int32_t folder_bound) {
  for (int32_t p = 0; p < count; p++) display_order[p] = p;
  if (sort == listing_order) return;
  const int32_t n = count;
  // The bounds count folders and files; they never reach past the table.
  const int32_t f = folder_bound < n ? folder_bound : n;
  const int32_t g = file_count + 2 < n ? file_count + 2 : n;
  switch (sort) {
  case name_ascending:
    selection_pass(KEY_KIND, true, 2, n);
    selection_pass(KEY_NAME, false, 2, f);
    selection_pass(KEY_NAME, false, f, n);
    break;
  case size_ascending:
    selection_pass(KEY_KIND, true, 2, n);
    selection_pass(KEY_NAME, false, 2, f);
    selection_pass(KEY_SIZE, false, f, n);
    break;
  case name_descending:
    selection_pass(KEY_KIND, false, 2, n);
    selection_pass(KEY_NAME, true, 2, g);
    selection_pass(KEY_NAME, true, g, n);
    break;
  case size_descending:
    selection_pass(KEY_KIND, false, 2, n);
    selection_pass(KEY_SIZE, true, 2, g);
    selection_pass(KEY_NAME, true, g, n);
    break;
  default:
    break;
  }
}
