// The number of elements of an array, worked out by the compiler: on the
// lowest floor, so that every floor counts its tables the same way.
#pragma once

#include <stddef.h>

template <typename T, size_t N> inline size_t count_of(const T (&)[N]) { return N; }

// Stops the build unless a table indexed by an enum holds one row for each
// of the enum's count values: a forgotten row would otherwise read as zero.
// The table is defined without a bound (and declared without one outside
// its file), so that its rows make its size.
#define TABLE_HOLDS_ONE_ROW_EACH(table, count)                                                                         \
  typedef char table##_holds_one_row_each[sizeof(table) / sizeof((table)[0]) == static_cast<size_t>(count) ? 1 : -1]
