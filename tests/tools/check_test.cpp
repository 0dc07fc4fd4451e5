// vorpex-check run as a process (and its checks in a child process where the
// process needs a limit): on every shipped language and the built-in
// skin pictures it finds nothing; on small files with one fault each it
// reports that fault, on its line, and exits 1 exactly when there are errors.
#include "check.h"

#include "core/frame.h"
#include "shared/screen.h"
#include "support/emulation.h"
#include "support/fixture.h"
#include "support/memory_limit.h"
#include "support/pictures.h"

#include <SDL.h>

#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const std::string source_dir = VORPEX_SOURCE_DIR;
const std::string english = read_file(source_dir + "/assets/lng/english.lng");

struct CheckRun {
  std::string output;
  int status;
};

// Runs vorpex-check in folder with the arguments (already quoted), or the
// command given whole.
CheckRun check(const std::string& folder, const std::string& arguments, bool checker = true) {
  const std::string command = "cd '" + folder + "' && " +
                              (checker ? program_command(VORPEX_BINARY_DIR "/src/vorpex-check") + " " : "") +
                              arguments + " 2>/dev/null";
  CheckRun run{"", -1};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A skin in a folder without lng/english.lng: its contrast is not measured.
std::string not_measured_here(const std::string& skin) {
  return skin + ":1: warning: the contrast is not measured: there is no lng/english.lng in ./\n";
}

// The output without its notes of what each picture took, and how many
// notes there were.
std::string without_notes(const std::string& output, int* notes) {
  std::string kept;
  *notes = 0;
  for (size_t at = 0; at < output.size();) {
    size_t end = output.find('\n', at);
    end = end == std::string::npos ? output.size() : end + 1;
    const std::string line = output.substr(at, end - at);
    if (line.find(": note: decoded and converted in ") != std::string::npos) ++*notes;
    else kept += line;
    at = end;
  }
  return kept;
}

int lines_with(const std::string& output, const std::string& part) {
  int found = 0;
  // Counts occurrences, not lines: with "\n" as the part the two are the same. The part must not
  // be empty, as the search would then never move on.
  for (size_t at = 0; (at = output.find(part, at)) != std::string::npos; at += part.size()) found++;
  return found;
}

// English with the line that starts with prefix replaced (or removed when
// replacement is empty), and appended added at the end.
std::string english_with(const std::string& prefix, const std::string& replacement, const std::string& added = "") {
  std::string text = english;
  if (!prefix.empty()) {
    // The newline in front ties the prefix to the start of a line, so "4:" is not found inside
    // "44:". The first line has no newline before it and cannot be replaced; a prefix that is not
    // found leaves the text as it is.
    size_t at = text.find("\n" + prefix);
    if (at != std::string::npos) {
      size_t end = text.find('\n', at + 1);
      // From the byte after one newline up to and including the next: with newlines at 10 and 20,
      // the ten bytes 11 to 20 go. An empty replacement therefore leaves no blank line behind.
      text.replace(at + 1, end - at, replacement.empty() ? "" : replacement + "\n");
    }
  }
  return text + added;
}

// The number of the line of the English file that starts with prefix.
int english_line(const std::string& prefix) {
  size_t at = english.find("\n" + prefix);
  int line = 2;
  for (size_t k = 0; k < at; k++) line += english[k] == '\n';
  return line;
}

// Each file of assets/lng/ alone, and all of them at once (the settings
// screen's language row then has the longest of their names).
TEST(Check, EveryShippedLanguageHasNoFinding) {
  // Entries longer than the four characters of ".lng" are taken, which leaves out "." and "..".
  std::vector<std::string> names;
  if (DIR* d = opendir((source_dir + "/assets/lng").c_str())) {
    while (struct dirent* e = readdir(d))
      if (strlen(e->d_name) > 4) names.push_back(std::string("lng/") + e->d_name);
    closedir(d);
  }
  // Without this, a folder that cannot be opened would leave no names, and the loop would pass
  // without checking anything.
  ASSERT_GE(names.size(), 7u);
  std::string all;
  for (const std::string& name : names) {
    CheckRun run = check(source_dir + "/assets", "'" + name + "'");
    EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
    // Warnings leave the status at 0, so only the exact output shows that there were none.
    EXPECT_EQ(run.output, "0 errors, 0 warnings\n") << name;
    all += " '" + name + "'";
  }
  CheckRun run = check(source_dir + "/assets", all);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "0 errors, 0 warnings\n");
}

