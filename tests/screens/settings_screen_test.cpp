// The settings screen driven frame by frame with scripted buttons: its box
// and rows as measured when it opens, the cursor, every row's values and
// bounds, the hold counter, and the three ways out (save and restart in a
// forked child, save and return, return without saving).
#include "screens/settings_screen.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/script.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/button_event.h"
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

std::string msg(int n) { return message(static_cast<Message>(n)); }
std::string with(int n, const std::string& value) { return msg(n) + " " + value; }
std::string date_measure() { return with(36, "JJ MM AAAA"); }

int row_y(int row) { return 56 + 12 * (row - 1); }

struct Row {
  std::string shown;    // the text the row shows
  std::string measured; // the text its x was measured from
};

// The twelve rows as the screen opens with the current settings.
std::vector<Row> opening_rows() {
  char gamma[32];
  snprintf(gamma, sizeof gamma, "%f", static_cast<double>(settings.gamma));
  const std::vector<std::string> shown = {
      with(23, std::to_string(settings.speed)),
      with(24, std::to_string(settings.repetition_delay)),
      with(25, gamma),
      msg(26 + settings.sort),
      with(31, msg(3 + settings.column_2)),
      msg(32),
      with(34, language_list[settings.language]),
      with(35, skin_list[settings.skin]),
      with(36, msg(settings.date_format ? 6 : 7)),
      msg(37),
      msg(38),
      msg(39),
  };
  std::vector<Row> rows;
  for (const std::string& text : shown) rows.push_back({text, text});
  rows[8].measured = date_measure();
  return rows;
}

void taps(int button, int n) {
  for (int k = 0; k < n; k++) script_tap(button);
}

// From a row, down to "Return without saving" and out.
void leave_from(int row) {
  taps(BUTTON_DOWN, 12 - row);
  script_tap(settings.button_validate);
}

// Settings as the shipped defaults leave them.
void reset_settings() {
  settings.speed = 66;
  settings.repetition_delay = 10;
  settings.gamma = 0.8f;
  settings.sort = 1;
  settings.column_2 = 0;
  settings.language = 0;
  settings.skin = 0;
  settings.date_format = 0;
}

void write_recorder(const std::string& path, const std::string& record) {
  write_file(path, "#!/bin/sh\necho \"$0 $@\" > \"" + record + "\"\npwd >> \"" + record + "\"\nexit 42\n");
  chmod(path.c_str(), 0755);
}

std::string real(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : "(missing) " + path;
}

// What the program prints to standard output while body runs.
std::string printed_while(const std::function<void()>& body, const std::string& file) {
  fflush(stdout);
  const int saved = dup(1);
  const int into = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(into, 1);
  close(into);
  body();
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  return read_file(file);
}

int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

TEST(SettingsScreen, BoxAndRowsFollowTheTextsMeasuredAtOpening) {
  TempDir dir;
  start_in(dir);
  struct Case {
    const char* what;
    std::string lines; // messages of the language in use over the shipped ones
    std::function<std::string()> widest;
  } table[] = {
      {"shipped texts", "", [] { return msg(28); }},
      {"message 33 widest, though row 6 shows 32", "33: Start_from_the_folder_shown_now,_next_time\n",
       [] { return msg(33); }},
      {"sort text widest, though another is shown", "30: Sort:_largest_first,_then_files,_then_folders\n",
       [] { return msg(30); }},
      {"date row measured with a placeholder", "36: Order_of_the_parts_of_a_date:\n", [] { return date_measure(); }},
      {"values not shown do not count", "5: Date_of_the_last_change_to_the_file\n7: month,_then_day,_then_the_year\n",
       [] { return msg(28); }},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    reset_settings();
    write_file(dir.path + "lng/variant.lng", read_file(dir.path + "lng/english.lng") + "\n" + c.lines);
    load_language("variant");
    const std::vector<Row> rows = opening_rows();
    script_clear();
    hold_opening_press(BUTTON_SELECT); // SELECT opened the screen, still down on its first frame
    script_release(BUTTON_SELECT);
    script_snapshot();
    leave_from(1);
    run_settings_screen();
    ASSERT_EQ(script_snapshot_count(), 1);
    const Pixels at = shot(0);
    const int w = width(c.widest()) + 4, x = (320 - w) / 2;
    EXPECT_TRUE(tile_box_at(at, skin.header_tile, x, 42, w, 11, 47));
    EXPECT_TRUE(tile_box_at(at, skin.panel_tile, x, 54, w, 144, 70));
    EXPECT_TRUE(text_at(at, msg(22), ROW_WHITE, centred(msg(22)), 44));
    for (int row = 1; row <= 12; row++) {
      const Row& r = rows[row - 1];
      const int row_x = centred(r.measured);
      // Only the part inside the box: a text wider than its measure runs on.
      const std::string inside = r.shown.substr(0, static_cast<size_t>((x + w - row_x) / 6));
      EXPECT_TRUE(text_at(at, inside, ROW_WHITE, row_x, row_y(row))) << r.shown;
    }
    EXPECT_EQ(at(x, 54), rgb(0, 0, 0));
    EXPECT_EQ(at(x + w - 1, 65), rgb(0, 0, 0));
  }
}

