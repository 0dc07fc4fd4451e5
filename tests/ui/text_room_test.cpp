// The room table holds every line the settings screen's rows give, so that
// a language is judged on all of them.
#include "ui/text_room.h"

#include <gtest/gtest.h>

namespace {

TEST(TextRoom, HoldsEveryLineOfTheSettingsRows) { EXPECT_EQ(0, text_rooms_left_out()); }

} // namespace
