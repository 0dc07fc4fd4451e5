// The settings screen driven frame by frame with scripted buttons: its box
// and rows as measured when it opens, the cursor, every row's values and
// bounds, the hold counter, and the three ways out (save and restart in a
// forked child, save and return, return without saving).
#include "screens/settings_screen.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/layout.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/script.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/button_event.h"
#include "support/dialog_driver.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/draw.h"
#include "ui/settings_rows.h"

#include <fcntl.h>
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

std::string msg(Message n) { return message(n); }
// One blank joins a message and its value, so "Gamma:" and "0.800000" would give "Gamma:
// 0.800000". The screen must join them the same way, as the checks compare the whole text.
std::string with(Message n, const std::string& value) { return msg(n) + " " + value; }
// The date row takes its x from this fixed placeholder and not from the order it shows, so
// switching between day first and month first leaves the start of the text where it was.
std::string date_measure() { return with(MSG_DATE_FORMAT, "JJ MM AAAA"); }

// The row named word on the screen, from 1 as the screen counts them; 0,
// which no row is, when no row has the name.
int row_of(const char* word) {
  // The search counts places from 0 and gives a negative number when nothing matches. The check
  // reports that without ending the test, and the 1 added turns a result of -1 into row 0.
  const int place = screen_row_named(word);
  EXPECT_GE(place, 0) << "no settings row is named " << word;
  return place + 1;
}
// Rows count from 1, so the number of rows is also the number of the last one.
int last_row() { return screen_row_count(); }
// The top of a row, and the top of its text.
int row_top(int row) { return SETTINGS_FIRST_ROW_Y + ROW_HEIGHT * (row - 1); }
// Row 0 is accepted too: it gives the place of the title, one row height above the first row.
int row_y(int row) { return row_top(row) + TEXT_DY; }
// A language file's line that sets message n.
std::string line_of(Message n, const std::string& text) { return std::to_string(n) + ": " + text + "\n"; }

// The two texts are kept apart because a value can change after its row was placed. A speed row
// opened at 99 and moved to 100 shows the longer text at the x worked out for the shorter one.
struct Row {
  std::string shown;    // the text the row shows
  std::string measured; // the text its x was measured from
};

// The rows as the screen opens with the current settings, each at the
// place of its name.
std::vector<Row> opening_rows() {
  // "%f" writes six decimals, so the default 0.8f becomes "0.800000", the form the gamma row is
  // compared with.
  char gamma[32];
  snprintf(gamma, sizeof gamma, "%f", static_cast<double>(settings.gamma));
  // The texts are keyed by row name and not by position, so the order of this table does not
  // matter: the screen's own order decides where each one lands.
  const std::pair<const char*, std::string> shown[] = {
      {"speed", with(MSG_CPU_CLOCK_MHZ, std::to_string(settings.speed))},
      {"repetition_delay", with(MSG_REPEAT_DELAY, std::to_string(settings.repetition_delay))},
      {"gamma", with(MSG_GAMMA, gamma)},
      {"sort", msg(sort_message(settings.sort))},
      {"column_2", with(MSG_SECOND_COLUMN, msg(column_message(settings.column_2)))},
      {"save_current_as_start", msg(MSG_KEEP_START_FOLDER)},
      {"language", with(MSG_LANGUAGE, language_list[settings.language])},
      {"skin", with(MSG_SKIN, skin_list[settings.skin])},
      {"date_format", with(MSG_DATE_FORMAT, msg(settings.date_format == DAY_FIRST ? MSG_DAY_FIRST : MSG_MONTH_FIRST))},
      {"save_and_restart", msg(MSG_SAVE_AND_RESTART)},
      {"save_and_return", msg(MSG_SAVE_AND_RETURN)},
      {"return_without_saving", msg(MSG_RETURN_WITHOUT_SAVING)},
  };
  // Places start with a text no row shows. A row added to the screen but not to the table above
  // then fails its text check instead of passing unseen.
  std::vector<Row> rows(screen_row_count(), Row{"(no row shows this)", "(no row shows this)"});
  for (const auto& row : shown) {
    const int place = row_of(row.first) - 1;
    // For a name the screen lacks, row_of has already reported the failure and the place is -1,
    // which must not be used as an index.
    if (place >= 0) rows[static_cast<size_t>(place)] = {row.second, row.second};
  }
  // The loop gave the date row its shown text as measure. This puts the placeholder in its stead,
  // so it has to come after the loop.
  rows[static_cast<size_t>(row_of("date_format") - 1)].measured = date_measure();
  return rows;
}

// A count of zero or less plays nothing, which leave_from relies on when the cursor is already on
// the row it wants.
void taps(int button, int n) {
  for (int k = 0; k < n; k++) script_tap(button);
}

// From a row, down to "Return without saving" and out.
void leave_from(int row) {
  // The number of downs is the distance between the two rows: 11 from row 1 when the way out is
  // row 12, none from row 12 itself. The row passed must be the one the cursor is on at that point
  // of the script, or the validate falls on another row.
  taps(BUTTON_DOWN, row_of("return_without_saving") - row);
  script_tap(settings.button_validate);
}

// Settings as the shipped defaults leave them.
void reset_settings() {
  // These globals outlive a run of the screen, even one left without saving, so tests that depend
  // on the starting values call this before each case. The delay of 10 is what the frame counts in
  // the held button cases are worked out from.
  settings.speed = 66;
  settings.repetition_delay = 10;
  settings.gamma = 0.8f;
  settings.sort = name_ascending;
  settings.column_2 = COLUMN_SIZE;
  settings.language = 0;
  settings.skin = 0;
  settings.date_format = MONTH_FIRST;
}

// The script stands in for the program: it writes its name and arguments, then its working folder,
// and ends with status 42. A child process that was replaced by it is known by that status, which
// the test code itself never exits with.
void write_recorder(const std::string& path, const std::string& record) {
  write_file(path, "#!/bin/sh\necho \"$0 $@\" > \"" + record + "\"\npwd >> \"" + record + "\"\nexit 42\n");
  // Without the execute bits the file could not be started, and a restart would look like one that
  // had failed.
  chmod(path.c_str(), 0755);
}

