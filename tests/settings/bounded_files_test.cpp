// The bound of the settings files: vorpex.ini, a language file and
// vorpex.vqa are read up to SETTINGS_FILE_BYTES in whole lines; what
// follows is ignored, costs the start nothing, is reported by vorpex-check,
// and a large file stays on disk as it was.
#include "app/program.h"
#include "core/browsing.h"
#include "platform/buttons.h"
#include "platform/platform.h"
#include "platform/script.h"
#include "settings/associations.h"
#include "settings/config.h"
#include "settings/language.h"
#include "settings/lines.h"
#include "skins/skin.h"
#include "support/emulation.h"
#include "support/fixture.h"

#include <SDL.h>
#include <dirent.h>
#include <float.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

const size_t BOUND = static_cast<size_t>(SETTINGS_FILE_BYTES);

enum Reader {
  INI,
  LANGUAGE,
  ASSOCIATIONS
};
const char* const reader_file[] = {"vorpex.ini", "lng/english.lng", "vorpex.vqa"};
// A line that sets something, and a later one that would set it otherwise.
const char* const setting_line[] = {"speed: 150\n", "12: Launch\n", "txt /p\n"};
const char* const later_line[] = {"speed: 170\n", "12: Other\n", "txt /q\n"};

// Comment lines of exactly bytes bytes, none longer than 80, the first with
// a NUL byte after its "#": a reader skips them all.
std::string comments(size_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    const size_t line = std::min<size_t>(bytes - text.size(), 80);
    text += line == 1 ? "\n" : "#" + std::string(line - 2, ' ') + "\n";
  }
  if (bytes > 2 && text[1] == ' ') text[1] = '\0';
  return text;
}

// Makes dir the start directory with a card folder of its own.
void enter(const TempDir& dir) {
  make_dir(dir.path + "card");
  make_dir(dir.path + "lng");
  platform_set_card_root((dir.path + "card/").c_str());
  start_dir = dir.path.substr(0, dir.path.size() - 1);
  ASSERT_EQ(0, chdir(dir.path.c_str()));
}

// Reads the file as the program does at start-up and tells what the
// setting line gave: 1 when it was read, 2 when the later line was read
// too, 0 when neither.
int load_and_see(Reader r) {
  switch (r) {
  case INI:
    load_settings();
    return settings.speed == 150 ? 1 : settings.speed == 170 ? 2 : settings.speed == 66 ? 0 : -1;
  case LANGUAGE:
    load_language("english");
    if (!message_is_set(MSG_TOOL_LAUNCH)) return 0;
    return strcmp(message(MSG_TOOL_LAUNCH), "Launch") == 0  ? 1
           : strcmp(message(MSG_TOOL_LAUNCH), "Other") == 0 ? 2
                                                            : -1;
  case ASSOCIATIONS:
    load_associations();
    if (associations.count == 0) return 0;
    if (strcmp(associations.extension[0], "txt") != 0 || associations.program[0] != "/p") return -1;
    return associations.count == 1 ? 1 : associations.count == 2 ? 2 : -1;
  }
  return -1;
}

std::string run_check(const std::string& folder, const std::string& file) {
  const std::string command =
      "cd '" + folder + "' && " + program_command(VORPEX_BINARY_DIR "/src/vorpex-check") + " " + file + " 2>&1";
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "vorpex-check did not start";
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
  pclose(pipe);
  return output;
}

} // namespace

