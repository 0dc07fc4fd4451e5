// The settings screen's rows (see settings_rows.h).
#include "ui/settings_rows.h"

#include "core/settings_record.h"
#include "model/entries.h"
#include "settings/language.h"
#include "skins/skin.h"

#include <stddef.h>

namespace {

// Fills the table that describes the settings screen row by row, with the message arrays its rows
// point to. A row holds the address of the settings field it edits, not a copy of the value. The
// counts beside the pointers are written by hand and must match the arrays, since all_rooms in
// text_room.cpp loops up to them. There a row with messages and no sample gives one line for each
// message, while other rows give one line sized by the sample or widest_cells, plus one for each
// value room.
const Message start_folder_messages[2] = {MSG_KEEP_START_FOLDER, MSG_START_HERE};
// Indexed by the stored byte, so the order is fixed: 0 (left) reads month first and 1 (right) day
// first.
const Message date_format_messages[2] = {MSG_MONTH_FIRST, MSG_DAY_FIRST};

// The order here is free, because each entry carries its own message and is not looked up by the
// setting's value. Each text is held to the width of the row's sample: "JJ MM AAAA" is 10
// characters, so at 6 pixels each the room is 60 pixels.
const ValueRoom date_format_rooms[2] = {{MSG_DAY_FIRST, "settings row 9 (the date format, day first)"},
                                        {MSG_MONTH_FIRST, "settings row 9 (the date format, month first)"}};

} // namespace

// The rows, top to bottom.
const ScreenRow screen_rows[SCREEN_ROW_COUNT] = {
    {ROW_SETTING, NO_MESSAGE, &settings.speed, NULL, NULL, NULL, NULL, NULL, "settings row 1 with the clock 200",
     VALUE_NUMBER, 0, MEASURE_AS_OPENED, NO_ACTION, 3, 0, true},
    {ROW_SETTING, NO_MESSAGE, &settings.repetition_delay, NULL, NULL, NULL, NULL, NULL,
     "settings row 2 with the delay 100", VALUE_NUMBER, 0, MEASURE_AS_OPENED, NO_ACTION, 3, 0, true},
    {ROW_SETTING, NO_MESSAGE, &settings.gamma, NULL, NULL, NULL, NULL, NULL, "settings row 3 with the gamma 2.009999",
     VALUE_NUMBER, 0, MEASURE_AS_OPENED, NO_ACTION, 8, 0, true},
    {ROW_SETTING, NO_MESSAGE, &settings.sort, sort_messages, NULL, NULL, NULL, NULL, "settings row 4", VALUE_MESSAGE,
     SORT_MODE_COUNT, MEASURE_EACH_VALUE, NO_ACTION, 0, 0, false},
    {ROW_SETTING, NO_MESSAGE, &settings.column_2, column_messages, NULL, NULL, NULL, NULL,
     "settings row 5 with the column name", VALUE_MESSAGE, SECOND_COLUMN_COUNT, MEASURE_AS_OPENED, NO_ACTION, 0, 0,
     true},
    {ROW_TOGGLE, NO_MESSAGE, &settings.save_current_as_start, start_folder_messages, NULL, NULL, NULL, NULL,
     "settings row 6", VALUE_MESSAGE, 2, MEASURE_EACH_VALUE, NO_ACTION, 0, 0, false},
    {ROW_LIST, MSG_LANGUAGE, &settings.language, NULL, language_list, &language_count, NULL, NULL,
     "settings row 7 with the longest language name", VALUE_LIST_NAME, 0, MEASURE_AS_OPENED, NO_ACTION, 0, 0, true},
    // Skin names of up to 16 characters.
    {ROW_LIST, MSG_SKIN, &settings.skin, NULL, skin_list, &skin_count, NULL, NULL, "settings row 8 with a skin name",
     VALUE_LIST_NAME, 0, MEASURE_AS_OPENED, NO_ACTION, 16, 0, true},
    // The screen is laid out for a date format of ten characters after the
    // row's name: a longer one runs past the panel.
    {ROW_TOGGLE, MSG_DATE_FORMAT, &settings.date_format, date_format_messages, NULL, NULL, "JJ MM AAAA",
     date_format_rooms, "settings row 9 with the date format", VALUE_MESSAGE, 2, MEASURE_WITH_SAMPLE, NO_ACTION, 0, 2,
     true},
    {ROW_ACTION, MSG_SAVE_AND_RESTART, NULL, NULL, NULL, NULL, NULL, NULL, "settings row 10", VALUE_NONE, 0,
     MEASURE_AS_OPENED, SAVE_AND_RESTART, 0, 0, true},
    {ROW_ACTION, MSG_SAVE_AND_RETURN, NULL, NULL, NULL, NULL, NULL, NULL, "settings row 11", VALUE_NONE, 0,
     MEASURE_AS_OPENED, SAVE_AND_RETURN, 0, 0, true},
    {ROW_ACTION, MSG_RETURN_WITHOUT_SAVING, NULL, NULL, NULL, NULL, NULL, NULL, "settings row 12", VALUE_NONE, 0,
     MEASURE_AS_OPENED, RETURN_WITHOUT_SAVING, 0, 0, true},
};