// Resolves links, so that a temporary folder reached through one compares equal to what pwd
// prints. A path that does not resolve gives a text that no folder printed by pwd can equal, and
// the failure then names the path.
std::string real(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : "(missing) " + path;
}

// What the program prints to standard output while body runs.
std::string printed_while(const std::function<void()>& body, const std::string& file) {
  // Text still in the buffer from before must go out first, or it would end up in the file and be
  // counted as printed by body.
  fflush(stdout);
  // Keeps a second descriptor on the real standard output, the one way back to it once descriptor
  // 1 is pointed at the file.
  const int saved = dup(1);
  const int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(into, 1);
  close(into);
  body();
  // What body printed may still be in the buffer. It has to be flushed while descriptor 1 is the
  // file, since after the next line it would go to the real output and be missing from the result.
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  return read_file(file);
}

// The search goes on one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa".
int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

// Each case makes one text long, or none, and names the text the box must be as wide as. The
// expected box, rows and text positions are worked out from that and compared with the pixels of
// the frame shown at opening.
TEST(SettingsScreen, BoxAndRowsFollowTheTextsMeasuredAtOpening) {
  TempDir dir;
  start_in(dir);
  struct Case {
    const char* what;
    std::string lines; // messages of the language in use over the shipped ones
    // A function and not a string, because the table is built before any variant is loaded. Called
    // after load_language, it gives the text in the language the case is about.
    std::function<std::string()> widest;
  } table[] = {
      {"shipped texts", "", [] { return msg(MSG_SORT_SIZE_UP); }},
      {"message 33 widest, though row 6 shows 32",
       line_of(MSG_START_HERE, "Start_from_the_folder_shown_now,_next_time"), [] { return msg(MSG_START_HERE); }},
      {"sort text widest, though another is shown",
       line_of(MSG_SORT_SIZE_DOWN, "Sort:_largest_first,_then_files,_then_folders"),
       [] { return msg(MSG_SORT_SIZE_DOWN); }},
      {"date row measured with a placeholder", line_of(MSG_DATE_FORMAT, "Order_of_the_parts_of_a_date:"),
       [] { return date_measure(); }},
      {"values not shown do not count",
       line_of(MSG_TIME, "Date_of_the_last_change_to_the_file") +
           line_of(MSG_MONTH_FIRST, "month,_then_day,_then_the_year"),
       [] { return msg(MSG_SORT_SIZE_UP); }},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    reset_settings();
    // The file is written anew from the English texts for each case, so the long text of one case
    // does not widen the box of the next. The case's lines come last and take the place of the
    // shipped messages with the same numbers.
    write_file(dir.path + "lng/variant.lng", read_file(dir.path + "lng/english.lng") + "\n" + c.lines);
    load_language("variant");
    // Must follow load_language, whose messages it reads, and come before the run, as it describes
    // the rows as they open.
    const std::vector<Row> rows = opening_rows();
    script_clear();
    hold_opening_press(BUTTON_SELECT); // SELECT opened the screen, still down on its first frame
    script_release(BUTTON_SELECT);
    // Taken before leave_from moves the cursor, so the picture has the bar on row 1 and the values
    // of the opening.
    script_snapshot();
    leave_from(1);
    run_settings_screen();
    ASSERT_EQ(script_snapshot_count(), 1);
    const Pixels at = shot(0);
    // The box is the widest measured text plus the margin, centred on the screen. Every horizontal
    // position checked below follows from these two numbers.
    const int w = width(c.widest()) + DIALOG_PANEL_MARGIN_W, x = (SCREEN_W - w) / 2;
    // The title bar is the row above the first; each box is checked on a
    // pixel row inside it.
    const int title_top = row_top(0);
    EXPECT_TRUE(tile_box_at(at, skin.header_tile, x, title_top, w, DIALOG_TITLE_H, title_top + DIALOG_TITLE_H / 2));
    // The pixel row checked lies in row 2, because the cursor's bar covers the tile in row 1.
    EXPECT_TRUE(tile_box_at(at, skin.panel_tile, x, row_top(1), w, ROW_HEIGHT * screen_row_count(), row_top(2) + 4));
    EXPECT_TRUE(text_at(at, msg(MSG_SETTINGS), ROW_WHITE, centred(msg(MSG_SETTINGS)), row_y(0)));
    for (int row = 1; row <= last_row(); row++) {
      const Row& r = rows[static_cast<size_t>(row - 1)];
      // Centred by the measured text and not the shown one. They differ in the date row, which
      // starts where its placeholder would.
      const int row_x = centred(r.measured);
      // Only the part inside the box: a text wider than its measure runs on.
      const std::string inside = r.shown.substr(0, static_cast<size_t>((x + w - row_x) / GLYPH_W));
      EXPECT_TRUE(text_at(at, inside, ROW_WHITE, row_x, row_y(row))) << r.shown;
    }
    // The cursor's bar over the first row, from its top left to its bottom right.
    EXPECT_EQ(at(x, row_top(1)), rgb(0, 0, 0));
    // The last pixel of the bar: the box covers x to x + w - 1, and row 1 ends one pixel above the
    // top of row 2.
    EXPECT_EQ(at(x + w - 1, row_top(2) - 1), rgb(0, 0, 0));
  }
}

