// The browser screen and its input, driven through real frames on real
// folders: cursor, scroll bars, names through the horizontal window, the
// second column, the colours of a pending step, the tool bar, the notice
// box, and navigation between folders.
#include "app/browser.h"
#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/layout.h"
#include "core/settings_record.h"
#include "device/stats.h"
#include "model/entries.h"
#include "platform/script.h"
#include "settings/associations.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/browser_driver.h"
#include "support/dialog_driver.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/draw.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr Button A = BUTTON_A, B = BUTTON_B, X = BUTTON_X, Y = BUTTON_Y;

void fill_card(const std::string& card, int files, const std::string& prefix = "f") {
  for (int k = 0; k < files; k++) {
    char name[32];
    snprintf(name, sizeof name, "%s%05d", prefix.c_str(), k);
    write_file(card + name, "");
  }
}

bool is_white(int x, int y) { return pixel(x, y) == rgb(255, 255, 255); }
bool is_black(int x, int y) { return pixel(x, y) == rgb(0, 0, 0); }

// The vertical thumb as drawn: the first white pixel of its column below the
// top of the track (y 24), and how many white pixels follow from there.
int thumb_top() {
  for (int y = 24; y < 240; y++)
    if (is_white(316, y)) return y;
  return -1;
}
int thumb_height() {
  int y = thumb_top();
  if (y < 0) return 0;
  int height = 0;
  while (y + height < 240 && is_white(316, y + height) && is_white(317, y + height)) height++;
  return height;
}
// The cursor bar as drawn: the first black pixel of the list's rows (y 36
// to 215) at the bar's last column.
int cursor_bar_top() {
  for (int y = 36; y < 216; y++)
    if (is_black(312, y)) return y;
  return -1;
}
// Whether the row at y of the list shows the entry at list position p.
bool row_shows(int y, int32_t p) { return text_at(live(), entries.name[display_order[p]], ROW_WHITE, 17, y + 2); }

TEST(Browser, ThumbAndCursorForFolderSizes) {
  struct Case {
    int files;        // the folder also has "." and ".."
    int thumb_height; // of the vertical thumb
    int last_bar_y;   // the cursor bar on the last entry
    int top_row;      // list position shown in the top row then
    int last_thumb_y; // the thumb then
  } table[] = {
      {8, 192, 144, 0, 24},    // every entry fits: the bar moves, nothing scrolls
      {14, 191, 204, 1, 25},   // one row more than the list shows
      {38, 167, 204, 25, 49},  // the thumb ends at the track's end, y 215
      {203, 2, 204, 190, 214}, // the shortest thumb
      {298, 2, 204, 285, 214},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.files);
    TempDir dir;
    std::string card = start_in(dir);
    fill_card(card, c.files);
    scan_directory();
    browser_frame();
    const int count = c.files + 2;
    EXPECT_EQ(cursor_bar_top(), 36);
    EXPECT_TRUE(is_black(312, 36 + 11));
    EXPECT_EQ(thumb_top(), 24);
    EXPECT_EQ(thumb_height(), c.thumb_height);
    EXPECT_TRUE(row_shows(36, 0));
    // Up from the first entry wraps to the last, with the thumb at the bottom.
    press(BUTTON_UP);
    EXPECT_EQ(browser_view.cursor, count - 1);
    EXPECT_EQ(cursor_bar_top(), c.last_bar_y);
    EXPECT_TRUE(is_black(312, c.last_bar_y + 11));
    EXPECT_TRUE(row_shows(36, c.top_row));
    EXPECT_TRUE(row_shows(c.last_bar_y, count - 1));
    EXPECT_EQ(thumb_top(), c.last_thumb_y);
    EXPECT_EQ(thumb_height(), c.thumb_height);
    EXPECT_TRUE(is_white(316, 215));
    // Down on the last entry comes back to the top.
    press(BUTTON_DOWN);
    EXPECT_EQ(browser_view.cursor, 0);
    EXPECT_EQ(cursor_bar_top(), 36);
    EXPECT_EQ(thumb_top(), 24);
    EXPECT_TRUE(row_shows(36, 0));
  }
}

