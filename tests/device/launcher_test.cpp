// The launcher dialogs driven frame by frame with scripted buttons: their
// layout, the clock chosen with the arrows, a start that fails, and real
// starts in a forked child whose program records how it was started.
#include "device/launcher.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "device/clock.h"
#include "model/entries.h"
#include "platform/desktop.h"
#include "platform/script.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/button_event.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/draw.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Builds the clock line from the message table, so the expected text follows the language in use:
// 200 gives the message, a space and "200MHz".
std::string clock_text(int mhz) { return std::string(message(MSG_CPU_CLOCK)) + " " + std::to_string(mhz) + "MHz"; }

// A dialog as drawn: every line centred on its own width, the title box and
// the body framed around the widest line, the black bar on the highlighted
// choice and none on the other.
void expect_dialog(const Pixels& at, const std::vector<std::string>& lines, int title_y, int bar_y, int other_bar_y) {
  // The box is the widest line plus 2 pixels on either side. Rows are 12 pixels apart, so line k
  // has its text at title_y + 2 + 12 * k and its bar at title_y + 12 * k. With seven lines and the
  // title at 78, the two choices are k = 5 and 6 and their bars start at 138 and 150.
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, width(line));
  const int w = widest + 4, x = (320 - w) / 2, n = static_cast<int>(lines.size());
  EXPECT_TRUE(tile_box_at(at, skin.header_tile, x, title_y, w, 11, title_y + 5));
  EXPECT_TRUE(tile_box_at(at, skin.panel_tile, x, title_y + 12, w, 12 * (n - 1), title_y + 13));
  for (int k = 0; k < n; k++)
    EXPECT_TRUE(text_at(at, lines[k], ROW_WHITE, centred(lines[k]), title_y + 2 + 12 * k)) << lines[k];
  // A box wider than the screen has a negative x, so the probed columns are clamped to 0 and 319.
  // The 2 pixel margin keeps these edge columns clear of the text of an unclipped box, which
  // leaves only bar or panel to be found there.
  const int left = std::max(x, 0), right = std::min(x + w, 320) - 1;
  const uint16_t black_px = rgb(0, 0, 0);
  for (int column : {left, right}) {
    // The bar fills a whole 12 pixel row, so its first and last lines are probed.
    EXPECT_EQ(at(column, bar_y), black_px);
    EXPECT_EQ(at(column, bar_y + 11), black_px);
    // The tile is read at the screen's own coordinates: the panel shows the part of the picture
    // that lies at that place, not a copy starting at the box's corner.
    EXPECT_EQ(at(column, other_bar_y + 5), surface_pixel(skin.panel_tile, column, other_bar_y + 5));
  }
}

// The footer: arrows with message 48, the validate button with message 56.
void expect_launcher_footer(const Pixels& at) {
  // The 54 fixed pixels hold the two arrows, the button, the gaps and the margins. The last text
  // starts at fx + 52 + l48, so adding its width and a 2 pixel margin gives exactly fx + f.
  const int l48 = width(message(MSG_CLOCK));
  const int f = l48 + width(message(MSG_OK)) + 54, fx = (320 - f) / 2;
  EXPECT_TRUE(tile_box_at(at, skin.panel_tile, fx, 225, f, 12, 230));
  EXPECT_TRUE(picture_at(at, skin.button_glyphs, GLYPH_LEFT_X, 0, 10, 10, fx + 2, 226));
  EXPECT_TRUE(picture_at(at, skin.button_glyphs, GLYPH_RIGHT_X, 0, 10, 10, fx + 14, 226));
  EXPECT_TRUE(text_at(at, message(MSG_CLOCK), ROW_WHITE, fx + 30, 227));
  EXPECT_TRUE(
      picture_at(at, skin.button_glyphs, button_glyph_x(settings.button_validate), 0, 10, 10, fx + 36 + l48, 226));
  EXPECT_TRUE(text_at(at, message(MSG_OK), ROW_WHITE, fx + 52 + l48, 227));
}

// Looks an index up by name, so the tests don't depend on the order of the scan. It returns -1
// when the name is absent, which callers must rule out before they open a dialog with it.
int32_t entry_named(const std::string& name) {
  for (int32_t e = 0; e < entries.count; e++)
    if (entries.name[e] == name) return e;
  return -1;
}

