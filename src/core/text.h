// Numbers as text, the way printf writes them: the settings file, the
// launcher's command line and the settings screen all show them so.
#pragma once

#include <string>

// "%ld" of value.
std::string format_int(long value);
// "%f" of value (six decimals).
std::string format_fixed(double value);
// Whether text is not empty and ends with c.
bool ends_with(const std::string& text, char c);
