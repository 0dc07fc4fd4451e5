// The settings screen's rows, top to bottom, as data: what kind each row
// is, the setting or byte it edits, the messages it shows, how it is
// measured, what its confirming does and the widest value it can show. The
// settings screen draws, measures, steps and confirms them; text_room works
// out the room of their texts from them.
#pragma once

#include "core/layout.h"
#include "core/message.h"
#include "platform/platform.h"

#include <stdint.h>

#include <string>

// What a row of the screen edits, which says how the arrows step it.
enum RowKind {
  ROW_SETTING, // a number of the settings table: its name, range and step come from there
  ROW_TOGGLE,  // a flag (bool) that right sets and left clears
  ROW_LIST,    // an index (uint8_t) into a list (languages, skins), kept within the list
  ROW_ACTION   // no value: the validate button acts
};
// How a row's value reads after its name.
enum RowValue {
  VALUE_NONE,     // an action: its name alone
  VALUE_NUMBER,   // the setting's number, as the settings file writes it
  VALUE_MESSAGE,  // the message of the value (a value past the last shows the last)
  VALUE_LIST_NAME // the name at the index
};
// Where a row's text is centred: measured once as it reads when the screen
// opens, for each of its values, or with a sample of its widest value.
enum RowMeasure {
  MEASURE_AS_OPENED,
  MEASURE_EACH_VALUE,
  MEASURE_WITH_SAMPLE
};
enum RowAction {
  NO_ACTION,
  SAVE_AND_RESTART,
  SAVE_AND_RETURN,
  RETURN_WITHOUT_SAVING
};

// Whether a row whose values are messages begins with its name: if not,
// the value's message names the row itself ("Sort: name A-Z"), and the row
// is centred for each value apart.
enum RowNaming {
  VALUE_ALONE,
  NAME_AND_VALUE
};

// A value whose text has a room of its own on the row.
struct ValueRoom {
  Message message;
  const char* where; // the value in a translator's words, after the row's
};

struct ScreenRow {
  RowKind kind;
  Message name;            // the name of a row other than a setting's
  void* field;             // the value the row edits (a setting's field, a flag, an index); NULL for an action
  const Message* messages; // VALUE_MESSAGE: the message of each value
  const std::string* list; // ROW_LIST: the names, and how many there are
  const uint8_t* list_count;
  const char* sample;           // MEASURE_WITH_SAMPLE: the widest value
  const ValueRoom* value_rooms; // values with a room of their own (the sample's width)
  const char* where;            // the row in a translator's words, after "settings row N"
  RowValue value;
  int message_count;
  RowMeasure measure;
  RowAction action;
  int widest_cells;     // characters of the widest number or skin name the row shows
  int value_room_count; // entries of value_rooms
  bool named;           // the row begins with its name (a setting's from the settings table)
  const char* word;     // the row's name in scripts (a setting's is its key without the colon)
};

// The name a row shows: a setting's row has its setting's (the settings
// table's, settings/config.h), any other row its own.
Message row_name(const ScreenRow& r);

// The most rows the screen has room for: the title bar is the row above
// the first, and the last ends within the screen.
const int SCREEN_ROW_CAPACITY = (SCREEN_H - SETTINGS_FIRST_ROW_Y) / ROW_HEIGHT;
// The rows, top to bottom, screen_row_count() of them (the table's own
// count, at most SCREEN_ROW_CAPACITY): made on the first call. A row's
// number on the screen is its place here, from 1.
const ScreenRow* screen_rows();
int screen_row_count();
// Whether the row is named word in scripts: a setting's row by its key
// without the colon ("sort"), another by its own word ("save_and_return").
bool row_is_named(const ScreenRow& r, const std::string& word);
// The place of the row named word, from 0, or -1 when no row is.
int screen_row_named(const std::string& word);

// Whether a row holds what its kind needs: a setting, a toggle or a list
// has a field (a setting's in the settings table, a list's names and count)
// and no action; an action has an action and no field; its value reads as
// its kind can show one. The table is made at run time, where no compiler
// sees it: the screen shows a row that does not fit by its name alone and
// lets no button act on it, rather than write through a field it lacks.
bool row_fits_its_kind(const ScreenRow& r);