TEST(SettingsScreen, CursorMovesBetweenTheTwelveRowsAndStopsAtBothEnds) {
  TempDir dir;
  start_in(dir);
  reset_settings();
  struct Case {
    const char* what;
    std::function<void()> steps;
    int row;
  } table[] = {
      {"eleven downs",
       [] {
         script_release(BUTTON_SELECT);
         taps(BUTTON_DOWN, 11);
       },
       12},
      {"down stops at the last row",
       [] {
         script_release(BUTTON_SELECT);
         taps(BUTTON_DOWN, 15);
       },
       12},
      {"up stops at the first row",
       [] {
         script_release(BUTTON_SELECT);
         taps(BUTTON_UP, 3);
       },
       1},
      {"down and up",
       [] {
         script_release(BUTTON_SELECT);
         taps(BUTTON_DOWN, 5);
         taps(BUTTON_UP, 2);
       },
       4},
      {"held down pauses for the delay",
       [] {
         script_release(BUTTON_SELECT);
         script_press(BUTTON_DOWN);
         script_idle(10);
       },
       2},
      {"held down repeats after the delay",
       [] {
         script_release(BUTTON_SELECT);
         script_press(BUTTON_DOWN);
         script_idle(11);
       },
       3},
      // The opening press, still down, has been seen once already.
      {"opening press counts",
       [] {
         script_press(BUTTON_DOWN);
         script_idle(9);
       },
       1},
      {"opening press counts, then repeats",
       [] {
         script_press(BUTTON_DOWN);
         script_idle(10);
       },
       2},
  };
  const int w = width(msg(28)) + 4, x = (320 - w) / 2;
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    c.steps();
    script_snapshot();
    script_release(BUTTON_DOWN);
    script_tap(BUTTON_DOWN, 30);
    script_tap(settings.button_validate);
    run_settings_screen();
    ASSERT_EQ(script_snapshot_count(), 1);
    for (int row = 1; row <= 12; row++) {
      const int top = 54 + 12 * (row - 1);
      for (int column : {x, x + w - 1}) {
        const uint16_t expected = row == c.row ? rgb(0, 0, 0) : surface_pixel(skin.panel_tile, column, top + 6);
        EXPECT_EQ(script_snapshot_pixel(0, column, top + 6), expected) << row;
      }
    }
  }
}

