// The ordering: the examples of every mode, and the exact order of a plain
// selection sort (the reference the benchmark holds it to as well,
// tools/shared/reference_order.h) on random tables full of equal keys.
#include "model/entries.h"

#include "shared/reference_order.h"

#include <gtest/gtest.h>
#include <string.h>

#include <random>
#include <vector>

namespace {

// The tests fill the global entry table by hand, let order_entries write display_order for one of
// the modes 0 to 4, and read the result through it: display_order[p] is the table index shown at
// position p. Entries 0 and 1 stand for the dot entries and are left out of the folder counter,
// which is why 2 is added to it on each call. A slow reference sort computes the same order
// independently, and the two must agree even among equal keys.
struct Item {
  const char* name;
  EntryKind kind;
  uint32_t size;
};

// Fills the table as a scan would: entries 0 and 1 are "." and "..".
void fill(const std::vector<Item>& items) {
  // The table is shared by all the tests, and the counters decide where its sections are cut, so
  // they must start from zero.
  entries.count = 0;
  entries.file_count = 0;
  entries.folder_count = 0;
  std::vector<Item> all = {{".", kind_folder, 4096}, {"..", kind_folder, 4096}};
  all.insert(all.end(), items.begin(), items.end());
  for (const Item& it : all) {
    int i = entries.count++;
    entries.name[i] = it.name;
    entries.kind[i] = it.kind;
    entries.size[i] = it.size;
    if (it.kind == kind_file) entries.file_count++;
    if (it.kind == kind_folder && i >= 2) entries.folder_count++;
  }
}

// Needs a filled table. The entries stay where they are; only display_order is read to put the
// names in sequence.
std::vector<std::string> ordered(uint8_t sort) {
  order_entries(sort, entries.count, entries.file_count, entries.folder_count + 2);
  std::vector<std::string> names;
  for (int p = 0; p < entries.count; p++) names.push_back(entries.name[display_order[p]]);
  return names;
}

using Names = std::vector<std::string>;

TEST(Ordering, ExamplesOfEveryMode) {
  fill({{"Beta", kind_folder, 0},
        {"zeta", kind_file, 3},
        {"Alpha", kind_folder, 0},
        {"alpha", kind_file, 9},
        {"beta", kind_file, 1}});
  EXPECT_EQ(ordered(0), (Names{".", "..", "Beta", "zeta", "Alpha", "alpha", "beta"}));
  EXPECT_EQ(ordered(1), (Names{".", "..", "Alpha", "Beta", "alpha", "beta", "zeta"}));
  EXPECT_EQ(ordered(2), (Names{".", "..", "Alpha", "Beta", "beta", "zeta", "alpha"}));
  EXPECT_EQ(ordered(3), (Names{".", "..", "zeta", "beta", "alpha", "Beta", "Alpha"}));
  EXPECT_EQ(ordered(4), (Names{".", "..", "alpha", "zeta", "beta", "Beta", "Alpha"}));

  fill({{"a", kind_file, 5}, {"b", kind_file, 5}, {"c", kind_file, 1}});
  EXPECT_EQ(ordered(2), (Names{".", "..", "c", "b", "a"})); // equal sizes end reversed

  fill({{"ten", kind_file, 10}, {"big", kind_file, 300}, {"seven", kind_file, 7}});
  EXPECT_EQ(ordered(4), (Names{".", "..", "big", "ten", "seven"}));

  // Other kinds take their place by number: pipes (6) before folders (2),
  // kind 0 after files, for the ascending modes.
  fill({{"f", kind_file, 1}, {"zero", kind_other, 0}, {"d", kind_folder, 0}, {"pipe", kind_fifo, 0}});
  std::vector<std::string> names = ordered(1);
  EXPECT_EQ(names[2], "pipe");
  EXPECT_EQ(names.back(), "zero");
}

TEST(Ordering, SameOrderAsThePlainSelectionSort) {
  std::mt19937 random(20261215);
  const EntryKind kinds[] = {kind_file,   kind_file,  kind_file, kind_folder,
                             kind_folder, kind_other, kind_fifo, kind_socket};
  // Short names, and long ones sharing their first eight bytes.
  static const char* const names[] = {"a",  "b",        "B",         "zz",        "0",
                                      "ab", "abcdefgh", "abcdefghX", "abcdefghY", "abcdefghij"};
  for (int round = 0; round < 60; round++) {
    int n = 2 + static_cast<int>(random() % (round < 50 ? 40 : round < 58 ? 700 : ENTRY_CAPACITY - 2));
    std::vector<Item> items;
    for (int k = 2; k < n; k++)
      items.push_back({names[random() % 10], kinds[random() % 8], static_cast<uint32_t>(random() % 4)});
    fill(items);
    // An entry 1 whose status could not be read, now and then.
    if (round % 7 == 3) entries.kind[1] = kind_other;
    for (uint8_t sort = 0; sort <= 4; sort++) {
      order_entries(sort, entries.count, entries.file_count, entries.folder_count + 2);
      std::vector<int32_t> expected = reference_order(sort);
      std::vector<int32_t> got(display_order, display_order + entries.count);
      ASSERT_EQ(got, expected) << "round " << round << " sort " << int(sort) << " n " << n;
    }
  }
}

TEST(Ordering, FirstTwoPositionsNeverMove) {
  // In byte order "!" and "-" come before ".", so a sort that included the first two positions
  // would move them.
  fill({{"..a", kind_folder, 0}, {"-", kind_file, 0}, {"!", kind_folder, 0}});
  for (uint8_t sort = 0; sort <= 4; sort++) {
    order_entries(sort, entries.count, entries.file_count, entries.folder_count + 2);
    EXPECT_EQ(display_order[0], 0);
    EXPECT_EQ(display_order[1], 1);
  }
}

} // namespace