struct LanguageFault {
  const char* name;
  std::string content;
  std::string finding; // "FILE:LINE: kind: ..." up to a distinctive part
  int status;
};

TEST(Check, LanguageFileWithOneFault) {
  const std::string f = "lng/faulty.lng:";
  const std::string l44 = std::to_string(english_line("44:"));
  const std::string l3 = std::to_string(english_line("3:"));
  const std::string l7 = std::to_string(english_line("7:"));
  int lines = 1;
  for (char c : english) lines += c == '\n';
  const std::string end = std::to_string(lines);
  const std::string l9 = std::to_string(english_line("9:"));
  const std::string l23 = std::to_string(english_line("23:"));
  const LanguageFault faults[] = {
      {"unset message", english_with("45:", ""), f + "1: error: message 45 is not set", 1},
      {"too long for its place", english_with("44:", "44: Confirm_and_go_on_with_the_operation_now"),
       f + l44 + ": error: message 44 is too long for the confirm footer", 1},
      {"date format too long", english_with("7:", "7: " + std::string(60, 'm')),
       f + l7 + ": error: message 7 is too long for settings row 9", 1},
      {"a letter of UTF-8", english_with("3:", "3: Gr\xc3\xb6sse"),
       f + l3 +
           ": error: message 3: byte \\xC3 has no glyph: it begins the letter '\xc3\xb6' written in UTF-8, but the "
           "program reads the file as Latin-1, one byte a character",
       1},
      {"a letter of Latin-1", english_with("3:", "3: Caf\xe9"),
       f + l3 + ": error: message 3: byte \\xE9 has no glyph: it is the letter '\xc3\xa9' in Latin-1", 1},
      {"a byte of no letter", english_with("3:", "3: Tab\x7f"),
       f + l3 + ": error: message 3: byte \\x7F has no glyph (the font", 1},
      // The clock's row is measured with its widest number, 200: a name
      // that fits beside 66 does not fit beside 200.
      {"clock name too long for 200", english_with("23:", "23: " + std::string(49, 'C')),
       f + l23 + ": error: message 23 is too long for settings row 1", 1},
      {"set twice", english_with("", "", "9: Ja\n"), f + end + ": warning: message 9 set again", 0},
      {"leading zero", english_with("", "", "09: Ja\n"), f + end + ": warning: skipped: '09:' is not a message number",
       0},
      {"number out of range", english_with("", "", "71: Ja\n"), f + end + ": warning: skipped: '71:' is not", 0},
      {"no colon", english_with("", "", "57 Ja\n"),
       f + end + ": warning: skipped: '57' has no colon: write '57:' and then the text", 0},
      {"no number", english_with("", "", "99 Ja\n"), f + end + ": warning: skipped: '99' is not a message number", 0},
      {"key alone", english_with("", "", "9:\n"), f + end + ": warning: skipped: '9:' is a single word", 0},
      {"comment glued to its text", english_with("", "", "#note here\n"), f + end + ": warning: skipped: a comment", 0},
      {"blank inside a text", english_with("9:", "9: Oh yes"), f + l9 + ": warning: message 9: only the first word", 0},
      {"free number", english_with("", "", "62: spare\n"), f + end + ": warning: message 62 is shown by no screen", 0},
      {"line beyond 255 bytes", english_with("", "", "# " + std::string(300, ' ') + "\n"),
       f + end + ": warning: longer than 255 bytes", 0},
      {"NUL byte", english_with("", "", std::string("# Ja\0nein\n", 10)), f + end + ": warning: holds a NUL byte", 0},
  };
  for (const LanguageFault& fault : faults) {
    TempDir dir;
    make_dir(dir.path + "lng");
    write_file(dir.path + "lng/faulty.lng", fault.content);
    CheckRun run = check(dir.path, "lng/faulty.lng");
    EXPECT_EQ(run.status, fault.status) << fault.name << "\n" << run.output;
    EXPECT_NE(run.output.find(fault.finding), std::string::npos) << fault.name << "\n" << run.output;
    // The one fault, and the summary line.
    EXPECT_EQ(lines_with(run.output, "\n"), 2) << fault.name << "\n" << run.output;
  }
}