// A thumb longer than 2 pixels moves a pixel a row; the shortest moves by a
// fraction of a pixel a row, and the fractions add up: over 300 entries about
// two thirds of a pixel a row, y 213 after the last of 285 rows.
TEST(Browser, ThumbFollowsScrollingInFixedPoint) {
  struct Case {
    int files;
    int rows_scrolled; // the cursor then goes down from the 15th row
    int thumb_y;
  } table[] = {
      {14, 1, 25}, {38, 1, 25}, {38, 25, 49}, {298, 1, 24}, {298, 2, 25}, {298, 3, 25}, {298, 4, 26}, {298, 285, 213},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << c.files << " files, " << c.rows_scrolled << " rows");
    TempDir dir;
    std::string card = start_in(dir);
    fill_card(card, c.files);
    scan_directory();
    for (int k = 0; k < 14 + c.rows_scrolled; k++) press(BUTTON_DOWN);
    EXPECT_TRUE(row_shows(36, c.rows_scrolled));
    EXPECT_EQ(cursor_bar_top(), 204);
    EXPECT_EQ(thumb_top(), c.thumb_y);
  }
}

TEST(Browser, AFolderOf8192EntriesScrollsToItsEndAndWraps) {
  TempDir dir;
  std::string card = start_in(dir);
  fill_card(card, ENTRY_CAPACITY - 2);
  scan_directory();
  ASSERT_EQ(entries.count, ENTRY_CAPACITY);
  script_press(BUTTON_DOWN);
  script_idle(ENTRY_CAPACITY + 20);
  script_release(BUTTON_DOWN);
  run_frames(0);
  // Held down: one step, a pause of repetition_delay frames, then one a frame;
  // the last entry wraps to the first.
  EXPECT_EQ(browser_view.cursor, (1 + ENTRY_CAPACITY + 20 - settings.repetition_delay) % ENTRY_CAPACITY);
  browser_frame();
  EXPECT_GE(thumb_top(), 24);
  EXPECT_EQ(thumb_height(), 2);
  EXPECT_LE(thumb_top() + thumb_height(), 216);
}

TEST(Browser, HorizontalWindowOverLongNames) {
  TempDir dir;
  std::string card = start_in(dir);
  write_file(card + std::string(40, 'a'), "");
  scan_directory();
  browser_frame();
  EXPECT_EQ(hbar_width(entries.longest_file_name), 310);
  EXPECT_TRUE(is_white(312, 220));
  press(BUTTON_RIGHT);
  EXPECT_EQ(browser_view.name_offset, 0u);

  write_file(card + std::string(45, 'b'), "");
  scan_directory();
  script_press(BUTTON_RIGHT);
  script_idle(40);
  script_release(BUTTON_RIGHT);
  run_frames(1);
  EXPECT_EQ(browser_view.name_offset, 5u);
  EXPECT_EQ(hthumb_x(), 8);
  EXPECT_TRUE(is_white(8, 220));
  EXPECT_TRUE(is_white(8 + 305 - 1, 221));
  EXPECT_FALSE(is_white(7, 220));
  press(BUTTON_LEFT);
  EXPECT_EQ(browser_view.name_offset, 4u);
}

TEST(Browser, NameWindowShowsDotsOrTheRest) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  const std::string fifty = std::string(47, 'A') + "XYZ";
  write_file(card + fifty, "");
  write_file(card + "zz" + std::string(70, 'W'), "");
  scan_directory();
  // Row 2 (list position 2) is the 50-byte name: its y is 36 + 24, text at +2.
  ASSERT_EQ(entries.name[display_order[2]], fifty);
  const int y = 36 + 24 + 2;
  struct Case {
    uint32_t offset;
    const char* cells_37_to_39; // nullptr: the name is not drawn at all
  } table[] = {{0, "..."}, {10, "XYZ"}, {60, nullptr}};
  for (const Case& c : table) {
    browser_view.name_offset = c.offset;
    browser_frame();
    if (c.cells_37_to_39) {
      EXPECT_TRUE(text_at(live(), c.cells_37_to_39, ROW_WHITE, 17 + 6 * 37, y)) << c.offset;
      EXPECT_TRUE(text_at(live(), "A", ROW_WHITE, 17, y)) << c.offset;
    } else {
      EXPECT_TRUE(text_at(live(), " ", ROW_WHITE, 17, y));      // nothing drawn
      EXPECT_TRUE(text_at(live(), "W", ROW_WHITE, 17, y + 12)); // the 72-byte name still shows
    }
  }
}

