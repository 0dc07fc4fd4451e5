// Numbers as text, the way printf writes them: the settings file, the
// launcher's command line and the settings screen all show them so.
#pragma once

#include <stdint.h>
#include <string>

// "%ld" of value.
std::string format_int(long value);
// The decimal digits of a 64-bit count, which "%ld" cannot take where a
// long has 32 bits.
std::string format_count(uint64_t value);
// "%f" of value (six decimals).
std::string format_fixed(double value);
// Whether text is not empty and ends with c.
bool ends_with(const std::string& text, char c);