// The settings screen shows any installed language's name after message 34:
// a long name beside the file makes its row too wide.
TEST(Check, LanguageRowHasRoomForTheLongestInstalledName) {
  TempDir dir;
  make_dir(dir.path + "lng");
  write_file(dir.path + "lng/english.lng", english_with("34:", "34: The_language_of_every_text_on_the_screen:"));
  CheckRun alone = check(dir.path, "lng/english.lng");
  EXPECT_EQ(alone.status, 0) << alone.output;
  // Only the folder changes between the two runs, not the argument. The message's 41 characters
  // and the name's 30 take 426 pixels at 6 each, more than the 320 of the screen.
  write_file(dir.path + "lng/" + std::string(30, 'n') + ".lng", english);
  CheckRun beside = check(dir.path, "lng/english.lng");
  EXPECT_EQ(beside.status, 1);
  EXPECT_NE(beside.output.find("message 34 is too long for settings row 7"), std::string::npos) << beside.output;
}

// What cannot be read is an error, never a hang or a crash.
TEST(Check, WhatIsNoLanguageFile) {
  TempDir dir;
  make_dir(dir.path + "lng");
  make_dir(dir.path + "lng/folder.lng");
  ASSERT_EQ(mkfifo((dir.path + "lng/pipe.lng").c_str(), 0644), 0);
  write_file(dir.path + "lng/empty.lng", "");
  write_file(dir.path + "lng/noise.lng", std::string("\x01\xff\n\r\t\v\f", 7) + std::string(70000, '\xfe'));
  struct Case {
    const char* argument;
    const char* finding;
    int errors;
  } cases[] = {
      {"lng/folder.lng", "lng/folder.lng:1: error: is a folder", 1},
      {"lng/pipe.lng", "lng/pipe.lng:1: error: is not a plain file", 1},
      {"lng/missing.lng", "lng/missing.lng:1: error: cannot be opened", 1},
      {"lng/empty.lng", "lng/empty.lng:1: error: message 0 is not set", 69},
      {"lng/noise.lng", "lng/noise.lng:2: warning: the program reads 32768 bytes of the file, in whole lines", 69},
  };
  for (const Case& c : cases) {
    CheckRun run = check(dir.path, c.argument);
    EXPECT_EQ(run.status, 1) << c.argument;
    EXPECT_NE(run.output.find(c.finding), std::string::npos) << c.argument << "\n" << run.output;
    EXPECT_EQ(lines_with(run.output, ": error: "), c.errors) << c.argument << "\n" << run.output;
  }
  CheckRun none = check(dir.path, "");
  EXPECT_EQ(none.status, 2);
}

// ---- skins ----

// Writes a PNG of 8-bit samples: RGBA, or (indexed) one palette index a
// pixel with green (0, 255, 0) as index 0, marked transparent, and white as
// index 1, as painting programs write transparency in an indexed picture.
void write_png_bytes(const std::string& path, int w, int h, bool indexed, const std::vector<unsigned char>& pixels) {
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, w, h, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{0, 255, 0}, {255, 255, 255}};
  // One alpha byte, for index 0; palette entries past the end of this list count as opaque, so
  // white stays solid.
  png_byte transparent[1] = {0};
  if (indexed) {
    // Palette and transparency have to be set before png_write_info, which writes the chunks that
    // go ahead of the pixels.
    png_set_PLTE(png, info, palette, 2);
    png_set_tRNS(png, info, transparent, 1, nullptr);
  }
  png_write_info(png, info);
  const size_t row = static_cast<size_t>(w) * (indexed ? 1 : 4);
  for (int y = 0; y < h; y++) png_write_row(png, &pixels[y * row]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  fclose(out);
}