TEST(Browser, SecondColumnAndHeader) {
  TempDir dir;
  std::string card = start_in(dir, "folder_size: 1\nsort: 1\n");
  make_dir(card + "dir");
  write_file(card + "file", std::string(1234, 'x'));
  set_mtime(card + "file", 2007, 3, 5, 9, 4, 7);
  scan_directory();
  browser_frame();
  // The header: the counts of the folder shown, and the second column's
  // heading.
  EXPECT_TRUE(text_at(live(), "Folder (1 files 1 folders)", ROW_WHITE, 17, 26));
  EXPECT_TRUE(text_at(live(), "Size", ROW_WHITE, 259, 26));
  // Rows: ".", "..", dir, file. Nothing in the second column of the first two.
  EXPECT_TRUE(text_at(live(), "    ", ROW_GREY, 259, 36 + 2));
  char size_text[16];
  snprintf(size_text, sizeof size_text, "%u", entries.size[display_order[2]]);
  EXPECT_TRUE(text_at(live(), size_text, ROW_GREY, 259, 36 + 24 + 2));
  EXPECT_TRUE(text_at(live(), "1234", ROW_WHITE, 259, 36 + 36 + 2));
  settings.column_2 = COLUMN_DATE;
  browser_frame();
  EXPECT_TRUE(text_at(live(), "Date", ROW_WHITE, 259, 26));
  // Compact text: a blank takes 2 pixels.
  EXPECT_TRUE(text_at(live(), "03", ROW_WHITE, 259, 36 + 36 + 2));
  EXPECT_TRUE(text_at(live(), "05", ROW_WHITE, 259 + 12 + 2, 36 + 36 + 2));
  settings.column_2 = COLUMN_TIME;
  browser_frame();
  EXPECT_TRUE(text_at(live(), "Time", ROW_WHITE, 259, 26));
  EXPECT_TRUE(text_at(live(), "09:04:07", ROW_WHITE, 259, 36 + 36 + 2));
  EXPECT_TRUE(text_at(live(), card, ROW_WHITE, 4, 227));
}

// Sizes are unsigned 32-bit numbers: a file of 2 to 4 GiB shows its size as
// it is, and one beyond shows the largest 32 bits hold.
TEST(Browser, SizesOverTwoGibibytesShowAsTheyAre) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 2\n");
  struct Case {
    const char* name;
    long long size;
    const char* shown;
  } table[] = {
      {"a", 1234, "1234"},
      {"b", 2147483647LL, "2147483647"},
      {"c", 2147483648LL, "2147483648"},
      {"d", 3000000000LL, "3000000000"},
      {"e", 4294967295LL, "4294967295"},
      {"f", 4294967296LL + 4096, "4294967295"},
  };
  for (const Case& c : table) {
    write_file(card + c.name, "");
    if (truncate((card + c.name).c_str(), static_cast<off_t>(c.size)) != 0)
      GTEST_SKIP() << "no sparse files of " << c.size << " bytes here";
  }
  scan_directory();
  browser_frame();
  // By size, ascending: the two largest (equal now) come last.
  for (int row = 2; row < entries.count; row++) {
    const Case& c = table[entries.name[display_order[row]][0] - 'a'];
    SCOPED_TRACE(c.name);
    if (row < 6) {
      EXPECT_EQ(entries.name[display_order[row]][0] - 'a' + 2, row);
    }
    // The tenth digit runs under the scroll bar: the first nine are checked.
    EXPECT_TRUE(text_at(live(), std::string(c.shown).substr(0, 9), ROW_WHITE, 259, 36 + 12 * row + 2));
  }
}

TEST(Browser, ColoursOfAPendingPasteAndProgramChoice) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  make_dir(card + "other");
  write_file(card + "note.txt", "hello");
  write_file(card + "run.gpe", "#!/bin/sh\n");
  card_free_mb = 100;
  scan_directory();
  choose_tool(TOOL_COPY);
  cursor_to("note.txt");
  press(B);
  ASSERT_EQ(tool_state.clip_pending, 1);
  browser_frame();
  // In the folder of the recording every name is grey.
  EXPECT_TRUE(text_at(live(), ".", ROW_GREY, 17, 36 + 2));
  EXPECT_TRUE(text_at(live(), "o", ROW_GREY, 17, 36 + 24 + 2));
  // The tool bar shows the copy tool selected, with its pending picture.
  EXPECT_TRUE(is_black(113 + 17 * 4, 3));
  cursor_to("other");
  press(A);
  ASSERT_EQ(current_path, card + "other/");
  EXPECT_TRUE(text_at(live(), ".", ROW_GREEN, 17, 36 + 2));
  EXPECT_EQ(tool_state.clip_pending, 1);

  // The launch tool: folders white, programs green, the rest grey.
  cursor_to("..");
  press(A);
  choose_tool(TOOL_LAUNCH);
  EXPECT_EQ(tool_state.clip_pending, 0);
  cursor_to("note.txt");
  press(B);
  ASSERT_EQ(tool_state.clip_pending, 1);
  EXPECT_EQ(tool_state.clip_dir, card + "note.txt");
  browser_frame();
  EXPECT_TRUE(text_at(live(), "o", ROW_WHITE, 17, 36 + 24 + 2)); // "other"
  EXPECT_TRUE(text_at(live(), "n", ROW_GREY, 17, 36 + 36 + 2));  // "note.txt"
  EXPECT_TRUE(text_at(live(), "r", ROW_GREEN, 17, 36 + 48 + 2)); // "run.gpe"
}

