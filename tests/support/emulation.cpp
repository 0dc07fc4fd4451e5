#include "support/emulation.h"

#include <stdlib.h>
#include <string.h>

bool under_emulation() {
  const char* value = getenv("VORPEX_UNDER_EMULATION");
  return value && *value && strcmp(value, "0") != 0;
}