// The cursor is found by its colour: for each script a frame is taken, and in it the expected row
// must be black at both edges of the box while all the others show the panel's tile.
TEST(SettingsScreen, CursorMovesBetweenTheTwelveRowsAndStopsAtBothEnds) {
  TempDir dir;
  start_in(dir);
  reset_settings();
  struct Case {
    const char* what;
    std::function<void()> steps;
    // The row the cursor must be on when the snapshot is taken, counted from 1.
    int row;
  } table[] = {
      {"eleven downs",
       [] {
         // The release is part of the steps and not of the loop below, because the two opening
         // press cases leave it out: they need the count begun by SELECT to go on under Down.
         script_release(BUTTON_SELECT);
         // From row 1, one tap fewer than there are rows reaches the last one.
         taps(BUTTON_DOWN, last_row() - 1);
       },
       last_row()},
      {"down stops at the last row",
       [] {
         script_release(BUTTON_SELECT);
         // Four taps more than the way down needs; a cursor that wrapped round would end near the
         // top.
         taps(BUTTON_DOWN, last_row() + 3);
       },
       last_row()},
      {"up stops at the first row",
       [] {
         script_release(BUTTON_SELECT);
         taps(BUTTON_UP, 3);
       },
       1},
      {"down and up",
       [] {
         script_release(BUTTON_SELECT);
         // Five downs lead from row 1 to row 6, and the two ups that follow back to row 4.
         taps(BUTTON_DOWN, 5);
         taps(BUTTON_UP, 2);
       },
       4},
      {"held down pauses for the delay",
       [] {
         script_release(BUTTON_SELECT);
         script_press(BUTTON_DOWN);
         // With a delay of 10, the press moves to row 2 at once and the ten frames after it are
         // all spent waiting.
         script_idle(10);
       },
       2},
      {"held down repeats after the delay",
       [] {
         script_release(BUTTON_SELECT);
         script_press(BUTTON_DOWN);
         // One frame more than the case before, and the first one past the delay: the cursor moves
         // a second time, to row 3.
         script_idle(11);
       },
       3},
      // The opening press, still down, has been seen once already.
      {"opening press counts",
       [] {
         script_press(BUTTON_DOWN);
         // SELECT's frame has already moved the count off 0, so Down is not a fresh press and does
         // not move at once. The press and nine more frames still lie within the delay, and the
         // cursor stays on row 1.
         script_idle(9);
       },
       1},
      {"opening press counts, then repeats",
       [] {
         script_press(BUTTON_DOWN);
         // The tenth frame passes the delay and makes the first move. That is one frame sooner
         // than the repeat of a fresh press, which took eleven, as SELECT's frame is part of the
         // count.
         script_idle(10);
       },
       2},
  };
  // The same width as the shipped texts give in the box test, where this sort text is the widest.
  const int w = width(msg(MSG_SORT_SIZE_UP)) + DIALOG_PANEL_MARGIN_W, x = (SCREEN_W - w) / 2;
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    c.steps();
    script_snapshot();
    // Some cases end with Down still held. Without this release the next tap would go on with the
    // old count instead of starting a fresh press.
    script_release(BUTTON_DOWN);
    // Brings the cursor to the last row from wherever the case left it: one move at the press,
    // then one a frame once the delay of 10 is past. That is more than the 11 moves the longest
    // way needs, and the surplus is lost at the bottom.
    script_tap(BUTTON_DOWN, 30);
    script_tap(settings.button_validate);
    run_settings_screen();
    ASSERT_EQ(script_snapshot_count(), 1);
    for (int row = 1; row <= last_row(); row++) {
      const int middle = row_top(row) + ROW_HEIGHT / 2;
      // Both edges are read because they lie beside the centred texts, where a pixel is either the
      // bar's black or the tile's, and because the bar must span the whole box.
      for (int column : {x, x + w - 1}) {
        // The tile's colour is looked up for that very pixel, since a tile need not be of one
        // colour.
        const uint16_t expected = row == c.row ? rgb(0, 0, 0) : surface_pixel(skin.panel_tile, column, middle);
        EXPECT_EQ(script_snapshot_pixel(0, column, middle), expected) << row;
      }
    }
  }
}