// A program that writes "$0 $@" and its working directory to record, then
// ends with status 42.
void write_recorder(const std::string& path, const std::string& record, mode_t mode = 0755) {
  // With no arguments the first line still ends in a space after "$0", so a reader can split it at
  // the first space in either case. Status 42 differs from the 90 of a child whose body returned.
  // A mode without execute bits, such as 0644, makes the start fail, even for root.
  write_file(path, "#!/bin/sh\necho \"$0 $@\" > \"" + record + "\"\npwd >> \"" + record + "\"\nexit 42\n");
  chmod(path.c_str(), mode);
}

// Resolves links and drops a trailing slash so that two spellings of one path compare equal. A
// path that doesn't resolve comes back marked, which makes a failed comparison readable.
std::string real(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : "(missing) " + path;
}

std::string working_directory() {
  char here[PATH_MAX];
  return getcwd(here, sizeof here) ? std::string(here) : std::string();
}

// Runs body in a forked child and returns its exit status; a child that
// comes back from body ends with 90.
int run_in_child(const std::function<void()>& body) {
  // Output still buffered at the fork would exist in both processes and could be printed twice.
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    body();
    // _exit leaves without running the exit handlers or the remaining tests of the parent's
    // program in the child.
    _exit(90);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  // A child ended by a signal reports 128 plus its number, for example 139 for signal 11, so a
  // crash can't be taken for the 42 of a recorder. A failed fork or wait gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(LaunchDialog, LinesBoxesChoiceBarsAndFooterFollowTheLayout) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_recorder(card + "prog", dir.path + "unused");
  write_file(card + "notes.txt", "text\n");
  scan_directory();
  const int32_t prog = entry_named("prog");
  ASSERT_GE(prog, 0);
  const std::string document = card + "notes.txt";
  const std::string viewer = dir.path + "tools/viewer";
  struct Case {
    const char* what;
    std::function<void()> open;
    std::vector<std::string> lines;
    int title_y, first_bar, second_bar;
  } table[] = {
      {"launch",
       [&] { launch_program_dialog(prog); },
       {message(MSG_RUN_PROGRAM), "prog", message(MSG_IN_FOLDER), card, clock_text(200), message(MSG_YES),
        message(MSG_NO)},
       78,
       138,
       150},
      {"open with",
       [&] {
         // The document is not an argument of open_with_dialog: it is taken from the shared tool
         // state, so it has to be set before the call.
         tool_state.clip_dir = document;
         open_with_dialog(prog);
       },
       {message(MSG_TOOL_LAUNCH), document, message(MSG_WITH_PROGRAM), card + "prog", message(MSG_COMMAND),
        "prog " + document, clock_text(200), message(MSG_YES), message(MSG_NO)},
       66,
       150,
       162},
      {"associated",
       [&] { open_associated_dialog("notes.txt", viewer.c_str()); },
       {message(MSG_TOOL_LAUNCH), document, message(MSG_WITH_PROGRAM), viewer, clock_text(200), message(MSG_YES),
        message(MSG_NO)},
       78,
       138,
       150},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // The whole script is queued before the dialog opens, because the call returns only once the
    // dialog has closed. The opening press must be released first, or the later press would not
    // count as a new one. The last press falls on the second choice, which closes the dialog
    // without starting anything.
    script_clear();
    hold_opening_press(settings.button_validate); // the browser opened the dialog with it
    script_release(settings.button_validate);
    script_snapshot();
    script_press(BUTTON_DOWN);
    script_snapshot();
    script_release(BUTTON_DOWN);
    script_press(settings.button_validate);
    c.open();
    ASSERT_EQ(script_snapshot_count(), 2);
    expect_dialog(shot(0), c.lines, c.title_y, c.first_bar, c.second_bar);
    expect_dialog(shot(1), c.lines, c.title_y, c.second_bar, c.first_bar);
    expect_launcher_footer(shot(0));
  }
}

