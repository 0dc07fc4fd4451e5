// The Settings record, and the rule of a word a settings line can hold.
#include "core/settings_record.h"

#include <string.h>

Settings settings;

bool setting_word_fits(const char* key, const std::string& value) {
  const size_t key_length = strlen(key);
  if (value.empty() || key_length + 1 + value.size() + 1 > static_cast<size_t>(SETTINGS_LINE_BYTES - 1)) return false;
  for (size_t k = 0; k < value.size(); k++) {
    const unsigned char c = static_cast<unsigned char>(value[k]);
    if (c <= ' ' || c == 0x7F) return false;
  }
  return true;
}