TEST(SettingsScreen, ArrowsChangeEachRowWithinItsBounds) {
  TempDir dir;
  make_dir(dir.path + "lng");
  write_file(dir.path + "lng/afrikaans.lng", "");
  write_file(dir.path + "lng/zulu.lng", "");
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/blue");
  make_dir(dir.path + "skin/night");
  start_in(dir);
  ASSERT_EQ(language_count, 3);
  ASSERT_EQ(skin_count, 3);
  const std::string first_language = language_list[0], last_language = language_list[2];
  const std::vector<int> right(1, BUTTON_RIGHT), left(1, BUTTON_LEFT);
  auto times = [](int button, int n) { return std::vector<int>(static_cast<size_t>(n), button); };
  struct Case {
    const char* what;
    std::function<void()> prepare;
    int row;
    std::vector<int> buttons;
    std::string shown, measured;
  } table[] = {
      {"speed stops at 200", [] { settings.speed = 199; }, 1, times(BUTTON_RIGHT, 3), with(23, "200"), with(23, "199")},
      {"speed stops at 66", [] { settings.speed = 67; }, 1, times(BUTTON_LEFT, 3), with(23, "66"), with(23, "67")},
      {"speed text grows", [] { settings.speed = 99; }, 1, right, with(23, "100"), with(23, "99")},
      {"delay stops at 100", [] { settings.repetition_delay = 98; }, 2, times(BUTTON_RIGHT, 5), with(24, "100"),
       with(24, "98")},
      {"delay stops at 1", [] { settings.repetition_delay = 3; }, 2, times(BUTTON_LEFT, 5), with(24, "1"),
       with(24, "3")},
      {"gamma 29 down", [] {}, 3, times(BUTTON_LEFT, 29), with(25, "0.510000"), with(25, "0.800000")},
      {"gamma 30 down", [] {}, 3, times(BUTTON_LEFT, 30), with(25, "0.500000"), with(25, "0.800000")},
      {"gamma stops low", [] {}, 3, times(BUTTON_LEFT, 40), with(25, "0.500000"), with(25, "0.800000")},
      {"gamma 120 up", [] {}, 3, times(BUTTON_RIGHT, 120), with(25, "1.999999"), with(25, "0.800000")},
      {"gamma 121 up", [] {}, 3, times(BUTTON_RIGHT, 121), with(25, "2.009999"), with(25, "0.800000")},
      {"gamma stops high", [] {}, 3, times(BUTTON_RIGHT, 130), with(25, "2.009999"), with(25, "0.800000")},
      {"gamma at 2 stays", [] { settings.gamma = 2.0f; }, 3, right, with(25, "2.000000"), with(25, "2.000000")},
      {"next sort", [] {}, 4, right, msg(28), msg(28)},
      {"sort stops at 4", [] {}, 4, times(BUTTON_RIGHT, 10), msg(30), msg(30)},
      {"sort stops at 0", [] {}, 4, times(BUTTON_LEFT, 10), msg(26), msg(26)},
      {"column stops at time", [] {}, 5, times(BUTTON_RIGHT, 5), with(31, msg(5)), with(31, msg(3))},
      {"column stops at size", [] { settings.column_2 = 2; }, 5, times(BUTTON_LEFT, 5), with(31, msg(3)),
       with(31, msg(5))},
      {"start here", [] {}, 6, right, msg(33), msg(33)},
      {"start here and back", [] {}, 6, {BUTTON_RIGHT, BUTTON_LEFT}, msg(32), msg(32)},
      {"language stops at the last", [] {}, 7, times(BUTTON_RIGHT, 5), with(34, last_language),
       with(34, first_language)},
      {"language stops at the first", [] { settings.language = 2; }, 7, times(BUTTON_LEFT, 5), with(34, first_language),
       with(34, last_language)},
      {"skin stops at the last", [] {}, 8, times(BUTTON_RIGHT, 5), with(35, skin_list[2]), with(35, "default")},
      {"skin stops at the first", [] { settings.skin = 2; }, 8, times(BUTTON_LEFT, 5), with(35, "default"),
       with(35, skin_list[2])},
      {"start here stays", [] {}, 6, times(BUTTON_RIGHT, 3), msg(33), msg(33)},
      {"keep start folder stays", [] {}, 6, times(BUTTON_LEFT, 3), msg(32), msg(32)},
      {"day first", [] {}, 9, right, with(36, msg(6)), date_measure()},
      {"month first", [] { settings.date_format = 1; }, 9, left, with(36, msg(7)), date_measure()},
      {"day first stays", [] {}, 9, times(BUTTON_RIGHT, 3), with(36, msg(6)), date_measure()},
      {"month first stays", [] { settings.date_format = 1; }, 9, times(BUTTON_LEFT, 3), with(36, msg(7)),
       date_measure()},
      // The actions have no value: the arrows leave their text as it is.
      {"save and restart", [] {}, 10, {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT}, msg(37), msg(37)},
      {"save and return", [] {}, 11, {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT}, msg(38), msg(38)},
      {"return without saving", [] {}, 12, {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT}, msg(39), msg(39)},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    reset_settings();
    c.prepare();
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    taps(BUTTON_DOWN, c.row - 1);
    for (int b : c.buttons) script_tap(b);
    leave_from(c.row);
    run_settings_screen();
    EXPECT_TRUE(text_at(live(), c.shown, ROW_WHITE, centred(c.measured), row_y(c.row)));
  }
}