// Each file just under, at and over the bound, with its setting line where
// the bound leaves it whole or cuts it: only whole lines within the bound
// count, the file stays as it was, and vorpex-check names the first line
// ignored.
TEST(SettingsFileBound, OnlyWholeLinesWithinTheBoundAreRead) {
  struct Case {
    const char* name;
    std::string (*make)(Reader r);
    int seen; // what load_and_see gives
  } cases[] = {
      {"one byte under, its last line the setting",
       [](Reader r) { return comments(BOUND - 1 - strlen(setting_line[r])) + setting_line[r]; }, 1},
      {"at the bound, its last line the setting",
       [](Reader r) { return comments(BOUND - strlen(setting_line[r])) + setting_line[r]; }, 1},
      {"at the bound, the setting its last line without a line end",
       [](Reader r) {
         const std::string line(setting_line[r], strlen(setting_line[r]) - 1);
         return comments(BOUND - line.size()) + line;
       },
       1},
      {"one byte over, the setting's line ending at the bound",
       [](Reader r) { return comments(BOUND - strlen(setting_line[r])) + setting_line[r] + "#"; }, 1},
      {"over, a later setting after the bound",
       [](Reader r) {
         return comments(BOUND - strlen(setting_line[r])) + setting_line[r] + later_line[r] + comments(100000);
       },
       1},
      {"over, the setting's line cut by the bound",
       [](Reader r) { return comments(BOUND - 4) + setting_line[r] + comments(1000); }, 0},
      {"over, the setting's line cut one byte before its end",
       [](Reader r) { return comments(BOUND - strlen(setting_line[r]) + 1) + setting_line[r]; }, 0},
      {"over, the setting starting at the bound", [](Reader r) { return comments(BOUND) + setting_line[r]; }, 0},
      {"over, the setting beginning a 600-byte line that the bound cuts",
       [](Reader r) {
         const std::string line(setting_line[r], strlen(setting_line[r]) - 1);
         return comments(BOUND - 300) + line + std::string(600 - line.size(), 'x') + "\n";
       },
       0},
  };
  for (Reader r : {INI, LANGUAGE, ASSOCIATIONS}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(reader_file[r]) + ": " + c.name);
      TempDir dir;
      enter(dir);
      const std::string content = c.make(r);
      write_file(dir.path + reader_file[r], content);
      EXPECT_EQ(c.seen, load_and_see(r));
      EXPECT_TRUE(read_file(dir.path + reader_file[r]) == content) << "the file was written over";

      const std::string output = run_check(dir.path, reader_file[r]);
      const std::string warning = std::string(reader_file[r]) + ":";
      const std::string bound_text = ": warning: the program reads " + std::to_string(BOUND) +
                                     " bytes of the file, in whole lines: this line and the rest are ignored\n";
      if (content.size() <= BOUND) {
        EXPECT_EQ(std::string::npos, output.find(bound_text)) << output;
      } else {
        const size_t end = content.rfind('\n', BOUND - 1);
        int first_ignored = 1;
        for (size_t k = 0; end != std::string::npos && k <= end; k++) first_ignored += content[k] == '\n';
        EXPECT_NE(std::string::npos, output.find(warning + std::to_string(first_ignored) + bound_text)) << output;
      }
    }
  }
}

// Within the bound a file gives its readers the very pieces fgets gave
// them into the same buffer: random files of short and long lines, NUL
// bytes, blanks of every kind, with and without a last line end, up to
// the bound itself.
TEST(SettingsFileBound, WithinTheBoundLinesAreThePiecesFgetsGives) {
  TempDir dir;
  uint32_t state = 2024;
  const auto next = [&state](uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  };
  const char bytes[] = {'a', ' ', '\t', '\r', '\v', '\0', '#', ':', '_', '\xff'};
  int files = 0;
  for (size_t size : {size_t(0), size_t(1), size_t(254), size_t(255), size_t(256), size_t(5000), BOUND - 1, BOUND}) {
    for (int round = 0; round < 6; round++) {
      std::string content;
      while (content.size() < size) {
        // Lines of up to 20 bytes, or of up to 700.
        const size_t line = next(round % 2 ? 700 : 20);
        for (size_t k = 0; k < line && content.size() + 1 < size; k++) content += bytes[next(sizeof bytes)];
        content += round % 3 == 2 && content.size() + 1 == size ? 'z' : '\n';
      }
      const std::string path = dir.path + "file" + std::to_string(files++);
      write_file(path, content);
      SCOPED_TRACE(path + " of " + std::to_string(content.size()) + " bytes");
      FILE* reference = fopen(path.c_str(), "r");
      ASSERT_NE(reference, nullptr);
      SettingsFile file;
      ASSERT_TRUE(read_settings_file(path.c_str(), &file));
      EXPECT_FALSE(file.cut);
      int pieces = 0;
      for (;;) {
        char expected[SETTINGS_LINE_BYTES], got[SETTINGS_LINE_BYTES];
        memset(expected, 'x', sizeof expected);
        memset(got, 'x', sizeof got);
        const bool more = fgets(expected, sizeof expected, reference) != NULL;
        ASSERT_EQ(more, next_settings_line(&file, got)) << "piece " << pieces;
        if (!more) break;
        ASSERT_EQ(0, memcmp(expected, got, sizeof got)) << "piece " << pieces;
        pieces++;
      }
      fclose(reference);
      if (size > 0) {
        EXPECT_GT(pieces, 0);
      }
    }
  }
  EXPECT_EQ(48, files);
}

