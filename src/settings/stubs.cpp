// Temporary: replaced by the configuration, language and association readers.
#include "settings/associations.h"
#include "settings/config.h"
#include "settings/language.h"
#include "platform/platform.h"
#include "app/shell.h"

// Holds the shared settings and tables, and gives the settings fixed values without reading a
// file. load_settings has to run before load_skin, which darkens the panels by settings.gamma.
Settings settings;
std::string language_list[LANGUAGE_CAPACITY];
uint8_t language_count = 0;
AssociationTable associations;

void load_settings() {
  settings.speed = 66;
  settings.repetition_delay = 10;
  settings.path_start = platform_card_root();
  settings.browse_root = platform_card_root();
  // Channel value 200 becomes 160 in a panel body and, scaled again, 128 in its header.
  settings.gamma = 0.8f;
  settings.sort = 1;
  settings.button_navigate = 12;
  settings.button_validate = 13;
  settings.button_select_file = 14;
  settings.button_change_tool = 15;
  settings.button_use_tool = 13;
  // Comes after path_start is set, since it takes its value from there.
  current_path = settings.path_start;
}
void save_settings() {}
void discover_languages() {}
void load_language(const std::string&) {}
const char* message(int) { return ""; }
bool message_is_set(int) { return false; }
void load_associations() {}