// Each case sets a value, plays arrows on one row and leaves without saving, then looks for the
// text that must be there and for its place. Going well past a bound shows that the value stops
// there and does not wrap round.
TEST(SettingsScreen, ArrowsChangeEachRowWithinItsBounds) {
  TempDir dir;
  // The extra languages and skins have to exist before start_in, as the lists are already expected
  // to hold them right after it.
  make_dir(dir.path + "lng");
  write_file(dir.path + "lng/afrikaans.lng", "");
  write_file(dir.path + "lng/zulu.lng", "");
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/blue");
  make_dir(dir.path + "skin/night");
  start_in(dir);
  ASSERT_EQ(language_count, 3);
  ASSERT_EQ(skin_count, 3);
  // The names are taken from the list by position, so the cases hold whatever order the languages
  // were put in.
  const std::string first_language = language_list[0], last_language = language_list[2];
  const std::vector<int> right(1, BUTTON_RIGHT), left(1, BUTTON_LEFT);
  auto times = [](int button, int n) { return std::vector<int>(static_cast<size_t>(n), button); };
  // The gamma cases show steps of 0.01 added up in a float. From 0.8, 30 steps down reach 0.500000
  // and further ones do nothing. 120 steps up give 1.999999, still below 2, so one more is allowed
  // and the value stops at 2.009999; a gamma set to exactly 2 does not move at all.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    const char* row; // as scripts name it
    std::vector<int> buttons;
    // The text at the end, and the text its x comes from. For numbers and names that is the text
    // at opening, so 99 raised to 100 keeps the x of "99". Sort and start folder rows are centred
    // anew on the text they now show, and the date row on its placeholder.
    std::string shown, measured;
  } table[] = {
      {"speed stops at 200", [] { settings.speed = 199; }, "speed", times(BUTTON_RIGHT, 3),
       with(MSG_CPU_CLOCK_MHZ, "200"), with(MSG_CPU_CLOCK_MHZ, "199")},
      {"speed stops at 66", [] { settings.speed = 67; }, "speed", times(BUTTON_LEFT, 3), with(MSG_CPU_CLOCK_MHZ, "66"),
       with(MSG_CPU_CLOCK_MHZ, "67")},
      {"speed text grows", [] { settings.speed = 99; }, "speed", right, with(MSG_CPU_CLOCK_MHZ, "100"),
       with(MSG_CPU_CLOCK_MHZ, "99")},
      {"delay stops at 100", [] { settings.repetition_delay = 98; }, "repetition_delay", times(BUTTON_RIGHT, 5),
       with(MSG_REPEAT_DELAY, "100"), with(MSG_REPEAT_DELAY, "98")},
      {"delay stops at 1", [] { settings.repetition_delay = 3; }, "repetition_delay", times(BUTTON_LEFT, 5),
       with(MSG_REPEAT_DELAY, "1"), with(MSG_REPEAT_DELAY, "3")},
      {"gamma 29 down", [] {}, "gamma", times(BUTTON_LEFT, 29), with(MSG_GAMMA, "0.510000"),
       with(MSG_GAMMA, "0.800000")},
      {"gamma 30 down", [] {}, "gamma", times(BUTTON_LEFT, 30), with(MSG_GAMMA, "0.500000"),
       with(MSG_GAMMA, "0.800000")},
      {"gamma stops low", [] {}, "gamma", times(BUTTON_LEFT, 40), with(MSG_GAMMA, "0.500000"),
       with(MSG_GAMMA, "0.800000")},
      {"gamma 120 up", [] {}, "gamma", times(BUTTON_RIGHT, 120), with(MSG_GAMMA, "1.999999"),
       with(MSG_GAMMA, "0.800000")},
      {"gamma 121 up", [] {}, "gamma", times(BUTTON_RIGHT, 121), with(MSG_GAMMA, "2.009999"),
       with(MSG_GAMMA, "0.800000")},
      {"gamma stops high", [] {}, "gamma", times(BUTTON_RIGHT, 130), with(MSG_GAMMA, "2.009999"),
       with(MSG_GAMMA, "0.800000")},
      {"gamma at 2 stays", [] { settings.gamma = 2.0f; }, "gamma", right, with(MSG_GAMMA, "2.000000"),
       with(MSG_GAMMA, "2.000000")},
      {"next sort", [] {}, "sort", right, msg(MSG_SORT_SIZE_UP), msg(MSG_SORT_SIZE_UP)},
      {"sort stops at 4", [] {}, "sort", times(BUTTON_RIGHT, 10), msg(MSG_SORT_SIZE_DOWN), msg(MSG_SORT_SIZE_DOWN)},
      {"sort stops at 0", [] {}, "sort", times(BUTTON_LEFT, 10), msg(MSG_SORT_NONE), msg(MSG_SORT_NONE)},
      {"column stops at time", [] {}, "column_2", times(BUTTON_RIGHT, 5), with(MSG_SECOND_COLUMN, msg(MSG_TIME)),
       with(MSG_SECOND_COLUMN, msg(MSG_SIZE))},
      {"column stops at size", [] { settings.column_2 = COLUMN_TIME; }, "column_2", times(BUTTON_LEFT, 5),
       with(MSG_SECOND_COLUMN, msg(MSG_SIZE)), with(MSG_SECOND_COLUMN, msg(MSG_TIME))},
      {"start here", [] {}, "save_current_as_start", right, msg(MSG_START_HERE), msg(MSG_START_HERE)},
      {"start here and back",
       [] {},
       "save_current_as_start",
       {BUTTON_RIGHT, BUTTON_LEFT},
       msg(MSG_KEEP_START_FOLDER),
       msg(MSG_KEEP_START_FOLDER)},
      {"language stops at the last", [] {}, "language", times(BUTTON_RIGHT, 5), with(MSG_LANGUAGE, last_language),
       with(MSG_LANGUAGE, first_language)},
      {"language stops at the first", [] { settings.language = 2; }, "language", times(BUTTON_LEFT, 5),
       with(MSG_LANGUAGE, first_language), with(MSG_LANGUAGE, last_language)},
      {"skin stops at the last", [] {}, "skin", times(BUTTON_RIGHT, 5), with(MSG_SKIN, skin_list[2]),
       with(MSG_SKIN, "default")},
      {"skin stops at the first", [] { settings.skin = 2; }, "skin", times(BUTTON_LEFT, 5), with(MSG_SKIN, "default"),
       with(MSG_SKIN, skin_list[2])},
      {"start here stays", [] {}, "save_current_as_start", times(BUTTON_RIGHT, 3), msg(MSG_START_HERE),
       msg(MSG_START_HERE)},
      {"keep start folder stays", [] {}, "save_current_as_start", times(BUTTON_LEFT, 3), msg(MSG_KEEP_START_FOLDER),
       msg(MSG_KEEP_START_FOLDER)},
      {"day first", [] {}, "date_format", right, with(MSG_DATE_FORMAT, msg(MSG_DAY_FIRST)), date_measure()},
      {"month first", [] { settings.date_format = DAY_FIRST; }, "date_format", left,
       with(MSG_DATE_FORMAT, msg(MSG_MONTH_FIRST)), date_measure()},
      {"day first stays", [] {}, "date_format", times(BUTTON_RIGHT, 3), with(MSG_DATE_FORMAT, msg(MSG_DAY_FIRST)),
       date_measure()},
      {"month first stays", [] { settings.date_format = DAY_FIRST; }, "date_format", times(BUTTON_LEFT, 3),
       with(MSG_DATE_FORMAT, msg(MSG_MONTH_FIRST)), date_measure()},
      // The actions have no value: the arrows leave their text as it is.
      {"save and restart",
       [] {},
       "save_and_restart",
       {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT},
       msg(MSG_SAVE_AND_RESTART),
       msg(MSG_SAVE_AND_RESTART)},
      {"save and return",
       [] {},
       "save_and_return",
       {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT},
       msg(MSG_SAVE_AND_RETURN),
       msg(MSG_SAVE_AND_RETURN)},
      {"return without saving",
       [] {},
       "return_without_saving",
       {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT},
       msg(MSG_RETURN_WITHOUT_SAVING),
       msg(MSG_RETURN_WITHOUT_SAVING)},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // Leaving without saving keeps the changed values in memory, so the last case's would carry
    // over. It must come before prepare, which sets just the one value its case needs.
    reset_settings();
    c.prepare();
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    settings_down_to(c.row);
    for (int b : c.buttons) script_tap(b);
    // The arrows to the side do not move the cursor, so it is still on the case's row and the way
    // down is counted from there.
    leave_from(row_of(c.row));
    run_settings_screen();
    // No snapshot is scripted here: the text is read once the screen has returned, after the
    // cursor has gone on to the last row.
    EXPECT_TRUE(text_at(live(), c.shown, ROW_WHITE, centred(c.measured), row_y(row_of(c.row))));
  }
}

