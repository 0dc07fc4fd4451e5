// The association reader: any bytes as "vorpex.vqa". The table must hold
// only what a name can match (an ending of one to three bytes without white
// space, a program of one word), never beyond its capacity, and the scan
// that gives files their icons must take it as it is.
#include "common.h"

#include "core/browsing.h"
#include "model/entries.h"
#include "settings/associations.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_work_dir();
  fuzz_write("vorpex.vqa", data, size);
  load_associations();
  fuzz_require(associations.count <= ASSOCIATION_CAPACITY, "the table holds at most its capacity");
  for (int i = 0; i < associations.count; i++) {
    const size_t length = strlen(associations.extension[i]);
    fuzz_require(length >= 1 && length <= 3, "an ending has one to three bytes");
    fuzz_require(strcmp(associations.extension[i], "#") != 0, "a comment is no ending");
    fuzz_require(!associations.program[i].empty(), "every ending has a program");
    for (const std::string& word : {std::string(associations.extension[i]), associations.program[i]})
      fuzz_require(word.find_first_of(" \t\n\v\f\r") == std::string::npos, "words hold no white space");
  }

  current_path = fuzz_work_dir() + "card/";
  scan_directory();
  fuzz_require(entries.count >= 2 && entries.count <= ENTRY_CAPACITY, "the card folder is listed");
  for (int32_t e = 0; e < entries.count; e++)
    fuzz_require(entries.icon[e] <= icon_associated, "every icon is one of the strip");
  return 0;
}