// What each row of the screen is, top to bottom: the kind its place needs,
// the setting it edits and what validating it does.
struct RowPlace {
  const char* row;
  RowKind kind;
  const void* field; // NULL for an action
  RowAction action;
};
const RowPlace row_places[] = {
    {"speed", ROW_SETTING, &settings.speed, NO_ACTION},
    {"repetition delay", ROW_SETTING, &settings.repetition_delay, NO_ACTION},
    {"gamma", ROW_SETTING, &settings.gamma, NO_ACTION},
    {"sort", ROW_SETTING, &settings.sort, NO_ACTION},
    {"second column", ROW_SETTING, &settings.column_2, NO_ACTION},
    {"start folder", ROW_TOGGLE, &settings.save_current_as_start, NO_ACTION},
    {"language", ROW_LIST, &settings.language, NO_ACTION},
    {"skin", ROW_LIST, &settings.skin, NO_ACTION},
    {"date format", ROW_TOGGLE, &settings.date_format, NO_ACTION},
    {"save and restart", ROW_ACTION, nullptr, SAVE_AND_RESTART},
    {"save and return", ROW_ACTION, nullptr, SAVE_AND_RETURN},
    {"return without saving", ROW_ACTION, nullptr, RETURN_WITHOUT_SAVING},
};
const int PLACES = static_cast<int>(sizeof row_places / sizeof row_places[0]);

std::string row_name(int row) { return "row " + std::to_string(row) + " (" + row_places[row - 1].row + ")"; }

TEST(SettingsScreen, EachRowIsOfTheKindItsPlaceNeeds) {
  ASSERT_EQ(SCREEN_ROW_COUNT, PLACES);
  for (int row = 1; row <= PLACES; row++) {
    SCOPED_TRACE(row_name(row));
    const RowPlace& place = row_places[row - 1];
    const ScreenRow& r = screen_rows()[row - 1];
    EXPECT_EQ(r.kind, place.kind);
    EXPECT_EQ(r.action, place.action);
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
    int row;
    std::function<void(ScreenRow*)> make;
  } wrong[] = {
      {"save and return as a toggle", 11, [](ScreenRow* r) { r->kind = ROW_TOGGLE; }},
      {"save and return as a setting", 11, [](ScreenRow* r) { r->kind = ROW_SETTING; }},
      {"save and return as a list", 11, [](ScreenRow* r) { r->kind = ROW_LIST; }},
      {"an action with a field", 12, [](ScreenRow* r) { r->field = &settings.speed; }},
      {"an action that does nothing", 10, [](ScreenRow* r) { r->action = NO_ACTION; }},
      {"a setting with no field", 1, [](ScreenRow* r) { r->field = nullptr; }},
      {"a setting the settings table lacks", 2, [](ScreenRow* r) { r->field = &not_a_setting; }},
      {"a setting that acts", 3, [](ScreenRow* r) { r->action = SAVE_AND_RETURN; }},
      {"a setting as an action", 4, [](ScreenRow* r) { r->kind = ROW_ACTION; }},
      {"values as messages with none", 5, [](ScreenRow* r) { r->messages = nullptr; }},
      {"a toggle with no field", 6, [](ScreenRow* r) { r->field = nullptr; }},
      {"a list with no field", 7, [](ScreenRow* r) { r->field = nullptr; }},
      {"a list with no names", 8, [](ScreenRow* r) { r->list = nullptr; }},
      {"a list with no count", 8, [](ScreenRow* r) { r->list_count = nullptr; }},
      {"a toggle shown as a number", 9, [](ScreenRow* r) { r->value = VALUE_NUMBER; }},
      {"a toggle that acts", 9, [](ScreenRow* r) { r->action = SAVE_AND_RESTART; }},
  };
  for (const auto& c : wrong) {
    ScreenRow r = screen_rows()[c.row - 1];
    c.make(&r);
    EXPECT_FALSE(row_fits_its_kind(r)) << c.what;
  }
}

