// Quick correctness check of what the benchmark measures, run by CTest: the
// ordering of a full table of 8192 entries in every sort mode gives exactly
// the order of the plain selection sort, and copy_file copies every byte.
#include "bench_support.h"

#include "fileops/fileops.h"
#include "model/entries.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

int failures = 0;

void fail(const char* what) {
  fprintf(stderr, "vorpex_bench_check: FAILED: %s\n", what);
  failures++;
}

void check_ordering() {
  const uint32_t seed = 1;
  fill_random_table(seed);
  for (uint8_t sort = 1; sort <= 4; sort++) {
    std::vector<int32_t> expected = reference_order(sort);
    order_entries(sort, entries.count, entries.file_count, entries.folder_count + 2);
    int p = first_difference(expected);
    if (p >= 0) {
      fprintf(stderr, "sort %d: list position %d holds entry %d, the selection sort puts %d there\n", sort, p,
              display_order[p], expected[p]);
      fail("ordering differs from the plain selection sort");
    }
  }
}

void check_copy(const std::string& folder) {
  const uint64_t sizes[] = {0, 1, COPY_CHUNK_BYTES - 1, COPY_CHUNK_BYTES, 3 * 1048576 + 1234};
  for (uint64_t size : sizes) {
    std::string source = folder + "source.bin", destination = folder + "copy.bin";
    if (!write_random_file(source, size, static_cast<uint32_t>(size))) {
      fail("cannot write the source file");
      return;
    }
    // A longer file already in place must end up replaced, not overlaid.
    write_random_file(destination, size + 5000, 7);
    if (copy_file(source, destination) != 1) fail("copy_file reported a failure");
    else if (!same_bytes(source, destination)) fail("the copy differs from the source");
  }
}

} // namespace

int main() {
  check_ordering();
  const char* tmp = getenv("TMPDIR");
  std::string folder = make_temp_folder(tmp && *tmp ? tmp : "/tmp");
  if (folder.empty()) {
    fail("cannot make a temporary folder");
  } else {
    check_copy(folder);
    remove_tree(folder);
  }
  if (failures == 0) puts("vorpex_bench_check: ordering of 8192 entries in modes 1-4 and copy_file: correct");
  return failures == 0 ? 0 : 1;
}