// The strip's picture holds a cell more than the tools: the backdrop shows
// it as the skin's file holds it, beside the last tool's.
TEST(Browser, TheStripCellPastTheToolsIsDrawnAsTheSkinHoldsIt) {
  TempDir dir;
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/strip");
  SDL_Surface* strip =
      SDL_CreateRGBSurface(SDL_SWSURFACE, TOOL_STRIP_W, TOOL_STRIP_H, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  ASSERT_NE(strip, nullptr);
  SDL_FillRect(strip, nullptr, SDL_MapRGB(strip->format, 255, 0, 255)); // the tools' cells show nothing
  const int last = TOOL_STRIP_CELLS - 1;
  SDL_Rect cell = {Sint16(last * TOOL_CELL_W), 0, Uint16(TOOL_CELL_W), Uint16(TOOL_STRIP_H)};
  SDL_FillRect(strip, &cell, SDL_MapRGB(strip->format, 40, 200, 80));
  ASSERT_EQ(SDL_SaveBMP(strip, (dir.path + "skin/strip/outils.png").c_str()), 0);
  SDL_FreeSurface(strip);
  start_in(dir, "skin: strip\n");
  run_frames();
  ASSERT_EQ(skin_list[settings.skin], "strip");
  // Its columns left of the version label: no later panel or picture
  // covers them.
  const int x = TOOL_STRIP_X + last * TOOL_CELL_W;
  int shown = 0;
  for (int dx = 0; x + dx < VERSION_LABEL_X; dx++)
    for (int dy = 0; dy < TOOL_CELL_H; dy++) {
      EXPECT_EQ(pixel(x + dx, TOOL_STRIP_Y + dy), rgb(40, 200, 80)) << x + dx << "," << TOOL_STRIP_Y + dy;
      shown++;
    }
  EXPECT_EQ(shown, 3 * TOOL_CELL_H);
}

// Y marks the entry under the cursor, drawn red, and a second Y unmarks it:
// with the cut and delete tools only; with every other tool it does nothing.
TEST(Browser, MarksOnlyWithTheCutAndDeleteTools) {
  struct Case {
    Tool tool;
    bool marks;
  } table[] = {
      {TOOL_EXPLORE, false}, {TOOL_LAUNCH, false}, {TOOL_RENAME, false},     {TOOL_CUT, true},
      {TOOL_COPY, false},    {TOOL_DELETE, true},  {TOOL_NEW_FOLDER, false},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.tool);
    TempDir dir;
    std::string card = start_in(dir, "sort: 1\n");
    write_file(card + "m", "");
    scan_directory();
    choose_tool(c.tool);
    cursor_to("m");
    press(Y);
    EXPECT_EQ(entries.mark[display_order[2]], c.marks ? MARK_SET : MARK_NONE);
    EXPECT_TRUE(text_at(live(), "m", c.marks ? ROW_RED : ROW_WHITE, 17, 36 + 24 + 2));
    press(Y);
    EXPECT_EQ(entries.mark[display_order[2]], MARK_NONE);
    EXPECT_TRUE(text_at(live(), "m", ROW_WHITE, 17, 36 + 24 + 2));
    EXPECT_EQ(names_in(card), std::set<std::string>{"m"});
  }
}