// The largest files the program writes or ships are read whole, the bound
// more than three times over.
TEST(SettingsFileBound, HoldsTheLargestFilesTheProgramWritesAndShips) {
  TempDir dir;
  enter(dir);
  load_settings();
  // Every key at its longest value: names as long as the file takes them,
  // paths (path_start, quit_program) of 4096 bytes, numbers of the most digits their fields hold.
  std::string language_name = "l", skin_name = "s";
  while (setting_word_fits("language:", language_name + "l")) language_name += "l";
  while (setting_word_fits("skin:", skin_name + "s")) skin_name += "s";
  language_list[0] = language_name;
  language_count = 1;
  skin_list[1] = skin_name;
  skin_count = 2;
  settings.language = 0;
  settings.skin = 1;
  settings.speed = -2147483647 - 1;
  settings.repetition_delay = 255;
  settings.path_start = "/" + std::string(4095, 'p');
  settings.browse_root = "/";
  settings.gamma = -FLT_MAX;
  settings.sort = size_descending;
  settings.column_2 = COLUMN_TIME;
  settings.folder_size = true;
  settings.date_format = DAY_FIRST;
  settings.quit_dir = "/" + std::string(2046, 'q') + "/";
  settings.quit_file = std::string(2048, 'f');
  settings.button_select_file = BUTTON_Y;
  settings.button_change_tool = BUTTON_Y;
  save_settings();
  const std::string ini = read_file(dir.path + "vorpex.ini");
  ASSERT_NE(std::string::npos, ini.find("skin: " + skin_name + "\n")) << "not saved";
  printf("the largest vorpex.ini saved: %zu bytes\n", ini.size());
  EXPECT_LE(ini.size() * 3, BOUND);

  size_t largest = 0;
  int seen = 0;
  DIR* lng = opendir(VORPEX_SOURCE_DIR "/assets/lng");
  ASSERT_NE(lng, nullptr);
  while (struct dirent* e = readdir(lng)) {
    const std::string name = e->d_name;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".lng") != 0) continue;
    largest = std::max(largest, read_file(VORPEX_SOURCE_DIR "/assets/lng/" + name).size());
    seen++;
  }
  closedir(lng);
  ASSERT_GE(seen, 7);
  printf("the largest language file shipped: %zu bytes\n", largest);
  EXPECT_LE(largest * 3, BOUND);
}