// The settings as the screen shows and the file saves them.
std::string settings_shown() {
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
  const std::string ini = dir.path + "vorpex.ini", saved_as_they_are = dir.path + "as-they-are.ini",
                    report = dir.path + "report.txt";
  unlink(report.c_str());
  unlink(saved_as_they_are.c_str());
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    save_settings();
    const std::string as_they_are = read_file(ini);
    write_file(saved_as_they_are, as_they_are);
    write_file(ini, as_they_are + "# not saved since\n");
    const std::string before = settings_shown();
    script_clear();
    script_set_idle_limit(50);
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    taps(BUTTON_DOWN, row - 1);
    for (int b : {BUTTON_RIGHT, BUTTON_LEFT, BUTTON_RIGHT}) script_tap(b);
    script_tap(settings.button_validate);
    leave_from(row);
    run_settings_screen();
    std::string said = script_pending() == 1 ? "left by row 12" : "left on validate";
    if (row_places[row - 1].kind == ROW_ACTION)
      said += settings_shown() == before ? "; settings as they were" : "; settings changed: " + settings_shown();
    write_file(report, said);
    _exit(0);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "lost the child";
  std::string said;
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == 42) said = "restarted";
  else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) said = read_file(report);
  else return "ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  const std::string as_they_are = read_file(saved_as_they_are), now = read_file(ini);
  return said + (now == as_they_are + "# not saved since\n" ? "; file kept"
                 : now == as_they_are                       ? "; file saved as it was"
                                                            : "; file saved changed");
}