TEST(LaunchDialog, ArrowsStepTheClockWhileHeldAndWrapAroundAtBothEnds) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_recorder(card + "prog", dir.path + "unused");
  scan_directory();
  const int32_t prog = entry_named("prog");
  ASSERT_GE(prog, 0);
  // Line 4 of seven (title at 78), placed once for "200MHz".
  const int clock_x = centred(clock_text(200)), clock_y = 78 + 2 + 12 * 4;
  // The first frame steps at once, and stepping repeats when the hold exceeds the delay: at delay
  // 10, 10 frames give 201 and 11 give 202. At delay 1 each held frame steps, so 100 frames right
  // reach 300 and one more wraps to 66. Leftwards, 134 frames reach 66, the next wraps to 300, and
  // 101 more make 199.
  struct Case {
    uint8_t delay;
    int button;
    int held_frames;
    int mhz;
  } table[] = {
      {10, BUTTON_RIGHT, 0, 201}, {10, BUTTON_RIGHT, 10, 201}, {10, BUTTON_RIGHT, 11, 202},
      {10, BUTTON_LEFT, 11, 198}, {1, BUTTON_RIGHT, 100, 300}, {1, BUTTON_RIGHT, 101, 66},
      {1, BUTTON_LEFT, 134, 66},  {1, BUTTON_LEFT, 135, 300},  {1, BUTTON_LEFT, 236, 199},
  };
  for (const Case& c : table) {
    // The delay is a byte, which would print as a character without the cast.
    SCOPED_TRACE(testing::Message() << "delay " << int(c.delay) << " button " << c.button << " held " << c.held_frames);
    settings.repetition_delay = c.delay;
    script_clear();
    hold_opening_press(settings.button_validate);
    script_release(settings.button_validate);
    script_tap(c.button, c.held_frames);
    script_tap(BUTTON_DOWN);
    script_press(settings.button_validate);
    launch_program_dialog(prog);
    // The dialog has closed by now, but its last frame is still on the live screen. The text is
    // expected at the x computed for "200MHz" even when the number has only two digits.
    EXPECT_TRUE(text_at(live(), clock_text(c.mhz), ROW_WHITE, clock_x, clock_y));
  }
}

TEST(LaunchDialog, TheOpeningPressStillHeldStartsNothingUntilItsCounterWraps) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_recorder(card + "tool", dir.path + "unused", 0644); // a start fails and shows the notice
  scan_directory();
  const int32_t tool = entry_named("tool");
  ASSERT_GE(tool, 0);
  const std::string notice = message(MSG_START_FAILED);
  struct Case {
    int held_frames;
    bool started;
  } table[] = {{1, false}, {255, false}, {256, true}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.held_frames);
    script_clear();
    hold_opening_press(settings.button_validate);
    // The button stays down through these frames and the snapshot. The hold is counted in a byte,
    // so 255 frames still read as the old press, while after 256 the count is back at its start
    // and the press passes for a new one.
    script_idle(c.held_frames);
    script_snapshot();
    script_release(settings.button_validate);
    script_tap(BUTTON_DOWN);
    script_press(settings.button_validate);
    launch_program_dialog(tool);
    ASSERT_EQ(script_snapshot_count(), 1);
    EXPECT_EQ(text_at(shot(0), notice, ROW_WHITE, (320 - width(notice)) >> 1, 116), c.started);
  }
}