// An RGBA picture, each pixel given by colour(x, y).
struct Rgba {
  unsigned char r, g, b, a;
};
template <typename Colour> void write_png(const std::string& path, int w, int h, Colour colour) {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      Rgba c = colour(x, y);
      pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
    }
  write_png_bytes(path, w, h, false, pixels);
}

// Stripes of the transparent green and white.
void write_png_transparent_index(const std::string& path, int w, int h) {
  std::vector<unsigned char> pixels;
  // The index runs on over the row ends; for an even width such as 136 each row starts with 0
  // again, and the stripes are columns.
  for (int k = 0; k < w * h; k++) pixels.push_back(static_cast<unsigned char>(k % 2));
  write_png_bytes(path, w, h, true, pixels);
}

// The signature and header chunk of a PNG picture of the size given, and
// no pixels.
std::string png_header_declaring(unsigned long w, unsigned long h) {
  std::string body;
  for (unsigned long side : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) body += static_cast<char>(side >> shift & 0xFF);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", body + std::string("\x08\x02\0\0\0", 5)) +
         std::string(600, 'x');
}

// The built-in pictures, as the build made them: a complete, faultless skin.
const std::string builtin_dir = VORPEX_BINARY_DIR "/assets/images/generated/";
// The folder must exist and end with a slash, since the names are joined to it as they are.
void copy_builtin(const std::string& skin) {
  for (const char* name : {"bg.png", "fonte.png", "icones.png", "outils.png"})
    write_file(skin + name, read_file(builtin_dir + name));
}

TEST(Check, BuiltinPicturesAsASkinHaveNoFinding) {
  TempDir dir;
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/plain");
  copy_builtin(dir.path + "skin/plain/");
  CheckRun run = check(dir.path, "skin/plain/");
  EXPECT_EQ(run.status, 0) << run.output;
  int notes = 0;
  EXPECT_EQ(without_notes(run.output, &notes), not_measured_here("skin/plain/") + "0 errors, 1 warning\n");
  EXPECT_EQ(notes, 4) << run.output;
}

// The skins shipped in skin/, as the build drew them.
TEST(Check, EveryShippedSkinHasNoFinding) {
  const std::string drawn = VORPEX_BINARY_DIR "/assets/images/skins/";
  std::vector<std::string> skins;
  if (DIR* d = opendir((source_dir + "/assets/skins").c_str())) {
    while (struct dirent* e = readdir(d))
      if (e->d_name[0] != '.') skins.push_back(e->d_name);
    closedir(d);
  }
  ASSERT_GE(skins.size(), 2u);
  for (const std::string& name : skins) {
    TempDir dir;
    make_dir(dir.path + "skin");
    make_dir(dir.path + "skin/" + name);
    for (const char* picture : {"bg.png", "fonte.png", "icones.png", "outils.png"})
      write_file(dir.path + "skin/" + name + "/" + picture, read_file(drawn + name + "/" + picture));
    CheckRun run = check(dir.path, "skin/" + name + "/");
    EXPECT_EQ(run.status, 0) << name << "\n" << run.output;
    int notes = 0;
    EXPECT_EQ(without_notes(run.output, &notes), not_measured_here("skin/" + name + "/") + "0 errors, 1 warning\n")
        << name;
    EXPECT_EQ(notes, 4) << name << "\n" << run.output;
  }
}