// What each row of the screen is, top to bottom: the kind its place needs,
// the setting it edits and what validating it does.
struct RowPlace {
  // A readable name, used in failure messages and not looked up anywhere.
  const char* row;
  const char* word; // its name in scripts
  RowKind kind;
  const void* field; // NULL for an action
  // What validating the row does; NO_ACTION for rows that hold a value.
  RowAction action;
};
// The order is the screen's from top to bottom, and entry i is row i + 1. The tests below index
// this table and the screen's own with the same number, so a row put in or moved on the screen
// needs the same change here.
const RowPlace row_places[] = {
    {"speed", "speed", ROW_SETTING, &settings.speed, NO_ACTION},
    {"repetition delay", "repetition_delay", ROW_SETTING, &settings.repetition_delay, NO_ACTION},
    {"gamma", "gamma", ROW_SETTING, &settings.gamma, NO_ACTION},
    {"sort", "sort", ROW_SETTING, &settings.sort, NO_ACTION},
    {"second column", "column_2", ROW_SETTING, &settings.column_2, NO_ACTION},
    {"start folder", "save_current_as_start", ROW_TOGGLE, &settings.save_current_as_start, NO_ACTION},
    {"language", "language", ROW_LIST, &settings.language, NO_ACTION},
    {"skin", "skin", ROW_LIST, &settings.skin, NO_ACTION},
    {"date format", "date_format", ROW_SETTING, &settings.date_format, NO_ACTION},
    {"save and restart", "save_and_restart", ROW_ACTION, nullptr, SAVE_AND_RESTART},
    {"save and return", "save_and_return", ROW_ACTION, nullptr, SAVE_AND_RETURN},
    {"return without saving", "return_without_saving", ROW_ACTION, nullptr, RETURN_WITHOUT_SAVING},
};
// An int, to match the screen's own count and the row numbers, which are compared with it.
const int PLACES = static_cast<int>(sizeof row_places / sizeof row_places[0]);

// The row must be from 1 to PLACES, as it indexes the table directly.
std::string row_name(int row) { return "row " + std::to_string(row) + " (" + row_places[row - 1].row + ")"; }

TEST(SettingsScreen, EachRowIsOfTheKindItsPlaceNeeds) {
  // Ends the test when the counts differ, since the loop below indexes both tables up to PLACES.
  ASSERT_EQ(screen_row_count(), PLACES);
  for (int row = 1; row <= PLACES; row++) {
    SCOPED_TRACE(row_name(row));
    const RowPlace& place = row_places[row - 1];
    const ScreenRow& r = screen_rows()[row - 1];
    EXPECT_EQ(r.kind, place.kind);
    EXPECT_TRUE(row_is_named(r, place.word));
    // The name must lead back to this very place. Two rows answering to one name would fail here,
    // as the search can give one place for it.
    EXPECT_EQ(screen_row_named(place.word), row - 1);
    EXPECT_EQ(r.action, place.action);
    // The fields are compared by address, as they have different types: the row must edit this
    // very setting and not one that happens to hold the same value.
    EXPECT_EQ(static_cast<const void*>(r.field), place.field);
    if (place.kind != ROW_ACTION) {
      EXPECT_NE(r.field, nullptr) << "a row with a value has no field";
    }
    EXPECT_TRUE(row_fits_its_kind(r));
  }
  // A row that does not hold what its kind needs is refused.
  static int not_a_setting = 0;
  const struct {
    const char* what;
    const char* row;
    // Spoils one part of a row that was good, so a refusal can come from that part alone.
    std::function<void(ScreenRow*)> make;
  } wrong[] = {
      {"save and return as a toggle", "save_and_return", [](ScreenRow* r) { r->kind = ROW_TOGGLE; }},
      {"save and return as a setting", "save_and_return", [](ScreenRow* r) { r->kind = ROW_SETTING; }},
      {"save and return as a list", "save_and_return", [](ScreenRow* r) { r->kind = ROW_LIST; }},
      {"an action with a field", "return_without_saving", [](ScreenRow* r) { r->field = &settings.speed; }},
      {"an action that does nothing", "save_and_restart", [](ScreenRow* r) { r->action = NO_ACTION; }},
      {"a setting with no field", "speed", [](ScreenRow* r) { r->field = nullptr; }},
      {"a setting the settings table lacks", "repetition_delay", [](ScreenRow* r) { r->field = &not_a_setting; }},
      {"a setting that acts", "gamma", [](ScreenRow* r) { r->action = SAVE_AND_RETURN; }},
      {"a setting as an action", "sort", [](ScreenRow* r) { r->kind = ROW_ACTION; }},
      {"values as messages with none", "column_2", [](ScreenRow* r) { r->messages = nullptr; }},
      {"a toggle with no field", "save_current_as_start", [](ScreenRow* r) { r->field = nullptr; }},
      {"a list with no field", "language", [](ScreenRow* r) { r->field = nullptr; }},
      {"a list with no names", "skin", [](ScreenRow* r) { r->list = nullptr; }},
      {"a list with no count", "skin", [](ScreenRow* r) { r->list_count = nullptr; }},
      {"a toggle shown as a number", "save_current_as_start", [](ScreenRow* r) { r->value = VALUE_NUMBER; }},
      {"a toggle that acts", "save_current_as_start", [](ScreenRow* r) { r->action = SAVE_AND_RESTART; }},
  };
  // A name must match in full: with a colon added, empty or unknown, it gives -1.
  EXPECT_EQ(screen_row_named("speed:"), -1);
  EXPECT_EQ(screen_row_named(""), -1);
  EXPECT_EQ(screen_row_named("no_such_row"), -1);
  for (const auto& c : wrong) {
    // A copy, so that the spoiled row never gets into the table the screen runs on.
    ScreenRow r = screen_rows()[row_of(c.row) - 1];
    c.make(&r);
    EXPECT_FALSE(row_fits_its_kind(r)) << c.what;
  }
}

