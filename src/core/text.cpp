#include "core/text.h"

#include <stdio.h>

std::string format_int(long value) {
  char text[24];
  snprintf(text, sizeof text, "%ld", value);
  return text;
}

std::string format_fixed(double value) {
  // The largest double takes 309 digits before the point.
  char text[320];
  snprintf(text, sizeof text, "%f", value);
  return text;
}

bool ends_with(const std::string& text, char c) { return !text.empty() && text[text.size() - 1] == c; }