// The contrast of a skin, measured by vorpex-replay beside vorpex-check on
// the demo card at /mnt/sd/ (scripts/with-console-card) in the folder that
// holds skin/: each goal that falls short is an error with its figure (the
// built-in pictures' own figures), a skin that meets every goal has no
// finding; and where the screens cannot be played, a warning says why.
TEST(Check, ContrastOfASkin) {
  if (under_emulation()) GTEST_SKIP() << "vorpex-check starts vorpex-replay, which the emulator does not start in turn";
  if (system(("'" + source_dir + "/scripts/with-console-card' true >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << "scripts/with-console-card cannot make its mount namespace here";
  TempDir dir;
  make_dir(dir.path + "lng");
  write_file(dir.path + "lng/english.lng", english);
  write_file(dir.path + "vorpex.vqa", read_file(source_dir + "/assets/vorpex.vqa"));
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/plain");
  copy_builtin(dir.path + "skin/plain/");
  make_dir(dir.path + "skin/daylight");
  for (const char* picture : {"bg.png", "fonte.png", "icones.png", "outils.png"})
    write_file(dir.path + "skin/daylight/" + picture,
               read_file(VORPEX_BINARY_DIR "/assets/images/skins/daylight/" + std::string(picture)));
  const struct {
    const char* skin;
    const char* output;
    int status;
  } skins[] = {
      {"skin/plain/",
       "skin/plain/:1: error: contrast: text at least 4.5:1: lowest 1.01 on prompt after cut or copy at (41, 126): "
       "falls short\n"
       "skin/plain/:1: error: contrast: inks at least 20 (CIEDE2000): lowest 13.4 (white/grey): falls short\n"
       "2 errors, 0 warnings\n",
       1},
      {"skin/daylight/", "0 errors, 0 warnings\n", 0},
  };
  for (const auto& c : skins) {
    const CheckRun measured = check(dir.path,
                                    "'" + source_dir + "/scripts/with-console-card' " +
                                        program_command(VORPEX_BINARY_DIR "/src/vorpex-check") + " " + c.skin,
                                    false);
    int notes = 0;
    EXPECT_EQ(without_notes(measured.output, &notes), c.output) << c.skin;
    EXPECT_EQ(notes, 4) << c.skin << "\n" << measured.output;
    EXPECT_EQ(measured.status, c.status) << c.skin << "\n" << measured.output;
  }
  // A card whose empty/ the tour or the preview has filled leads the
  // sheet's walk to other screens: nothing is measured, and the warning
  // says what differs and what lays the card out anew.
  for (const char* change : {"mkdir /mnt/sd/empty/new", "rm /mnt/sd/apps/hello.gpe"}) {
    const CheckRun changed =
        check(dir.path,
              "'" + source_dir + "/scripts/with-console-card' sh -c '" + change + " && exec \"$0\" \"$@\"' " +
                  program_command(VORPEX_BINARY_DIR "/src/vorpex-check") + " skin/daylight/",
              false);
    const std::string differs =
        std::string(change).compare(0, 5, "mkdir") == 0 ? "empty/ is not empty" : "apps/hello.gpe is missing";
    int notes = 0;
    EXPECT_EQ(without_notes(changed.output, &notes),
              "skin/daylight/:1: warning: the contrast is not measured: the card /mnt/sd/ is not "
              "the demo card as it was laid out (" +
                  differs +
                  "), which the sheet's walk needs: scripts/run --sheet and scripts/run "
                  "--contrast lay it out anew\n0 errors, 1 warning\n")
        << change;
    EXPECT_EQ(changed.status, 0) << change;
  }
  // Without the card the screens are played on, and with no English beside
  // skin/, nothing is measured, and the warning says why.
  CheckRun unplayed = check(dir.path, "skin/daylight/");
  if (access(VORPEX_BUILD_CARD_ROOT, F_OK) != 0) {
    int notes = 0;
    EXPECT_EQ(without_notes(unplayed.output, &notes),
              "skin/daylight/:1: warning: the contrast is not measured: there is no card at " +
                  std::string(VORPEX_BUILD_CARD_ROOT) + " to play the screens on\n0 errors, 1 warning\n");
  }
  remove((dir.path + "lng/english.lng").c_str());
  unplayed = check(dir.path, "skin/daylight/");
  int notes = 0;
  EXPECT_EQ(without_notes(unplayed.output, &notes), not_measured_here("skin/daylight/") + "0 errors, 1 warning\n");
}

struct SkinFault {
  const char* name;
  const char* file;                      // the picture changed
  void (*make)(const std::string& path); // writes it
  const char* finding;                   // after "skin/s/FILE:1: "
  int status;
};

const SkinFault skin_faults[] = {
    {"absent", "icones.png", [](const std::string& p) { remove(p.c_str()); },
     "warning: not in the skin: the built-in picture is shown", 0},
    {"not a picture", "bg.png", [](const std::string& p) { write_file(p, "GIF89a..."); },
     "error: is neither a PNG, a BMP nor a JPEG picture", 1},
    {"cut short", "bg.png",
     [](const std::string& p) { write_file(p, read_file(builtin_dir + "bg.png").substr(0, 300)); },
     "error: cannot be decoded", 1},
    {"declares too much", "bg.png", [](const std::string& p) { write_file(p, png_header_declaring(16000, 30000)); },
     "error: is 16000x30000 pixels, more than the 2048 a side a picture may have; the screen is 320x240: scale it "
     "down",
     1},
    {"declares more than the memory holds", "icones.png",
     [](const std::string& p) { write_file(p, png_header_declaring(1255, 1255)); },
     "error: is 1255x1255 pixels: decoded (6152 KiB) beside its file (0 KiB) they would take more than the 6144 KiB a "
     "picture may take while it loads; the screen is 320x240: scale it down",
     1},
    {"more bytes than a picture may have", "outils.png",
     [](const std::string& p) { write_file(p, read_file(builtin_dir + "outils.png") + std::string(6 << 20, 'x')); },
     "error: has ", 1},
    {"a damaged chunk", "outils.png",
     [](const std::string& p) {
       std::string bytes = read_file(builtin_dir + "outils.png");
       bytes[20] = char(bytes[20] ^ 1);
       write_file(p, bytes);
     },
     "error: is a PNG picture with a damaged chunk 'IHDR' (its length or its CRC is wrong, or no decoder knows it)", 1},
    {"a JPEG whose decoding would take too long", "bg.png",
     [](const std::string& p) { write_file(p, refinement_jpeg(1024, 1024, 2000)); },
     "error: takes more than the 200 million cycles of the console's that were left of the 200 million the skin's "
     "pictures may take together (a second at 200 MHz): the built-in picture is shown instead, and after it the "
     "built-in pictures of the roles that follow",
     1},
    {"a JPEG cut in half", "bg.png",
     [](const std::string& p) {
       const std::string whole = progressive_jpeg(64, 32, 30);
       write_file(p, whole.substr(0, whole.size() / 2));
     },
     "error: cannot be decoded (damaged: cut short before its end)", 1},
    // Taken, as any picture decoded within the budget, with what it took.
    {"a JPEG of many scans", "fonte.png", [](const std::string& p) { write_file(p, progressive_jpeg(64, 32, 2000)); },
     "note: decoded and converted in ", 0},
    {"a link to nothing", "bg.png",
     [](const std::string& p) {
       remove(p.c_str());
       (void)symlink("nowhere.png", p.c_str());
     },
     "warning: is a link to nothing (no file where it leads): the built-in picture is shown", 0},
    {"a link in a loop", "bg.png",
     [](const std::string& p) {
       remove(p.c_str());
       (void)symlink("bg.png", p.c_str());
     },
     "warning: is a link in a loop of links: the built-in picture is shown", 0},
    {"a folder", "outils.png",
     [](const std::string& p) {
       remove(p.c_str());
       make_dir(p);
     },
     "error: is not a plain file", 1},
    {"wrong size", "fonte.png",
     [](const std::string& p) { write_png(p, 100, 36, [](int, int) {
                                  return Rgba{255, 0, 255, 255};
                                }); },
     "warning: is 100x36 where the screens use 570x36", 0},
    {"larger background", "bg.png",
     [](const std::string& p) {
       write_png(p, 400, 240, [](int x, int) { return Rgba{0, static_cast<unsigned char>(x), 0, 255}; });
     },
     "warning: is 400x240 where the screens use 320x240: it is drawn from its top left corner and cut", 0},
    {"no magenta", "icones.png",
     [](const std::string& p) {
       write_png(p, 12, 320, [](int, int y) { return Rgba{0, 0, static_cast<unsigned char>(y), 255}; });
     },
     "warning: has no magenta (255, 0, 255) pixel", 0},
    {"near magenta", "icones.png",
     [](const std::string& p) {
       write_png(p, 12, 320, [](int x, int) { return x ? Rgba{255, 0, 255, 255} : Rgba{250, 2, 250, 255}; });
     },
     "warning: 320 pixels close to magenta become transparent too", 0},
    {"alpha instead of magenta", "outils.png",
     [](const std::string& p) {
       write_png(p, 136, 32, [](int x, int) { return Rgba{255, 0, 255, static_cast<unsigned char>(x ? 255 : 0)}; });
     },
     "warning: 32 pixels are fully transparent, but transparency in the file is ignored: paint them magenta", 0},
    {"half see-through", "outils.png",
     [](const std::string& p) {
       write_png(p, 136, 32, [](int x, int) { return Rgba{255, 0, 255, static_cast<unsigned char>(x ? 255 : 128)}; });
     },
     "warning: 32 pixels are partly transparent, but transparency in the file is ignored", 0},
    {"transparent colour of the file", "outils.png",
     [](const std::string& p) { write_png_transparent_index(p, 136, 32); },
     "warning: its transparent colour (0, 255, 0) is ignored", 0},
    {"upper-case name", "fonte.png",
     [](const std::string& p) { rename(p.c_str(), (p.substr(0, p.size() - 9) + "Fonte.png").c_str()); },
     "warning: not in the skin (there is 'Fonte.png', but names are case-sensitive)", 0},
};

TEST(Check, SkinWithOneFault) {
  for (const SkinFault& fault : skin_faults) {
    TempDir dir;
    make_dir(dir.path + "skin");
    make_dir(dir.path + "skin/s");
    copy_builtin(dir.path + "skin/s/");
    fault.make(dir.path + "skin/s/" + fault.file);
    CheckRun run = check(dir.path, "skin/s");
    EXPECT_EQ(run.status, fault.status) << fault.name << "\n" << run.output;
    EXPECT_NE(run.output.find(std::string("skin/s/") + fault.file + ":1: " + fault.finding), std::string::npos)
        << fault.name << "\n"
        << run.output;
  }
}

// A file of the skin folder that the program never reads, and what to do
// with it: a picture in another form keeps the PNG name.
TEST(Check, FileThatIsNotReadSaysWhatToDo) {
  struct Other {
    const char* file;
    const char* finding; // after "skin/s/FILE:1: warning: not read: a skin holds only ... outils.png"
  };
  const Other others[] = {
      {"bg.jpg", "; a JPEG or a BMP picture is read under the PNG name: rename it bg.png\n"},
      {"Icones.BMP", "; a JPEG or a BMP picture is read under the PNG name: rename it icones.png\n"},
      {"photo.jpeg", "; a JPEG or a BMP picture is read under one of these PNG names\n"},
      {"notes.txt", "\n"},
  };
  for (const Other& other : others) {
    TempDir dir;
    make_dir(dir.path + "skin");
    make_dir(dir.path + "skin/s");
    copy_builtin(dir.path + "skin/s/");
    write_file(dir.path + "skin/s/" + other.file, dense_jpeg(32, 24, 1));
    CheckRun run = check(dir.path, "skin/s/");
    EXPECT_EQ(run.status, 0) << run.output;
    int notes = 0;
    EXPECT_EQ(without_notes(run.output, &notes),
              std::string("skin/s/") + other.file +
                  ":1: warning: not read: a skin holds only bg.png, fonte.png, icones.png and outils.png" +
                  other.finding + not_measured_here("skin/s/") + "0 errors, 2 warnings\n");
  }
}

// A skin folder that is not there is named as such, with the skins beside
// it, also without its closing slash; a language file that is not there
// stays one.
TEST(Check, MistypedSkinFolder) {
  TempDir dir;
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/dusk");
  make_dir(dir.path + "skin/daylight");
  make_dir(dir.path + "lng");
  const std::string no_such =
      ":1: error: no such skin: there is no folder of this name (skin/ holds daylight, dusk)\n1 error, 0 warnings\n";
  const struct {
    const char* arguments;
    std::string output;
  } calls[] = {
      {"skin/nothere/", "skin/nothere/" + no_such},
      {"skin/nothere", "skin/nothere/" + no_such},
      {"lng/nothere.lng",
       "lng/nothere.lng:1: error: cannot be opened: No such file or directory\n1 error, 0 warnings\n"},
  };
  for (const auto& call : calls) {
    CheckRun run = check(dir.path, call.arguments);
    EXPECT_EQ(run.status, 1) << call.arguments;
    EXPECT_EQ(run.output, call.output) << call.arguments;
  }
}

// A picture that decodes but whose conversion to the screen's colours fails
// for want of memory is an error, with its size. Checked in a child process
// of this one under an address-space limit (see support/memory_limit.h):
// the checker's own code, with the video mode vorpex-check sets.
TEST(Check, PictureWhoseConversionFailsIsAnErrorWithItsSize) {
  const std::string unusable = memory_limit_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  if (needs_a_process_of_its_own()) {
    EXPECT_TRUE(passes_in_a_process_of_its_own());
    return;
  }
  TempDir dir;
  make_dir(dir.path + "skin");
  make_dir(dir.path + "skin/s");
  copy_builtin(dir.path + "skin/s/");
  ASSERT_TRUE(write_plain_png(dir.path + "skin/s/bg.png", 480, 20, 40, 60));
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!open_screen()) _exit(2);
    FILE* findings = fopen((dir.path + "findings.txt").c_str(), "w");
    // Room to decode the picture (675 KiB), not to convert it (450 KiB more).
    if (!findings || !limit_memory_to_now_plus(3L * 480 * 480 + (320 << 10))) _exit(3);
    CheckCount count = {0, 0};
    check_skin_folder((dir.path + "skin/s/").c_str(), findings, &count);
    fclose(findings);
    _exit(count.errors == 1 ? 0 : 1); // and the warning on its size
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string findings = read_file(dir.path + "findings.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << findings;
  EXPECT_NE(findings.find("skin/s/bg.png:1: error: cannot be converted to the screen's colours at 480x480"),
            std::string::npos)
      << findings;
}

// A name the settings file cannot hold as one word is an error: the
// settings screen does not offer such a skin. Its length and the bytes
// without a glyph only warn.
TEST(Check, SkinFolderItself) {
  struct Name {
    std::string name;
    const char* finding;
    int status;
  };
  const Name names[] = {
      {"a very long name of a skin",
       "error: the name holds ' ': vorpex.ini holds a name as one word, without blanks "
       "or control bytes: the settings screen does not offer it",
       1},
      {"two\nlines", "error: the name holds '\\x0A'", 1},
      {std::string(249, 'k'), "error: the name has 249 bytes, more than a line of vorpex.ini holds", 1},
      {std::string(248, 'k'), "warning: the name has 248 characters; the settings screen has room for 16", 0},
      {"caf\xC3\xA9", "warning: the name holds '\\xC3', a byte without a glyph", 0},
  };
  for (const Name& n : names) {
    TempDir dir;
    make_dir(dir.path + "skin");
    const std::string folder = dir.path + "skin/" + n.name + "/";
    make_dir(folder);
    copy_builtin(folder);
    write_file(folder + "notes.txt", "x");
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    CheckCount count = {0, 0};
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(open_screen());
    check_skin_folder(folder.c_str(), out, &count);
    SDL_Quit();
    rewind(out);
    std::string output;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, out)) > 0) output.append(chunk, got);
    fclose(out);
    EXPECT_EQ(count.errors, n.status) << output;
    EXPECT_NE(output.find(":1: " + std::string(n.finding)), std::string::npos) << output;
    EXPECT_NE(output.find("/notes.txt:1: warning: not read"), std::string::npos) << output;
  }
}

} // namespace