// The tool's name while X is held, a notice for its time, and the prompt of
// a pending step are drawn in one box, centred at y 113 to 126: black, one
// cell wider than the text (3 pixels a side), with white borders just
// outside.
TEST(Browser, ToolNamePromptAndNoticeShareOneBox) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  write_file(card + "f", "");
  scan_directory();
  script_press(X);
  run_frames(1);
  EXPECT_TRUE(browser_loop.tool_hint);
  // "Launch", the launch tool's name: 6 cells, a box from x 139 to 180.
  EXPECT_TRUE(notice_shown(live(), MSG_TOOL_LAUNCH));
  EXPECT_TRUE(is_black(139, 114));
  EXPECT_TRUE(is_black(180, 125));
  EXPECT_TRUE(is_white(138, 114));
  EXPECT_TRUE(is_white(181, 125));
  EXPECT_TRUE(is_white(139, 113));
  EXPECT_TRUE(is_white(180, 126));
  script_release(X);
  run_frames(1);
  EXPECT_FALSE(browser_loop.tool_hint);
  EXPECT_TRUE(no_notice_box(live()));

  // A notice shows for 3000 ms, is drawn once more, then cleared.
  // "Go to another folder to paste.": 30 cells, a box from x 67 to 252.
  set_note(MSG_PASTE_ELSEWHERE);
  browser_frame();
  EXPECT_TRUE(notice_shown(live(), MSG_PASTE_ELSEWHERE));
  EXPECT_TRUE(is_white(66, 120));
  EXPECT_TRUE(is_white(253, 120));
  script_advance_ms(3001);
  script_idle(1);
  run_frames(0);
  EXPECT_EQ(note_code, MSG_PASTE_ELSEWHERE);
  browser_frame(); // drawn once more, then cleared
  EXPECT_TRUE(notice_shown(live(), MSG_PASTE_ELSEWHERE));
  EXPECT_EQ(note_code, NO_MESSAGE);
  browser_frame();
  EXPECT_TRUE(no_notice_box(live()));
  EXPECT_FALSE(is_white(66, 120));

  // The copy tool's prompt after a recording, in the same box.
  choose_tool(TOOL_COPY);
  cursor_to("f");
  press(B);
  ASSERT_EQ(prompt, PROMPT_GO_TO_TARGET);
  EXPECT_TRUE(prompt_shown(live(), MSG_GO_TO_TARGET));
  EXPECT_FALSE(no_notice_box(live()));
}

// A dialog ends the notice and with it the time of a prompt shown when it
// opened: the browser's first frame after the dialog draws the prompt once
// more, as its own rule has it, and the next frame no more.
TEST(Browser, APromptWhoseTimeADialogEndedIsDrawnOnceMore) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  write_file(card + "f", "f");
  scan_directory();
  script_advance_ms(NOTICE_MS + 1); // a console that has run a while
  choose_tool(TOOL_COPY);
  cursor_to("f");
  press(B);
  ASSERT_EQ(prompt, PROMPT_GO_TO_TARGET);
  press(X); // the delete tool: the prompt goes on
  ASSERT_EQ(prompt, PROMPT_GO_TO_TARGET);
  script_tap(B);     // the delete dialog
  script_press(B);   // its first choice: nothing is removed
  script_snapshot(); // the browser's first frame after it
  script_release(B);
  script_snapshot(); // the second
  run_frames(1);
  EXPECT_EQ(script_pending(), 0);
  EXPECT_TRUE(prompt_shown(0, MSG_GO_TO_TARGET));
  EXPECT_TRUE(no_notice_box(1));
  EXPECT_EQ(prompt, PROMPT_NONE);
  EXPECT_EQ(read_file(card + "f"), "f");
}

TEST(Browser, NavigationStopsAtTheBrowseRoot) {
  struct Case {
    const char* version;
    bool card_root_is_stop;
  } table[] = {{"normal", true}, {"nand_access", false}};
  for (const Case& c : table) {
    TempDir dir;
    std::string card = start_in(dir, std::string("version: ") + c.version + "\nsort: 1\n");
    make_dir(card + "music");
    scan_directory();
    cursor_to("music");
    press(A);
    EXPECT_EQ(current_path, card + "music/");
    EXPECT_EQ(browser_view.cursor, 0);
    cursor_to("..");
    press(A);
    EXPECT_EQ(current_path, card);
    cursor_to("..");
    press(A);
    if (c.card_root_is_stop) {
      EXPECT_EQ(current_path, card);
    } else {
      EXPECT_EQ(current_path, card.substr(0, card.rfind('/', card.size() - 2) + 1));
      current_path = "/";
      scan_directory();
      cursor_to("..");
      press(A);
      EXPECT_EQ(current_path, "/");
    }
    cursor_to(".");
    std::string before = current_path;
    press(A);
    EXPECT_EQ(current_path, before);
  }
}

