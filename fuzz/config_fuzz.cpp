// The configuration reader: any bytes as "vorpex.ini". Every setting must
// end in its range, and what the settings screen would save must read back
// as the same settings.
#include "common.h"

#include "core/browsing.h"
#include "core/settings_record.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"

#include <math.h>

namespace {

// Runs after both loads, so the same limits hold for arbitrary bytes and for the saved settings.
void require_in_range() {
  fuzz_require(settings.speed >= 66 && settings.speed <= 200, "speed in 66..200");
  fuzz_require(settings.repetition_delay >= 1 && settings.repetition_delay <= 100, "repetition delay in 1..100");
  // A NaN fails both comparisons, so it is caught here as well.
  fuzz_require(settings.gamma >= 0.5f && settings.gamma <= 2.0f, "gamma in 0.5..2");
  fuzz_require(settings.sort <= 4, "sort in 0..4");
  fuzz_require(settings.column_2 <= 2, "second column in 0..2");
  fuzz_require(settings.folder_size == 0 || settings.folder_size == 1, "folder size 0 or 1");
  fuzz_require(settings.date_format <= 1, "date format 0 or 1");
  // With no languages listed the limit becomes 1, so only index 0 passes. The skin check has no
  // such fallback and needs at least one skin in the list.
  fuzz_require(settings.language < (language_count > 0 ? language_count : 1), "language within the list");
  fuzz_require(settings.skin < skin_count, "skin within the list");
  // A range test, which relies on the four button constants being consecutive, with A lowest and X
  // highest. Five settings share four buttons, so duplicates are accepted.
  for (uint8_t b : {settings.button_navigate, settings.button_validate, settings.button_select_file,
                    settings.button_change_tool, settings.button_use_tool})
    fuzz_require(b >= BUTTON_A && b <= BUTTON_X, "buttons are A, B, X or Y");
  // The emptiness test comes first because back() is undefined on an empty string.
  fuzz_require(!current_path.empty() && current_path.back() == '/', "the folder shown ends in /");
  fuzz_require(settings.browse_root == "/" || settings.browse_root == platform_card_root(), "browse root");
}

} // namespace

// The fuzzer calls this many times in one process. The file is replaced for each input, but
// globals such as settings and current_path persist from one call to the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_work_dir();
  fuzz_write("vorpex.ini", data, size);
  load_settings();
  require_in_range();

  // Copies are taken because the second load writes to the same globals. current_path lives
  // outside settings and needs its own copy.
  const Settings first = settings;
  const std::string first_path = current_path;
  save_settings();
  load_settings();
  require_in_range();
  fuzz_require(settings.speed == first.speed, "speed read back");
  fuzz_require(settings.repetition_delay == first.repetition_delay, "repetition delay read back");
  fuzz_require(settings.path_start == first.path_start, "start folder read back");
  fuzz_require(current_path == first_path, "folder shown read back");
  fuzz_require(settings.browse_root == first.browse_root, "browse root read back");
  // Gamma is a float and may differ by up to 1e-6 after the round trip; the other settings must
  // match exactly.
  fuzz_require(fabsf(settings.gamma - first.gamma) <= 1e-6f, "gamma read back");
  fuzz_require(settings.sort == first.sort && settings.column_2 == first.column_2, "sort and column read back");
  fuzz_require(settings.folder_size == first.folder_size, "folder size read back");
  fuzz_require(settings.language == first.language && settings.skin == first.skin, "language and skin read back");
  fuzz_require(settings.date_format == first.date_format, "date format read back");
  fuzz_require(settings.quit_dir == first.quit_dir && settings.quit_file == first.quit_file, "quit program read back");
  fuzz_require(settings.button_navigate == first.button_navigate && settings.button_validate == first.button_validate &&
                   settings.button_select_file == first.button_select_file &&
                   settings.button_change_tool == first.button_change_tool &&
                   settings.button_use_tool == first.button_use_tool,
               "buttons read back");
  return 0;
}