// A start and a quit without saving with each file far larger than the
// bound: the settings within the bound take effect, none of the three files
// loses or changes a byte (a large vorpex.ini is not a missing one).
TEST(SettingsFileBound, LargeFilesStayAsTheyWereAfterAStartAndAQuit) {
  TempDir dir;
  const std::string run = dir.path;
  make_dir(run + "card");
  make_dir(run + "lng");
  const std::string ini = "path_start: " + run + "card/\nlanguage: large\nquit_program: " + run +
                          "nowhere/gp2xmenu\nspeed: 150\n" + comments(1024 * 1024) + "speed: 170\nsort: 0\n";
  const std::string lng =
      read_file(VORPEX_SOURCE_DIR "/assets/lng/english.lng") + comments(1024 * 1024) + "12: Other\n";
  const std::string vqa = "txt /p\n" + comments(1024 * 1024) + "txt /q\n";
  write_file(run + "vorpex.ini", ini);
  write_file(run + "lng/large.lng", lng);
  write_file(run + "vorpex.vqa", vqa);
  pid_t child = fork();
  if (child == 0) {
    start_in(dir);
    // 3 when what lies past the bound was read, 4 when what lies before
    // it was not.
    if (settings.speed == 170 || settings.sort == 0 || strcmp(message(MSG_TOOL_LAUNCH), "Other") == 0 ||
        associations.count > 1)
      _exit(3);
    if (settings.speed != 150 || strcmp(message(MSG_TOOL_LAUNCH), "Launch") != 0 || associations.count != 1) _exit(4);
    script_tap(BUTTON_START);
    script_tap(BUTTON_START);
    script_idle(5);
    while (browser_frame()) {
    }
    shut_down();
    SDL_Quit();
    _exit(42); // the menu program cannot start: the program ends
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(42, WEXITSTATUS(status));
  EXPECT_TRUE(read_file(run + "vorpex.ini") == ini) << "vorpex.ini was written over";
  EXPECT_TRUE(read_file(run + "lng/large.lng") == lng) << "the language file changed";
  EXPECT_TRUE(read_file(run + "vorpex.vqa") == vqa) << "vorpex.vqa changed";
}

// ---- what reading them costs ----

namespace {

// What callgrind counts of the whole of vorpex-replay, from its start to
// its exit after the first frame, in the run folder: every process it
// makes writes a count of its own, and they are added. -1 when it fails.
double instructions_of_a_start(const std::string& run) {
  write_file(run + "end.txt", "end\n");
  system(("rm -f '" + run + "'callgrind.out.*").c_str());
  const std::string command =
      "cd '" + run + "' && SDL_VIDEODRIVER=dummy valgrind --tool=callgrind --callgrind-out-file='" + run +
      "callgrind.out.%p' '" VORPEX_BINARY_DIR "/src/vorpex-replay' --card '" + run + "card' end.txt >valgrind.txt 2>&1";
  if (system(command.c_str()) != 0) return -1;
  double total = 0;
  int counts = 0;
  DIR* folder = opendir(run.c_str());
  if (!folder) return -1;
  while (struct dirent* e = readdir(folder)) {
    if (strncmp(e->d_name, "callgrind.out.", 14) != 0) continue;
    const std::string text = read_file(run + e->d_name);
    size_t at = text.find("\nsummary: ");
    if (at == std::string::npos) at = text.find("\ntotals: ");
    if (at == std::string::npos) return -1;
    total += atof(text.c_str() + text.find(' ', at) + 1);
    counts++;
  }
  closedir(folder);
  return counts > 0 ? total : -1;
}

std::string valgrind_unusable() {
#if !defined(__x86_64__) && !defined(__i386__)
  return "valgrind runs the build machine's programs, not the emulated processor's";
#endif
  if (under_emulation()) return "valgrind does not run the emulated processor's programs";
#if defined(__SANITIZE_ADDRESS__)
  return "valgrind does not run a program built with AddressSanitizer";
#endif
  if (system("valgrind --version >/dev/null 2>&1") != 0) return "valgrind is not installed (scripts/deps installs it)";
  return "";
}

// What the largest of the three files may add to a start, in instructions:
// a tenth of a second of the console's 200 MHz.
const double LARGE_FILES_INSTRUCTIONS_MAX = 20e6;

} // namespace

// The three files at 30 MB each, of the lines that cost their readers the
// most a byte (measured: a vorpex.ini of "a b" lines, a language file of
// "#" lines, an association file of empty lines), against the same files
// without them: the start costs at most 20 million instructions more.
// Before the bound, such a vorpex.ini alone added 11,829 million.
TEST(SettingsFileBound, LargeFilesAddLittleToTheStart) {
  const std::string unusable = valgrind_unusable();
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  const std::string run = dir.path;
  make_dir(run + "card");
  make_dir(run + "lng");
  const std::string ini = "path_start: " + run + "card/\nlanguage: english\n";
  const std::string lng = read_file(VORPEX_SOURCE_DIR "/assets/lng/english.lng");
  const std::string vqa = read_file(VORPEX_SOURCE_DIR "/assets/vorpex.vqa");
  write_file(run + "vorpex.ini", ini);
  write_file(run + "lng/english.lng", lng);
  write_file(run + "vorpex.vqa", vqa);
  const double ordinary = instructions_of_a_start(run);
  ASSERT_GT(ordinary, 0) << read_file(run + "valgrind.txt");

  const size_t size = 30 * 1000 * 1000;
  std::string lines;
  lines.reserve(size);
  while (lines.size() < size) lines += "a b\n";
  write_file(run + "vorpex.ini", ini + lines);
  lines.clear();
  while (lines.size() < size) lines += "#\n";
  write_file(run + "lng/english.lng", lng + lines);
  write_file(run + "vorpex.vqa", vqa + std::string(size, '\n'));
  const double large = instructions_of_a_start(run);
  ASSERT_GT(large, 0) << read_file(run + "valgrind.txt");
  printf("a start: %.2f million instructions with ordinary files, %.2f million with three of 30 MB\n", ordinary / 1e6,
         large / 1e6);
  EXPECT_LE(large - ordinary, LARGE_FILES_INSTRUCTIONS_MAX);
}