TEST(Browser, ARelativeStartFolderLeadsUpToTheFoldersAboveIt) {
  TempDir dir;
  make_dir(dir.path + "games");
  make_dir(dir.path + "games/arcade");
  start_in(dir, "path_start: games/\nversion: nand_access\nsort: 1\n");
  EXPECT_EQ(settings.path_start, "games/");
  EXPECT_EQ(current_path, dir.path + "games/");
  cursor_to("arcade");
  press(A);
  EXPECT_EQ(current_path, dir.path + "games/arcade/");
  cursor_to("..");
  press(A);
  cursor_to("..");
  press(A);
  EXPECT_EQ(current_path, dir.path);
  EXPECT_GE(entries.count, 3);
  // The file keeps the start folder as written.
  save_settings();
  EXPECT_NE(read_file(dir.path + "vorpex.ini").find("\npath_start: games/\n"), std::string::npos);
  // A path with a single "/" has nothing above it but "/".
  current_path = "games/";
  scan_directory();
  cursor_to("..");
  press(A);
  EXPECT_EQ(current_path, "/");
}

// A relative start folder is taken from the start directory with its "."
// and ".." taken out: the path line never shows them, and ".." stops at the
// card root.
TEST(Browser, ARelativeStartFolderIsResolved) {
  struct Case {
    const char* path_start;
    const char* shown; // below the start directory
  } table[] = {
      {"card/../card/games/", "card/games/"},
      {"./card/./games/../", "card/"},
      {"card/games/arcade/..", "card/games/"},
      {"card//games/.", "card/games/"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.path_start);
    TempDir dir;
    make_dir(dir.path + "card");
    make_dir(dir.path + "card/games");
    make_dir(dir.path + "card/games/arcade");
    const std::string card = start_in(dir, std::string("path_start: ") + c.path_start + "\nsort: 1\n");
    EXPECT_EQ(settings.path_start, c.path_start);
    EXPECT_EQ(current_path, dir.path + c.shown);
    browser_frame();
    EXPECT_TRUE(text_at(live(), dir.path + c.shown, ROW_WHITE, 4, 227));
    for (int k = 0; k < 3; k++) {
      cursor_to("..");
      press(A);
    }
    EXPECT_EQ(current_path, card);
  }
  // Above the start directory: ".." of the start directory's own name.
  TempDir dir;
  make_dir(dir.path + "card");
  const std::string own = dir.path.substr(0, dir.path.size() - 1);
  start_in(dir, "path_start: ../" + own.substr(own.rfind('/') + 1) + "/card/\n");
  EXPECT_EQ(current_path, dir.path + "card/");
}