TEST(LaunchDialog, AFailedStartRestoresClockAndFolderShowsANoticeAndKeepsTheDialog) {
  TempDir dir;
  const std::string card = start_in(dir, "speed: 133\n");
  write_recorder(card + "tool", dir.path + "unused", 0644);
  write_recorder(card + "gone", dir.path + "unused");
  scan_directory();
  const int32_t tool = entry_named("tool"), gone = entry_named("gone");
  ASSERT_GE(tool, 0);
  ASSERT_GE(gone, 0);
  // Removed after the scan, so the list still has the entry while its file is gone.
  unlink((card + "gone").c_str());
  const std::string missing = dir.path + "missing/viewer";
  const std::string start = start_dir;
  ASSERT_EQ(working_directory(), start);
  struct Case {
    const char* what;
    std::function<void()> open;
    Message title;
    int title_y;
  } table[] = {
      {"not executable", [&] { launch_program_dialog(tool); }, MSG_RUN_PROGRAM, 78},
      {"program gone",
       [&] {
         tool_state.clip_dir = card + "notes.txt";
         open_with_dialog(gone);
       },
       MSG_TOOL_LAUNCH, 66},
      {"folder missing", [&] { open_associated_dialog("notes.txt", missing.c_str()); }, MSG_TOOL_LAUNCH, 78},
  };
  const std::string notice = message(MSG_START_FAILED);
  const int notice_x = (320 - width(notice)) >> 1;
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // Each case begins with a clock that is neither the setting nor the one chosen in the dialog,
    // so the register can hold the value for 133 afterwards only if the dialog wrote it.
    set_cpu_clock(300);
    script_clear();
    hold_opening_press(settings.button_validate);
    script_release(settings.button_validate);
    // Moves the dialog's clock from 133 to 134, so restoring the setting differs from keeping the
    // choice.
    script_tap(BUTTON_RIGHT);
    script_snapshot();
    script_press(settings.button_validate);
    script_snapshot();
    script_release(settings.button_validate);
    // These two waits bracket the life of the notice: it is still shown after 2500 ms and gone
    // after 3100 ms.
    script_advance_ms(2500);
    script_idle(1);
    script_snapshot();
    script_advance_ms(600);
    script_idle(2);
    script_snapshot();
    script_tap(BUTTON_DOWN);
    script_press(settings.button_validate);
    c.open();
    ASSERT_EQ(script_snapshot_count(), 4);
    const bool notice_shown[] = {false, true, true, false};
    const std::string title = message(c.title);
    for (int s = 0; s < 4; s++) {
      EXPECT_EQ(text_at(shot(s), notice, ROW_WHITE, notice_x, 116), notice_shown[s]) << s;
      EXPECT_TRUE(text_at(shot(s), title, ROW_WHITE, centred(title), c.title_y + 2)) << s;
    }
    EXPECT_EQ(platform_clock_register(0x910), 0x2E04); // 133 MHz, the setting
    EXPECT_EQ(platform_clock_device_opens(), 1);
    EXPECT_EQ(working_directory(), start);
  }
}