TEST(SettingsScreen, EveryRowTakesBothArrowsAndOnlyTheActionsActOnValidate) {
  TempDir dir;
  start_in(dir);
  write_recorder(dir.path + "vorpex.gpe", dir.path + "record.txt");
  for (int row = 1; row <= PLACES; row++) {
    SCOPED_TRACE(row_name(row));
    reset_settings();
    std::string expected;
    switch (row_places[row - 1].action) {
    case NO_ACTION: expected = "left by row 12; file kept"; break;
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
    int speed;
  } table[] = {{5, 72}, {6, 73}, {16, 73}, {17, 74}};
  for (const Case& c : table) {
    SCOPED_TRACE(c.right_frames);
    reset_settings();
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    script_press(BUTTON_UP);
    script_idle(249);
    script_tap(BUTTON_RIGHT, c.right_frames);
    script_tap(BUTTON_DOWN, 30);
    script_tap(settings.button_validate);
    run_settings_screen();
    EXPECT_EQ(settings.speed, c.speed);
  }
}

TEST(SettingsScreen, HeldValidateSavesOnceUntilReleasedOrTheCounterWraps) {
  TempDir dir;
  start_in(dir);
  // Every save fails and says so: the file's place is taken by a folder.
  remove_tree(dir.path + "vorpex.ini");
  make_dir(dir.path + "vorpex.ini");
  struct Case {
    const char* what;
    std::function<void()> validate;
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
  ASSERT_EQ(settings.button_validate, BUTTON_B);
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    taps(BUTTON_DOWN, 9); // "Save and restart"; no program to restart here
    c.validate();
    leave_from(10);
    const std::string out = printed_while(run_settings_screen, dir.path + "stdout.txt");
    EXPECT_EQ(occurrences(out, "vorpex.ini"), c.saves) << out;
  }
}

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
      {"start here, save and return", true, 11, card + "games/"},
      {"save and return", false, 11, card},
      {"start here, return without saving", true, 12, ""},
  };
  const int row6_x = centred(msg(32));
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    write_file(ini, "path_start: " + card + "\nspeed: 100\n");
    const std::string before = read_file(ini);
    settings.speed = 100;
    current_path = card + "games/";
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    script_snapshot();
    script_tap(BUTTON_RIGHT);
    taps(BUTTON_DOWN, 5);
    if (c.start_here) script_tap(BUTTON_RIGHT);
    taps(BUTTON_DOWN, c.leave_row - 6);
    script_tap(settings.button_validate);
    run_settings_screen();
    ASSERT_EQ(script_snapshot_count(), 1);
    // Every opening starts from "Keep start folder", whatever the last one chose.
    EXPECT_TRUE(text_at(shot(0), msg(32), ROW_WHITE, row6_x, row_y(6)));
    EXPECT_EQ(settings.speed, 101);
    const std::string after = read_file(ini);
    if (c.path_start.empty()) {
      EXPECT_EQ(after, before);
    } else {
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
    make_dir(card + c.name.substr(0, c.name.find('/')));
    make_dir(card + c.name);
    current_path = card + c.name + "/";
    scan_directory();
    ASSERT_EQ(entries.count, 2);
    script_clear();
    hold_opening_press(BUTTON_SELECT);
    script_release(BUTTON_SELECT);
    script_tap(BUTTON_RIGHT); // speed 101
    taps(BUTTON_DOWN, 5);
    script_tap(BUTTON_RIGHT); // keep the folder shown as the start folder
    taps(BUTTON_DOWN, 5);
    script_tap(settings.button_validate); // save and return
    run_settings_screen();
    EXPECT_EQ(script_pending(), 1); // only the last release is left
    const std::string saved = read_file(dir.path + "vorpex.ini");
    EXPECT_NE(saved.find("\npath_start: " + card + "\nversion: normal\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("speed: 200"), std::string::npos) << saved;
    // The next start.
    start_in(dir);
    EXPECT_EQ(settings.speed, 101);
    EXPECT_EQ(settings.sort, 3);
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
  write_file(dir.path + "lng/x\nspeed: 200\nzulu.lng", "");
  write_file(dir.path + "lng/" + std::string(242, 'l') + ".lng", "");
  write_file(dir.path + "lng/zulu.lng", "");
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/my skin");
  make_dir(dir.path + "skin/x\nsort: 0\nspeed: 200");
  make_dir(dir.path + "skin/" + std::string(249, 's'));
  make_dir(dir.path + "skin/" + std::string(248, 's'));
  make_dir(dir.path + "skin/blue");
  start_in(dir, "speed: 100\nsort: 3\n");
  ASSERT_EQ(language_count, 3); // english, zulu and the 242 bytes, which fit
  ASSERT_EQ(skin_count, 3);     // default, blue and the 248 bytes, which fit
  for (int k = 0; k < skin_count; k++) EXPECT_EQ(skin_list[k].find_first_of(" \n"), std::string::npos) << skin_list[k];
  const std::string chosen_language = language_list[language_count - 1], chosen_skin = skin_list[skin_count - 1];
  script_clear();
  hold_opening_press(BUTTON_SELECT);
  script_release(BUTTON_SELECT);
  taps(BUTTON_DOWN, 6);
  taps(BUTTON_RIGHT, 5); // the last language offered
  taps(BUTTON_DOWN, 1);
  taps(BUTTON_RIGHT, 5); // the last skin offered
  taps(BUTTON_DOWN, 3);
  script_tap(settings.button_validate); // save and return
  run_settings_screen();
  const std::string saved = read_file(dir.path + "vorpex.ini");
  EXPECT_NE(saved.find("\nlanguage: " + chosen_language + "\nskin: " + chosen_skin + "\ndate_format:"),
            std::string::npos)
      << saved;
  EXPECT_EQ(saved.find("speed: 200"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("sort: 0"), std::string::npos) << saved;
  start_in(dir);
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
    unlink(record.c_str());
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(c.working_directory.c_str()) != 0) _exit(91);
      script_clear();
      script_set_idle_limit(50);
      hold_opening_press(BUTTON_SELECT);
      script_release(BUTTON_SELECT);
      script_tap(BUTTON_RIGHT);
      taps(BUTTON_DOWN, 9);
      script_press(settings.button_validate);
      run_settings_screen();
      _exit(90);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
    EXPECT_EQ(read_file(record), "vorpex.gpe \n" + real(start_dir) + "\n");
    if (c.check_file) {
      EXPECT_NE(read_file(dir.path + "vorpex.ini").find("\nspeed: 101\n"), std::string::npos);
    }
  }
}

} // namespace
