// The room each message has where the screens draw it, and which messages
// they draw at all. A language file whose texts keep within these lines
// shows every text whole; the shipped languages are tested against them and
// vorpex-check judges any language file by them.
#pragma once

#include "core/message.h"

#include <stddef.h>

// A line of the screen that holds message texts: the widths of its
// messages (6 pixels a character), less the width of a message drawn after
// them where that one's start is what is limited, plus the pixels of what
// else the line holds, must stay within room.
struct TextRoom {
  const char* where;   // the place on the screen, in a translator's words
  Message messages[3]; // messages drawn on the line; NO_MESSAGE for none
  Message minus;       // message whose width is taken away; NO_MESSAGE for none
  int fixed;           // pixels of the rest: digits, values, buttons, gaps
  bool language_name;  // the line also shows the longest installed language name
  int room;            // pixels the line may take
};

// Every line, text_room_count() of them: the fixed lines, and those of the
// settings screen's rows worked out from its row table (ui/settings_rows.h)
// on the first call.
const TextRoom* text_rooms();
int text_room_count();
// The lines of the rows that the table had no room for (or for their
// places' words): when not 0, the table must grow to hold them (their texts
// go unjudged meanwhile).
int text_rooms_left_out();

// Pixels the line takes, given the length in bytes of every message
// (lengths[0 .. message_count - 1]) and of the longest language name.
int text_room_used(const TextRoom& line, const size_t* lengths, int message_count, size_t language_name);

// Whether some screen draws message n (every one but the free ones).
bool message_is_drawn(Message n);
