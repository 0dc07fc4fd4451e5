// The new folder dialog on real folders, typed on the on-screen keyboard:
// its picture, the folders it makes, the names it refuses with their notice
// (empty, an existing folder, a name taken by a file, a folder shown that is
// gone or is a file), the notice's time, and a new try after a refusal.
#include "app/shell.h"
#include "fileops/fileops.h"
#include "platform/script.h"
#include "settings/config.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

namespace {

constexpr int B = 13;

uint16_t surface_pixel(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

uint16_t at(int shot, int x, int y) { return shot < 0 ? pixel(x, y) : script_snapshot_pixel(shot, x, y); }

bool text_at(int shot, const std::string& text, int row, int x, int y) {
  const uint16_t key = static_cast<uint16_t>(skin.font->format->colorkey);
  for (size_t n = 0; n < text.size(); n++) {
    const int gx = 6 * (static_cast<unsigned char>(text[n]) - 32), cx = x + 6 * static_cast<int>(n);
    for (int j = 0; j < 9; j++)
      for (int i = 0; i < 6; i++) {
        const uint16_t p = surface_pixel(skin.font, gx + i, row + j);
        if (p != key && at(shot, cx + i, y + j) != p) return false;
      }
  }
  return true;
}

bool row_is(int shot, int x, int y, int w, uint16_t colour) {
  for (int i = 0; i < w; i++)
    if (at(shot, x + i, y) != colour) return false;
  return true;
}

// The notice box of message n: black, white one-pixel borders just outside,
// the message in white.
bool notice_shown(int shot, int n) {
  const int length = static_cast<int>(std::string(message(n)).size());
  const int bw = 6 * length + 6, bx = (320 - bw) >> 1;
  const uint16_t white = rgb(255, 255, 255);
  bool sides = true;
  for (int y = 114; y < 126; y++) sides = sides && at(shot, bx - 1, y) == white && at(shot, bx + bw, y) == white;
  return sides && row_is(shot, bx, 113, bw, white) && row_is(shot, bx, 126, bw, white) &&
         row_is(shot, bx, 114, bw, rgb(0, 0, 0)) && text_at(shot, message(n), 0, (320 - 6 * length) >> 1, 116);
}

bool no_notice_box(int shot) {
  const uint16_t white = rgb(255, 255, 255);
  return !(at(shot, 159, 113) == white && at(shot, 159, 114) == rgb(0, 0, 0) && at(shot, 159, 126) == white);
}

int centred(const std::string& text) { return (320 - 6 * static_cast<int>(text.size())) / 2; }

// Bars of the eight-line dialog: rows 144 and 156; their top rows hold no text.
bool second_choice_shown(int shot) { return at(shot, 160, 156) == rgb(0, 0, 0) && at(shot, 160, 144) != rgb(0, 0, 0); }

// The 94 keyboard cells: printable ASCII without '&', with '*' for the
// characters that names may not hold.
std::string cells() {
  std::string s;
  for (int c = 0x20; c <= 0x7E; c++)
    if (c != '&') s += strchr("\"*/:<>?\\|", c) ? '*' : static_cast<char>(c);
  return s;
}

// A fresh script as the browser leaves it: the press that opened the dialog
// is current, and its release comes first.
void open_script() {
  script_clear();
  event_record.type = SDL_JOYBUTTONDOWN;
  event_record.jbutton.type = SDL_JOYBUTTONDOWN;
  event_record.jbutton.button = B;
  script_release(B);
}

// Queues the taps that type text, the strip starting at position start and
// each character reached the shorter way round; returns the strip position
// reached.
int type_text(const std::string& text, int start = 0) {
  const std::string seq = cells();
  for (char c : text) {
    const size_t cell = seq.find(c);
    EXPECT_TRUE(cell != std::string::npos && c != '*') << c;
    const int target = (static_cast<int>(cell) + 94 - 25) % 94;
    const int right = (target - start + 94) % 94;
    for (int k = 0; k < (right <= 47 ? right : 94 - right); k++) script_tap(right <= 47 ? BUTTON_RIGHT : BUTTON_LEFT);
    start = target;
    script_tap(settings.button_change_tool);
  }
  return start;
}

void choose_second() {
  script_tap(BUTTON_DOWN);
  script_tap(settings.button_validate);
}

void choose_first() {
  script_tap(BUTTON_UP);
  script_tap(settings.button_validate);
}

bool is_folder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(NewFolder, PictureLinesNameKeyboardAndFooter) {
  TempDir dir;
  const std::string card = start_in(dir);
  open_script();
  type_text("Ab");
  script_idle(1);
  script_snapshot();
  choose_first();
  EXPECT_EQ(new_folder_dialog(), 0);
  EXPECT_FALSE(exists(card + "Ab"));
  const std::string lines[] = {"New folder", "Create in", card, "Name:"};
  for (int k = 0; k < 4; k++) EXPECT_TRUE(text_at(0, lines[k], 0, centred(lines[k]), 74 + 12 * k)) << k;
  EXPECT_TRUE(text_at(0, "No", 0, centred("No"), 146));
  EXPECT_TRUE(text_at(0, "Yes", 0, centred("Yes"), 158));
  EXPECT_TRUE(text_at(0, "Ab", 9, 154, 122)); // red, centred on x 160
  EXPECT_TRUE(text_at(0, "b", 0, 157, 134));   // the selected cell, white
  const uint16_t black = rgb(0, 0, 0);
  for (int j = 0; j < 11; j++) EXPECT_EQ(at(0, 156, 133 + j), black) << j;
  // The strip is 306 wide: W = 310, X = 5, the title box from y 72.
  for (int j = 0; j < 11; j++) EXPECT_EQ(at(0, 4, 72 + j), black) << j;
  EXPECT_TRUE(row_is(0, 5, 71, 310, black));
  EXPECT_TRUE(row_is(0, 5, 144, 310, black)); // the first choice's bar
  EXPECT_FALSE(second_choice_shown(0));
  EXPECT_TRUE(text_at(0, "Add", 0, 122, 227));
  EXPECT_TRUE(no_notice_box(0));
}

TEST(NewFolder, TypedNamesBecomeFolders) {
  TempDir dir;
  const std::string card = start_in(dir);
  const std::string names[] = {";", "Music", "a.b c", "   ", "~{}-_+='", std::string(50, 'z'),
                               "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWX"};
  for (const std::string& name : names) {
    open_script();
    type_text(name);
    choose_second();
    EXPECT_EQ(new_folder_dialog(), 1) << name;
    EXPECT_TRUE(is_folder(card + name)) << name;
  }
}

TEST(NewFolder, RefusedNamesShowTheirNoticeAndTheDialogStays) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* what;
    const char* name;
    void (*setup)(const std::string& base); // picks the folder shown
    int notice;
    bool (*untouched)(const std::string& base);
  } table[] = {
      {"empty name", "", [](const std::string& base) { current_path = base; }, 52,
       [](const std::string& base) { return !exists(base + "x"); }},
      {"dot", ".", [](const std::string& base) { current_path = base; }, 65, [](const std::string&) { return true; }},
      {"dot dot", "..", [](const std::string& base) { current_path = base; }, 65,
       [](const std::string&) { return true; }},
      {"existing folder", "d",
       [](const std::string& base) {
         make_dir(base + "d");
         write_file(base + "d/in", "kept");
         current_path = base;
       },
       65, [](const std::string& base) { return read_file(base + "d/in") == "kept"; }},
      {"name of a file", "f",
       [](const std::string& base) {
         write_file(base + "f", "kept");
         current_path = base;
       },
       42, [](const std::string& base) { return read_file(base + "f") == "kept"; }},
      {"folder shown is gone", "x", [](const std::string& base) { current_path = base + "gone/"; }, 42,
       [](const std::string& base) { return !exists(base + "gone"); }},
      {"folder shown is a file", "x",
       [](const std::string& base) {
         write_file(base + "plain", "kept");
         current_path = base + "plain/";
       },
       42, [](const std::string& base) { return read_file(base + "plain") == "kept"; }},
  };
  int k = 0;
  for (const Case& c : table) {
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    c.setup(base);
    open_script();
    type_text(c.name);
    choose_second();
    script_idle(1);
    script_snapshot();
    choose_first();
    EXPECT_EQ(new_folder_dialog(), 0) << c.what;
    EXPECT_TRUE(notice_shown(0, c.notice)) << c.what;
    EXPECT_TRUE(second_choice_shown(0)) << c.what;
    EXPECT_TRUE(c.untouched(base)) << c.what;
  }
}

