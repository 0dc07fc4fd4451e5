// The room table holds every line the settings screen's rows give, so that
// a language is judged on all of them, and a line for every tool's name.
#include "ui/text_room.h"

#include "core/browsing.h"
#include "core/layout.h"

#include <gtest/gtest.h>
#include <string.h>

namespace {

TEST(TextRoom, HoldsEveryLineOfTheSettingsRows) { EXPECT_EQ(0, text_rooms_left_out()); }

// Each tool's name shows alone in the notice box while the tool is being
// changed: one line a tool, with the box's room.
TEST(TextRoom, EveryToolNameHasTheNoticeBoxsRoom) {
  const TextRoom* rooms = text_rooms();
  int tool_lines = 0;
  for (int k = 0; k < text_room_count(); k++) tool_lines += strcmp(rooms[k].where, "the tool name box") == 0;
  EXPECT_EQ(tool_lines, TOOL_COUNT);
  for (int tool = 0; tool < TOOL_COUNT; tool++) {
    const Message name = tool_message(static_cast<Tool>(tool));
    int found = 0;
    for (int k = 0; k < text_room_count(); k++) {
      const TextRoom& r = rooms[k];
      if (r.messages[0] != name) continue;
      found++;
      EXPECT_STREQ(r.where, "the tool name box") << tool;
      EXPECT_EQ(r.messages[1], NO_MESSAGE) << tool;
      EXPECT_EQ(r.fixed, 0) << tool;
      EXPECT_EQ(r.room, NOTICE_TEXT_CELLS * GLYPH_W) << tool;
    }
    EXPECT_EQ(found, 1) << tool;
  }
}

} // namespace
