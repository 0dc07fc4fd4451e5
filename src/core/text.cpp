/*
 * Formats numbers through stack buffers sized for their longest text.
 */
#include "core/text.h"

#include <stdio.h>

std::string format_int(long value) {
  char text[24];
  snprintf(text, sizeof text, "%ld", value);
  return text;
}

std::string format_count(uint64_t value) {
  char digits[24];
  char* first = digits + sizeof digits - 1;
  *first = '\0';
  // Digits come lowest first, so 407 fills the buffer backwards as 7, 0, 4; testing last lets 0
  // give "0".
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return first;
}

std::string format_fixed(double value) {
  // The largest double takes 309 digits before the point.
  char text[320];
  snprintf(text, sizeof text, "%f", value);
  return text;
}

// The empty check must come first: size() - 1 would wrap.
bool ends_with(const std::string& text, char c) { return !text.empty() && text[text.size() - 1] == c; }