// The settings as the screen shows and the file saves them.
std::string settings_shown() {
  // One string of all the values, so that two calls can be compared to see whether anything
  // changed. Floats are written with six decimals, and a smaller change in gamma would not show.
  return std::to_string(settings.speed) + " " + std::to_string(settings.repetition_delay) + " " +
         std::to_string(settings.gamma) + " " + std::to_string(settings.sort) + " " +
         std::to_string(settings.column_2) + " " + std::to_string(settings.save_current_as_start) + " " +
         std::to_string(settings.language) + " " + std::to_string(settings.skin) + " " +
         std::to_string(settings.date_format) + " " + settings.path_start;
}

// Plays a row in a child process, which a crash ends rather than this one:
// right, left and right on it, then validate, then down to "Return without
// saving" and validate. Says how the screen was left, what became of the
// settings file and, for an action, whether a setting changed.
std::string outcome_of_row(const TempDir& dir, int row) {
  // The child tells its story through files, as its memory is lost with it: the settings file
  // itself, a copy of it as it was before the screen ran, and a line on how the screen was left.
  const std::string ini = dir.path + "vorpex.ini", saved_as_they_are = dir.path + "as-they-are.ini",
                    report = dir.path + "report.txt";
  // Both files are left over from the row before. If this child died early, they would otherwise
  // be read as its own.
  unlink(report.c_str());
  unlink(saved_as_they_are.c_str());
  // A fork copies the unwritten output buffers, and text left in them could then be printed by
  // both processes.
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    // Saves once before the screen runs, so that the file already has the form and values a save
    // gives. Another save of the same settings then writes the same bytes.
    save_settings();
    const std::string as_they_are = read_file(ini);
    write_file(saved_as_they_are, as_they_are);
    // The added line marks the file as untouched. A save writes the file anew without it, which
    // tells a file that was saved with the same values from one that was not saved.
    write_file(ini, as_they_are + "# not saved since\n");
    const std::string before = settings_shown();
    script_clear();
    script_set_idle_limit(50);
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    taps(BUTTON_DOWN, row - 1);
    // Right, left and right again tries both directions. On a row with a value this may leave the
    // setting changed, so changes are reported for actions alone.
    for (int b : {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT}) script_tap(b);
    script_tap(settings.button_validate);
    // Played out in full when validating the row did nothing. When it did end the screen, these
    // steps stay in the script, and that is how the two cases are told apart.
    leave_from(row);
    run_settings_screen();
    // One step left means the script ran to its end, with just the release of the last validate
    // unread. More than one means the screen returned at the first validate, also on the last row,
    // where a second whole tap is then still to come.
    std::string said = script_pending() == 1 ? "left by the last row" : "left on validate";
    if (row_places[row - 1].kind == ROW_ACTION)
      said += settings_shown() == before ? "; settings as they were" : "; settings changed: " + settings_shown();
    write_file(report, said);
    // Ends the child here. If it returned, it would go on running the parent's tests and remove
    // the folder the parent still uses.
    _exit(0);
  }
  int status = 0;
  // Any other result means there is no status to read.
  if (waitpid(pid, &status, 0) != pid) return "lost the child";
  std::string said;
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  // 42 is the recorder's status: the child was replaced by it and never wrote a report, so the
  // word is supplied here.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 42) said = "restarted";
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) said = read_file(report);
  else return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  const std::string as_they_are = read_file(saved_as_they_are), now = read_file(ini);
  // Marker still there: no save took place. Same bytes without the marker: saved with nothing
  // changed. Anything else: saved with other values.
  return said + (now == as_they_are + "# not saved since\n" ? "; file kept"
                 : now == as_they_are                       ? "; file saved as it was"
                                                            : "; file saved changed");
}

TEST(SettingsScreen, EveryRowTakesBothArrowsAndOnlyTheActionsActOnValidate) {
  TempDir dir;
  start_in(dir);
  // Takes the program's place beside the settings file, so that a restart runs the recorder and
  // ends the child with 42.
  write_recorder(dir.path + "vorpex.gpe", dir.path + "record.txt");
  for (int row = 1; row <= PLACES; row++) {
    SCOPED_TRACE(row_name(row));
    reset_settings();
    std::string expected;
    // The outcome follows from the row's action alone. Rows with a value ignore validate, so the
    // script goes on to the last row; the three actions end the screen at once, and two of them
    // write the file.
    switch (row_places[row - 1].action) {
    case NO_ACTION: expected = "left by the last row; file kept"; break;
    case SAVE_AND_RESTART: expected = "restarted; file saved as it was"; break;
    case SAVE_AND_RETURN: expected = "left on validate; settings as they were; file saved as it was"; break;
    case RETURN_WITHOUT_SAVING: expected = "left on validate; settings as they were; file kept"; break;
    }
    EXPECT_EQ(outcome_of_row(dir, row), expected);
  }
}

TEST(SettingsScreen, HeldButtonsShareOneEightBitCounter) {
  TempDir dir;
  start_in(dir);
  // Up does nothing on the first row while its counter runs to 250; Right
  // pressed then repeats at once, acts as a fresh press when the counter
  // wraps to 0, then waits for the delay again.
  struct Case {
    int right_frames;
    // From 66, with a delay of 10: a tap of 5 is seen at counts 250 to 255, six steps to 72. One
    // frame more meets count 0, a fresh press, and gives 73. Counts 1 to 10 are the delay, so 16
    // frames still give 73, and count 11 acts again at 17 frames, giving 74.
    int speed;
  } table[] = {{5, 72}, {6, 73}, {16, 73}, {17, 74}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.right_frames);
    reset_settings();
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    script_press(BUTTON_UP);
    // With the press itself this makes 250 frames, counted 0 to 249. Up is not released before
    // Right comes, as a release would start the count again at 0.
    script_idle(249);
    script_tap(BUTTON_RIGHT, c.right_frames);
    // Leaves the speed row, so the value stays as Right left it, and runs down to the last row,
    // where validate leaves without saving.
    script_tap(BUTTON_DOWN, 30);
    script_tap(settings.button_validate);
    run_settings_screen();
    EXPECT_EQ(settings.speed, c.speed);
  }
}

