// The browser's frame loop driven frame by frame with scripted buttons:
// which part of the screen each frame pushes, and the hold-counter repeat.
#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/buttons.h"
#include "platform/desktop.h"
#include "platform/script.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace {

// In SDL 1.2 an update rectangle of four zeros asks for the entire screen, so that is the form a
// whole push takes here.
bool last_push_was_whole() {
  int x, y, w, h;
  platform_last_update(&x, &y, &w, &h);
  return x == 0 && y == 0 && w == 0 && h == 0;
}

// The list area covers columns 3 to 317 and rows 24 to 221. The four numbers must match exactly,
// so a push of a smaller part fails too.
bool last_push_was_list() {
  int x, y, w, h;
  platform_last_update(&x, &y, &w, &h);
  return x == 3 && y == 24 && w == 315 && h == 198;
}

TEST(FrameLoop, WholeScreenAfterAScanOrAToolChangeListAreaOtherwise) {
  TempDir dir;
  start_in(dir);
  browser_frame();
  EXPECT_TRUE(last_push_was_whole());
  browser_frame();
  EXPECT_TRUE(last_push_was_list());
  script_tap(settings.button_change_tool);
  browser_frame(); // the press changes the tool
  browser_frame();
  EXPECT_TRUE(last_push_was_whole());
  browser_frame();
  EXPECT_TRUE(last_push_was_list());
  scan_directory();
  browser_frame();
  EXPECT_TRUE(last_push_was_whole());
}

TEST(FrameLoop, HeldDirectionMovesOncePausesThenMovesEveryFrame) {
  TempDir dir;
  std::string card = start_in(dir, "repetition_delay: 3\n");
  for (int k = 0; k < 30; k++) write_file(card + "f" + std::to_string(k), "");
  scan_directory();
  ASSERT_EQ(settings.repetition_delay, 3);
  // With a delay of 3, a hold makes 1 + max(0, idle_frames - 3) moves: 3 idle frames still give 1,
  // 4 give 2, and 8 give 1 + 5 = 6.
  struct Case {
    int idle_frames;
    int moves;
  } table[] = {{0, 1}, {3, 1}, {4, 2}, {8, 6}};
  for (const Case& c : table) {
    // Each row counts its moves from the top of the list, so the scan has to bring the cursor back
    // to 0 first.
    scan_directory();
    script_press(BUTTON_DOWN);
    script_idle(c.idle_frames);
    script_release(BUTTON_DOWN);
    script_idle(5);
    run_frames();
    EXPECT_EQ(browser_view.cursor, c.moves) << c.idle_frames;
    // A count left over after the release would shorten the pause of the next hold.
    EXPECT_EQ(browser_loop.hold.frames, 0u);
  }
}

TEST(FrameLoop, EventsTheConsoleNeverSendsDoNotBreakAHeldButton) {
  TempDir dir;
  std::string card = start_in(dir, "repetition_delay: 2\n");
  for (int k = 0; k < 30; k++) write_file(card + "f" + std::to_string(k), "");
  scan_directory();
  // No release is scripted, so the button stays held through the frames and foreign events below.
  script_press(BUTTON_DOWN);
  script_idle(1);
  run_frames(0);
  SDL_Event motion;
  motion.type = SDL_MOUSEMOTION;
  SDL_PushEvent(&motion);
  SDL_Event key;
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F5; // no console button
  SDL_PushEvent(&key);
  for (int k = 0; k < 4; k++) browser_frame();
  // Press, one idle frame, then four more frames held: 1 + (5 - 2) moves.
  EXPECT_EQ(browser_view.cursor, 4);
}

TEST(FrameLoop, DesktopKeysBecomeConsoleButtons) {
  TempDir dir;
  std::string card = start_in(dir);
  for (int k = 0; k < 5; k++) write_file(card + "f" + std::to_string(k), "");
  scan_directory();
  SDL_Event key;
  key.type = SDL_KEYDOWN;
  key.key.state = SDL_PRESSED;
  key.key.keysym.sym = SDLK_KP2;
  // SDL copies the event into its queue, so the same variable can be changed and pushed again for
  // the release.
  SDL_PushEvent(&key);
  browser_frame();
  EXPECT_EQ(event_record.type, SDL_JOYBUTTONDOWN);
  EXPECT_EQ(event_record.jbutton.button, BUTTON_DOWN);
  key.type = SDL_KEYUP;
  key.key.state = SDL_RELEASED;
  SDL_PushEvent(&key);
  browser_frame();
  EXPECT_EQ(event_record.type, SDL_JOYBUTTONUP);
  // The press moved the cursor once and the release added nothing.
  EXPECT_EQ(browser_view.cursor, 1);
}

} // namespace