TEST(NewFolder, ANoticeShowsForThreeSecondsWhileTheKeyboardGoesOn) {
  TempDir dir;
  const std::string card = start_in(dir);
  open_script();
  choose_second(); // nothing typed
  script_idle(1);
  script_snapshot(); // 0
  script_advance_ms(2500);
  script_idle(2);
  script_snapshot(); // 1
  script_advance_ms(600);
  script_idle(2);
  script_snapshot(); // 2
  type_text("n");
  script_tap(settings.button_validate); // still on the second choice
  EXPECT_EQ(new_folder_dialog(), 1);
  EXPECT_TRUE(notice_shown(0, 52));
  EXPECT_TRUE(notice_shown(1, 52));
  EXPECT_TRUE(no_notice_box(2));
  const int bw = 6 * static_cast<int>(std::string(message(52)).size()) + 6, bx = (320 - bw) >> 1;
  EXPECT_FALSE(row_is(2, bx, 113, bw, rgb(255, 255, 255)));
  EXPECT_FALSE(row_is(2, bx, 114, bw, rgb(0, 0, 0)));
  EXPECT_TRUE(is_folder(card + "n"));
}

TEST(NewFolder, AfterARefusalAnotherNameSucceeds) {
  TempDir dir;
  const std::string card = start_in(dir);
  write_file(card + "f", "kept");
  open_script();
  const int start = type_text("f");
  choose_second();
  script_tap(settings.button_select_file); // removes the "f"
  type_text("g", start);
  script_tap(settings.button_validate);
  EXPECT_EQ(new_folder_dialog(), 1);
  EXPECT_TRUE(is_folder(card + "g"));
  EXPECT_EQ(read_file(card + "f"), "kept");
  EXPECT_FALSE(exists(card + "fg"));
}

} // namespace