// "." reads the card's free space again: a full card taken out and another
// with room put in (here: the card's tmpfs emptied behind the program's
// back) shows its own figures at once, and copies are judged by them. The
// card is a tmpfs of 8 MiB of its own, in a mount namespace of a child.
TEST(Browser, TheFolderItselfReadsTheCardsFreeSpaceAgain) {
  TempDir dir;
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string card = dir.path + "card";
    make_dir(card);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("vorpex-test", card.c_str(), "tmpfs", 0, "size=8m") != 0)
      _exit(77);
    write_file(card + "/movie.avi", std::string(2 << 20, 'm'));
    // The rest of the card, up to its last byte.
    FILE* filler = fopen((card + "/filler").c_str(), "wb");
    const std::string chunk(1 << 16, 'f');
    while (filler && fwrite(chunk.data(), 1, chunk.size(), filler) == chunk.size() && fflush(filler) == 0) {
    }
    if (filler) fclose(filler);
    start_in(dir, "sort: 1\n");
    bool good = card_free_mb == 0 && card_total_mb == 8;
    choose_tool(TOOL_COPY);
    cursor_to("movie.avi");
    press(B);
    good = good && tool_state.clip_pending == 0 && notice_shown(live(), MSG_NO_ROOM);
    unlink((card + "/filler").c_str());
    cursor_to(".");
    press(A);
    good = good && card_free_mb == 6 && card_total_mb == 8;
    cursor_to("movie.avi");
    press(B);
    good = good && tool_state.clip_pending == 1;
    _exit(good ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of its own with a tmpfs can be made here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A desktop's disk with more free space than 32 bits count in kilobytes
// (3 TiB) or in megabytes (8 PiB): its figures in the header, whole, and a
// copy that is not refused for want of room. The disk is a tmpfs of that
// size with next to nothing on it, in a mount namespace of a child.
TEST(Browser, AHugeDiskShowsItsWholeSpaceAndTakesCopies) {
  const char* const sizes[] = {"3t", "8p"};
  for (const char* size : sizes) {
    SCOPED_TRACE(size);
    TempDir dir;
    fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::string card = dir.path + "card";
      make_dir(card);
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("vorpex-test", card.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) != 0)
        _exit(77);
      write_file(card + "/note.txt", "hello");
      start_in(dir, "sort: 1\n");
      run_frames();
      struct statfs fs;
      if (statfs(card.c_str(), &fs) != 0) _exit(2);
      const uint64_t free_mb = uint64_t(fs.f_bsize) * fs.f_bfree / 1048576;
      const uint64_t total_mb = uint64_t(fs.f_bsize) * fs.f_blocks / 1048576;
      bool good = free_mb > (uint64_t(1) << 21) && card_free_mb == free_mb && card_total_mb == total_mb;
      good =
          good && text_at(live(), std::to_string(free_mb) + "Mo/" + std::to_string(total_mb) + "Mo", ROW_WHITE, 239, 3);
      choose_tool(TOOL_COPY);
      cursor_to("note.txt");
      press(B);
      good = good && tool_state.clip_pending == 1 && !notice_shown(live(), MSG_NO_ROOM);
      _exit(good ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace of its own with a tmpfs can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// The start folder is made whole before it is tested, absolute or
// relative: the folder tested is the folder the path line shows, and ".."
// stops at the card root. A path whose ".." follows a link names another
// folder for the kernel than for the path line: it is the path line's that
// must be there, else the card root is shown.
TEST(Browser, TheStartFolderIsResolvedBeforeItIsTested) {
  struct Case {
    std::string path_start; // "@" stands for the start directory
    const char* shown;      // below the start directory
  } table[] = {
      {"@card/games/arcade/..", "card/games/"},
      {"@card/games/../games/./", "card/games/"},
      {"@card/../card/.", "card/"},
      {"@link/../arcade", "card/"},
      {"link/../arcade/", "card/"},
  };
  for (const Case& c : table) {
    TempDir dir;
    std::string path_start = c.path_start;
    if (path_start[0] == '@') path_start = dir.path + path_start.substr(1);
    SCOPED_TRACE(path_start);
    make_dir(dir.path + "card");
    make_dir(dir.path + "card/games");
    make_dir(dir.path + "card/games/arcade");
    // For the kernel link/.. is card/games, which holds arcade/.
    ASSERT_EQ(symlink((dir.path + "card/games/arcade").c_str(), (dir.path + "link").c_str()), 0);
    const std::string card = start_in(dir, "path_start: " + path_start + "\n");
    EXPECT_EQ(current_path, dir.path + c.shown);
    browser_frame();
    EXPECT_TRUE(text_at(live(), dir.path + c.shown, ROW_WHITE, 4, 227));
    for (int k = 0; k < 3; k++) {
      cursor_to("..");
      press(A);
    }
    EXPECT_EQ(current_path, card);
  }
}

// With one button for opening and for the tool, the tool acts on the entry
// under the cursor after the opening: the new folder's first row, or, when
// the folder could not be opened, the entry still under the cursor.
TEST(Browser, ToolOnTheOpeningButtonActsOnlyOnAListedEntry) {
  struct Case {
    bool listed;      // the folder opened can be listed
    uint8_t recorded; // clip_pending afterwards
  } table[] = {{true, 1}, {false, 1}};
  for (const Case& c : table) {
    TempDir dir;
    std::string card = start_in(dir, "button_use_tool: A\nsort: 1\n");
    make_dir(card + "x");
    scan_directory();
    choose_tool(TOOL_CUT);
    cursor_to("x");
    if (!c.listed) remove_tree(card + "x");
    testing::internal::CaptureStdout();
    press(A);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(current_path, c.listed ? card + "x/" : card) << c.listed;
    EXPECT_EQ(entries.count, c.listed ? 2 : 3) << c.listed;
    EXPECT_EQ(tool_state.clip_pending, c.recorded) << c.listed;
    EXPECT_EQ(tool_state.clip_name, c.listed ? "." : "x");
  }
}

// With nothing listed, not even the folder's own entries, the use-tool
// button does nothing, but for the new folder tool, which acts on the
// folder shown.
TEST(Browser, WithNoEntryOnlyTheNewFolderToolActs) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  tool_state.clip_pending = 0; // whatever an earlier test of this process left
  for (Tool tool = TOOL_EXPLORE; tool < TOOL_COUNT; tool = static_cast<Tool>(tool + 1)) {
    SCOPED_TRACE(tool);
    choose_tool(tool);
    entries.count = 0;
    script_tap(B);
    if (tool == TOOL_NEW_FOLDER) {
      type_text("n");
      choose_second();
    }
    run_frames(1);
    EXPECT_EQ(script_pending(), 0);
    EXPECT_EQ(tool_state.clip_pending, 0);
    EXPECT_EQ(current_path, card);
    EXPECT_EQ(names_in(card), tool == TOOL_NEW_FOLDER ? std::set<std::string>{"n"} : std::set<std::string>{});
  }
}

// A folder that can no longer be read (removed by another program, its card
// pulled out) is listed as its "." and "..": every button is safe there,
// "." reads it again and ".." goes up.
TEST(Browser, AFolderThatCannotBeReadKeepsTheRowsThatLeaveIt) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  make_dir(card + "gone");
  write_file(card + "gone/f", "f");
  scan_directory();
  cursor_to("gone");
  press(A);
  ASSERT_EQ(entries.count, 3);
  remove_tree(card + "gone");
  testing::internal::CaptureStdout();
  press(A); // "." reads the folder again
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "impossible d'ouvrir le dossier " + card + "gone/\n");
  ASSERT_EQ(entries.count, 2);
  EXPECT_EQ(current_path, card + "gone/");
  browser_frame();
  EXPECT_TRUE(text_at(live(), ".", ROW_WHITE, 17, 38));
  EXPECT_TRUE(text_at(live(), "..", ROW_WHITE, 17, 50));
  // Every tool but the new folder (which needs no entry) finds nothing to
  // act on; the cursor and the name window stay within the two rows.
  testing::internal::CaptureStdout();
  for (Tool tool = TOOL_EXPLORE; tool != TOOL_NEW_FOLDER; tool = next_tool(tool)) {
    choose_tool(tool);
    for (Button button : {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT, BUTTON_B, BUTTON_Y}) press(button);
  }
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(current_path, card + "gone/");
  EXPECT_EQ(entries.count, 2);
  EXPECT_TRUE(names_in(card).empty());
  // Back again: one press of "." lists it.
  make_dir(card + "gone");
  write_file(card + "gone/back", "b");
  cursor_to(".");
  press(A);
  ASSERT_EQ(entries.count, 3);
  EXPECT_EQ(entries.name[display_order[2]], "back");
  remove_tree(card + "gone");
  testing::internal::CaptureStdout();
  press(A);
  testing::internal::GetCapturedStdout();
  cursor_to("..");
  press(A);
  EXPECT_EQ(current_path, card);
  EXPECT_EQ(entries.count, 2);
}