TEST(LaunchDialog, StartsTheChosenProgramInAChildProcess) {
  TempDir dir;
  const std::string card = start_in(dir);
  const std::string record = dir.path + "record.txt";
  make_dir(dir.path + "tools");
  const std::string viewer = dir.path + "tools/viewer";
  write_recorder(card + "prog", record);
  write_recorder(viewer, record);
  // Leaves a decoy: were the program looked up by its bare name in the folder shown, this one
  // would run and the recorded folder would be the card.
  write_recorder(card + "viewer", record); // same name in the folder shown
  write_file(card + "notes.txt", "text\n");
  scan_directory();
  const int32_t prog = entry_named("prog");
  ASSERT_GE(prog, 0);
  const std::string document = card + "notes.txt";
  struct Case {
    const char* what;
    std::function<void()> open;
    std::string zero;    // "$0" as written; empty: any name of the program
    std::string program; // the program that must have run
    std::string args;
    std::string folder; // its working directory
  } table[] = {
      {"launch", [&] { launch_program_dialog(prog); }, "prog", card + "prog", "", card},
      {"open with",
       [&] {
         tool_state.clip_dir = document;
         open_with_dialog(prog);
       },
       "prog", card + "prog", document, card},
      {"associated", [&] { open_associated_dialog("notes.txt", viewer.c_str()); }, "", viewer, document,
       dir.path + "tools"},
      // A relative program path names a file beside this program.
      {"associated, relative", [&] { open_associated_dialog("notes.txt", "tools/viewer"); }, "", viewer, document,
       dir.path + "tools"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // All cases share one record, so an old one must not stand in for a start that never happened.
    unlink(record.c_str());
    const int status = run_in_child([&] {
      script_clear();
      script_set_idle_limit(50);
      hold_opening_press(settings.button_validate);
      script_release(settings.button_validate);
      // Moves the bar to the second choice and back, so the press that follows also shows that the
      // first choice can be reached again.
      script_tap(BUTTON_DOWN);
      script_tap(BUTTON_UP);
      script_press(settings.button_validate);
      c.open();
    });
    EXPECT_EQ(status, 42);
    const std::string text = read_file(record);
    const size_t end_of_first = text.find('\n');
    ASSERT_NE(end_of_first, std::string::npos) << text;
    const std::string first = text.substr(0, end_of_first);
    const std::string cwd = text.substr(end_of_first + 1);
    // The first space ends "$0", so this split relies on program paths without spaces.
    const size_t space = first.find(' ');
    ASSERT_NE(space, std::string::npos) << first;
    const std::string zero = first.substr(0, space);
    EXPECT_EQ(first.substr(space + 1), c.args);
    EXPECT_EQ(cwd, real(c.folder) + "\n");
    if (!c.zero.empty()) {
      EXPECT_EQ(zero, c.zero);
    }
    const std::string cwd_line = cwd.substr(0, cwd.size() - 1);
    // "$0" may be relative, so it is resolved against the recorded folder: "prog" becomes the
    // card's prog. Comparing full paths tells the two programs named viewer apart.
    EXPECT_EQ(real(zero[0] == '/' ? zero : cwd_line + "/" + zero), real(c.program));
  }
}

TEST(LaunchDialog, AProgramPathWiderThanTheScreenIsClippedAtItsEdges) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_file(card + "notes.txt", "text\n");
  scan_directory();
  std::string program;
  for (int k = 0; k < 10; k++) program += "/programs";
  // The box is 586 pixels wide and starts at x = -133, so both of its sides lie off the screen.
  // The file need not exist, since the script leaves by the second choice.
  program += "/viewer"; // 97 characters, 582 pixels
  script_clear();
  hold_opening_press(settings.button_validate);
  script_release(settings.button_validate);
  script_snapshot();
  script_tap(BUTTON_DOWN);
  script_press(settings.button_validate);
  open_associated_dialog("notes.txt", program.c_str());
  ASSERT_EQ(script_snapshot_count(), 1);
  const std::vector<std::string> lines = {
      message(MSG_TOOL_LAUNCH), card + "notes.txt", message(MSG_WITH_PROGRAM), program, clock_text(200),
      message(MSG_YES),         message(MSG_NO)};
  expect_dialog(shot(0), lines, 78, 138, 150);
  // At both screen edges the tiles must show without a border: row 83 lies in the title box, and
  // row 91 in the panel just above its first text.
  for (int x : {0, 319}) {
    EXPECT_EQ(script_snapshot_pixel(0, x, 83), surface_pixel(skin.header_tile, x, 83));
    EXPECT_EQ(script_snapshot_pixel(0, x, 91), surface_pixel(skin.panel_tile, x, 91));
  }
  expect_launcher_footer(shot(0));
}

} // namespace

// The started program inherits no descriptor of Vorpex's: the start
// directory that the launcher keeps open to come back to is closed on exec.
TEST(LaunchDialog, TheStartedProgramInheritsNoDescriptorOfVorpex) {
  TempDir dir;
  const std::string card = start_in(dir);
  const std::string record = dir.path + "descriptors.txt";
  // The shell lists its own descriptors as link targets, one to a line. The redirection opens the
  // record itself, so the list can't be empty if the script ran.
  write_file(card + "prog",
             "#!/bin/sh\nfor f in /proc/$$/fd/*; do readlink \"$f\"; done > \"" + record + "\"\nexit 42\n");
  chmod((card + "prog").c_str(), 0755);
  scan_directory();
  const int32_t prog = entry_named("prog");
  ASSERT_GE(prog, 0);
  const int status = run_in_child([&] {
    script_clear();
    script_set_idle_limit(50);
    hold_opening_press(settings.button_validate);
    script_release(settings.button_validate);
    script_press(settings.button_validate);
    launch_program_dialog(prog);
  });
  ASSERT_EQ(status, 42);
  const std::string open_files = read_file(record);
  EXPECT_FALSE(open_files.empty());
  // The newline restricts the match to a line that ends with the start directory itself. Files
  // below it, such as the record, are expected in the list and don't match.
  EXPECT_EQ(open_files.find(real(dir.path) + "\n"), std::string::npos) << open_files;
}