// The saves are counted by what they print: each failing save names the settings file once, so the
// number of times the name appears is the number of attempts.
TEST(SettingsScreen, HeldValidateSavesOnceUntilReleasedOrTheCounterWraps) {
  TempDir dir;
  start_in(dir);
  // Every save fails and says so: the file's place is taken by a folder.
  remove_tree(dir.path + "vorpex.ini");
  make_dir(dir.path + "vorpex.ini");
  struct Case {
    const char* what;
    std::function<void()> validate;
    // A save happens when the count is 0: at the press, and again when the eight bits wrap after
    // 256 frames. 255 frames do not get that far, 256 do, and a second press starts from 0 anew.
    int saves;
  } table[] = {
      {"one press", [] { script_tap(BUTTON_B); }, 1},
      {"held 255 frames", [] { script_tap(BUTTON_B, 255); }, 1},
      {"held 256 frames", [] { script_tap(BUTTON_B, 256); }, 2},
      {"pressed twice",
       [] {
         script_tap(BUTTON_B);
         script_tap(BUTTON_B);
       },
       2},
  };
  // The cases tap BUTTON_B by name, while leave_from uses the setting. They must be the same
  // button for the counts to mean anything.
  ASSERT_EQ(settings.button_validate, BUTTON_B);
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    settings_down_to("save_and_restart"); // no program to restart here
    c.validate();
    // The failed restart leaves the screen open with the cursor on the same row, so the script
    // still has to go down and out.
    leave_from(row_of("save_and_restart"));
    const std::string out = printed_while(run_settings_screen, dir.path + "stdout.txt");
    EXPECT_EQ(occurrences(out, "vorpex.ini"), c.saves) << out;
  }
}

// Each case changes the speed and may choose the folder shown, then leaves by one of two rows. The
// file tells whether the choices were written, and the setting in memory whether they were kept.
TEST(SettingsScreen, ReturningSavesOrKeepsTheFileAndStartHereTakesTheFolderShown) {
  TempDir dir;
  const std::string card = start_in(dir, "speed: 100\n");
  make_dir(card + "games");
  const std::string ini = dir.path + "vorpex.ini";
  struct Case {
    const char* what;
    bool start_here;
    int leave_row;
    std::string path_start; // written by the save; empty: the file stays as it was
  } table[] = {
      {"start here, save and return", true, row_of("save_and_return"), card + "games/"},
      {"save and return", false, row_of("save_and_return"), card},
      {"start here, return without saving", true, row_of("return_without_saving"), ""},
  };
  const int start_row = row_of("save_current_as_start");
  const int start_row_x = centred(msg(MSG_KEEP_START_FOLDER));
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // Puts back the same start folder and speed for each case, so that what the last save wrote is
    // not taken for the work of this one.
    write_file(ini, "path_start: " + card + "\nspeed: 100\n");
    const std::string before = read_file(ini);
    // The last run left 101 in memory, and the arrow below would otherwise make it 102.
    settings.speed = 100;
    // A folder other than the saved start folder, or keeping the old one and taking the one shown
    // would write the same path.
    current_path = card + "games/";
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    // Before any arrow is played, so it shows the start folder row as the screen opened.
    script_snapshot();
    script_tap(BUTTON_RIGHT); // speed 101
    settings_down_to("save_current_as_start");
    if (c.start_here) script_tap(BUTTON_RIGHT);
    taps(BUTTON_DOWN, c.leave_row - start_row);
    script_tap(settings.button_validate);
    run_settings_screen();
    ASSERT_EQ(script_snapshot_count(), 1);
    // Every opening starts from "Keep start folder", whatever the last one chose.
    EXPECT_TRUE(text_at(shot(0), msg(MSG_KEEP_START_FOLDER), ROW_WHITE, start_row_x, row_y(start_row)));
    // Holds for all three cases: returning without saving leaves the file alone but does not undo
    // the change in memory.
    EXPECT_EQ(settings.speed, 101);
    const std::string after = read_file(ini);
    if (c.path_start.empty()) {
      // The file must be the same to the last byte, not merely hold the same values.
      EXPECT_EQ(after, before);
    } else {
      // With a newline on both sides the whole line has to match, so a speed of 1010 would not
      // pass for 101.
      EXPECT_NE(after.find("\nspeed: 101\n"), std::string::npos) << after;
      EXPECT_NE(after.find("\npath_start: " + c.path_start + "\n"), std::string::npos) << after;
    }
  }
}

// "Keep start folder" in a folder whose name the file cannot hold as one
// word (a newline with a setting after it, a blank, a path longer than a
// line): the save keeps the start folder it had and saves the rest; the next
// start has every setting as it was saved.
TEST(SettingsScreen, AStartFolderWhoseNameTheFileCannotHoldIsNotSaved) {
  struct Case {
    const char* what;
    std::string name; // below the card
  } table[] = {
      {"a newline and a setting", "x\nspeed: 200"},
      {"a blank", "My Games"},
      {"300 bytes", std::string(200, 'a') + "/" + std::string(99, 'b')},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string card = start_in(dir, "speed: 100\nsort: 3\n");
    // The part before the slash has to exist before the folder inside it. Without a slash, find
    // gives npos and substr the whole name, so both calls then name the same folder.
    make_dir(card + c.name.substr(0, c.name.find('/')));
    make_dir(card + c.name);
    // Put in place after the start, as if the user had browsed there, so that "start here" has
    // this folder to take.
    current_path = card + c.name + "/";
    scan_directory();
    // Ends the case if the folder was not read as expected, since the save would then show nothing
    // about its name.
    ASSERT_EQ(entries.count, 2);
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    script_tap(BUTTON_RIGHT); // speed 101
    settings_down_to("save_current_as_start");
    script_tap(BUTTON_RIGHT); // keep the folder shown as the start folder
    taps(BUTTON_DOWN, row_of("save_and_return") - row_of("save_current_as_start"));
    script_tap(settings.button_validate); // save and return
    run_settings_screen();
    EXPECT_EQ(script_pending(), 1); // only the last release is left
    const std::string saved = read_file(dir.path + "vorpex.ini");
    // The version line must follow the old start folder directly, which shows that no part of the
    // new name was written between them.
    EXPECT_NE(saved.find("\npath_start: " + card + "\nversion: normal\n"), std::string::npos) << saved;
    // The speed saved is 101, so a 200 could have come from nowhere but the folder's name.
    EXPECT_EQ(saved.find("speed: 200"), std::string::npos) << saved;
    // The next start.
    start_in(dir);
    // Read back from the file: the change made on the screen was saved although the folder was
    // not.
    EXPECT_EQ(settings.speed, 101);
    EXPECT_EQ(settings.sort, 3);
    // The old start folder is both the setting and the folder the program opens in.
    EXPECT_EQ(settings.path_start, card);
    EXPECT_EQ(current_path, card);
  }
}