TEST(Browser, NamesOfAnyBytesDrawAsGaps) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  std::string odd = "a\x01\x7f\xff\x80z";
  write_file(card + odd, "");
  scan_directory();
  browser_frame();
  const int y = 36 + 24 + 2;
  EXPECT_TRUE(text_at(live(), "a", ROW_WHITE, 17, y));
  EXPECT_TRUE(text_at(live(), "z", ROW_WHITE, 17 + 5 * 6, y));
}

// Opening a file with two associations offers both programs in turn: the
// first is declined, the second started. The started program records what
// it was given.
TEST(Browser, EveryMatchingAssociationIsOfferedInTurn) {
  TempDir dir;
  std::string card = start_in(dir, "sort: 1\n");
  make_dir(card + "apps");
  const std::string record = dir.path + "record";
  for (const char* program : {"one", "two"}) {
    std::string path = card + "apps/" + program;
    write_file(path, std::string("#!/bin/sh\necho \"$0 $1 $(pwd)\" > ") + record + "\n");
    chmod(path.c_str(), 0755);
  }
  write_file(card + "song.mp3", "");
  write_file(card + "song.MP3", "");
  associations.count = 2;
  strcpy(associations.extension[0], "mp3");
  associations.program[0] = card + "apps/one";
  strcpy(associations.extension[1], "mp3");
  associations.program[1] = card + "apps/two";
  scan_directory();

  // Different letter case: nothing is offered, the browser goes on.
  cursor_to("song.MP3");
  press(A);
  EXPECT_EQ(browser_view.cursor, 3);

  cursor_to("song.mp3");
  pid_t child = fork();
  if (child == 0) {
    script_press(A);
    script_release(A);
    script_idle(2);
    script_tap(BUTTON_DOWN); // the second choice of the first dialog: cancel
    script_tap(B);
    script_idle(2);
    script_tap(B); // the first choice of the second dialog: start
    script_idle(50);
    run_frames(0);
    _exit(7); // not reached when the program started
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(record), card + "apps/two " + card + "song.mp3 " + card + "apps\n");
}

} // namespace
