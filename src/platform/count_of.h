// The number of elements of an array, worked out by the compiler: on the
// lowest floor, so that every floor counts its tables the same way.
#pragma once

#include <stddef.h>

template <typename T, size_t N> inline size_t count_of(const T (&)[N]) { return N; }