// A skin or a language whose name the file cannot hold as one word is not
// offered: the rows step over it, and what is saved reads back as chosen,
// with no line of the name's own.
TEST(SettingsScreen, ASkinOrLanguageWhoseNameTheFileCannotHoldIsNotOffered) {
  TempDir dir;
  make_dir(dir.path + "lng");
  write_file(dir.path + "lng/my language.lng", "");
  // One file name with two newlines in it. Written out as it stands, it would add a speed line of
  // its own to the settings file.
  write_file(dir.path + "lng/x\nspeed: 200\nzulu.lng", "");
  write_file(dir.path + "lng/" + std::string(242, 'l') + ".lng", "");
  write_file(dir.path + "lng/zulu.lng", "");
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/my skin");
  // The values in the name differ from the 100 and 3 the file starts with, so either of them
  // taking effect would be seen at the end.
  make_dir(dir.path + "skin/x\nsort: 0\nspeed: 200");
  // One byte too long: "skin: " and 249 bytes make a line of 255, which is refused, while the 248
  // below make 254, which still fits.
  make_dir(dir.path + "skin/" + std::string(249, 's'));
  make_dir(dir.path + "skin/" + std::string(248, 's'));
  make_dir(dir.path + "skin/blue");
  start_in(dir, "speed: 100\nsort: 3\n");
  ASSERT_EQ(language_count, 3); // english, zulu and the 242 bytes, which fit
  ASSERT_EQ(skin_count, 3);     // default, blue and the 248 bytes, which fit
  // Checks the names themselves, as the count alone could be right with the wrong ones in it.
  for (int k = 0; k < skin_count; k++) EXPECT_EQ(skin_list[k].find_first_of(" \n"), std::string::npos) << skin_list[k];
  // Taken by position, so the test does not depend on the order of the list. Whichever name comes
  // last must survive the save and the next start.
  const std::string chosen_language = language_list[language_count - 1], chosen_skin = skin_list[skin_count - 1];
  script_clear();
  hold_opening_press(BUTTON_SELECT);
  script_release(BUTTON_SELECT);
  settings_down_to("language");
  // Two steps reach the end of a list of three; the others are lost there.
  taps(BUTTON_RIGHT, 5); // the last language offered
  taps(BUTTON_DOWN, row_of("skin") - row_of("language"));
  taps(BUTTON_RIGHT, 5); // the last skin offered
  taps(BUTTON_DOWN, row_of("save_and_return") - row_of("skin"));
  script_tap(settings.button_validate); // save and return
  run_settings_screen();
  const std::string saved = read_file(dir.path + "vorpex.ini");
  // The three lines must follow one another directly, so neither name brought a line with it.
  EXPECT_NE(saved.find("\nlanguage: " + chosen_language + "\nskin: " + chosen_skin + "\ndate_format:"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("speed: 200"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("sort: 0"), std::string::npos) << saved;
  start_in(dir);
  // Compared by name and not by index, as the list is made again at the start and the file holds
  // the name.
  EXPECT_EQ(language_list[settings.language], chosen_language);
  EXPECT_EQ(skin_list[settings.skin], chosen_skin);
  EXPECT_EQ(settings.speed, 100);
  EXPECT_EQ(settings.sort, 3);
}

TEST(SettingsScreen, SaveAndRestartStartsTheProgramAgainInItsStartFolder) {
  TempDir dir;
  const std::string card = start_in(dir, "speed: 100\n");
  const std::string record = dir.path + "record.txt";
  write_recorder(dir.path + "vorpex.gpe", record);
  // A second recorder in the other folder, with a record of its own. If the restart took the
  // program from the working folder, the record read below would be missing.
  write_recorder(card + "vorpex.gpe", record + ".wrong");
  struct Case {
    const char* what;
    std::string working_directory;
    bool check_file; // the settings file beside the program
  } table[] = {
      {"from the start folder", dir.path, true},
      {"from another folder", card, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // The record of the case before would otherwise pass for this one's.
    unlink(record.c_str());
    fflush(stdout);
    fflush(stderr);
    // The restart replaces the process that asks for it, so it has to happen in a child. The
    // parent's settings stay as they were, and both cases start from a speed of 100.
    const pid_t pid = fork();
    if (pid == 0) {
      // 91 says the child never got to the screen, 90 further down that the screen returned
      // instead of restarting. Neither can be taken for the recorder's 42.
      if (chdir(c.working_directory.c_str()) != 0) _exit(91);
      script_clear();
      script_set_idle_limit(50);
      hold_opening_press(BUTTON_SELECT);
      script_release(BUTTON_SELECT);
      script_tap(BUTTON_RIGHT);
      settings_down_to("save_and_restart");
      // Pressed and not released: the press alone replaces the process, and nothing after it is
      // played.
      script_press(settings.button_validate);
      run_settings_screen();
      _exit(90);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    // The blank after the name comes from the recorder's echo, which puts one before its
    // arguments, and there are none. The second line is the working folder, which must be the
    // start folder in both cases, wherever the child was when it restarted.
    EXPECT_EQ(read_file(record), "vorpex.gpe \n" + real(start_dir) + "\n");
    if (c.check_file) {
      EXPECT_NE(read_file(dir.path + "vorpex.ini").find("\nspeed: 101\n"), std::string::npos);
    }
  }
}

} // namespace
