// The contact sheet, made by vorpex-replay on the demo card as an author
// makes it: one cell for every screenshot of scripts/sheet.txt, four to a
// row, each a screen with its name under it, in the language chosen.
#include "support/emulation.h"
#include "support/fixture.h"
#include "support/screen_check.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

const std::string source = VORPEX_SOURCE_DIR;

int shots_in_sheet_script() {
  const std::string script = read_file(source + "/scripts/sheet.txt");
  int shots = 0;
  for (size_t at = 0; (at = script.find("\nshot ", at)) != std::string::npos; at++) shots++;
  return shots;
}

// A run folder with every shipped language beside the demo card.
struct RunFolder {
  TempDir dir;
  std::string card = dir.path + "card/";
  std::string run = dir.path + "run/";
  RunFolder() {
    EXPECT_EQ(system(("'" + source + "/scripts/make-demo-card' '" + card + "' >/dev/null").c_str()), 0);
    make_dir(run);
    make_dir(run + "skin");
    make_dir(run + "lng");
    for (const char* name : {"english", "italiano"})
      write_file(run + "lng/" + name + ".lng", read_file(source + "/assets/lng/" + name + ".lng"));
    std::string associations = read_file(source + "/assets/vorpex.vqa");
    for (std::string::size_type at; (at = associations.find("/mnt/sd/")) != std::string::npos;)
      associations.replace(at, 8, card);
    write_file(run + "vorpex.vqa", associations);
  }
  // How the tool is started: as this process's user, or as another one
  // (hand_to_nobody puts the change of user before the program).
  std::string tool = program_command(VORPEX_BINARY_DIR "/src/vorpex-replay");
  int sheet(const std::string& options) {
    const std::string command =
        "cd '" + run + "' && " + tool + " --card '" + card + "' --sheet sheet.png " + options + " >replay.log 2>&1";
    int status = system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST(Sheet, OneCellForEveryScreenOfTheTour) {
  RunFolder folder;
  ASSERT_EQ(folder.sheet("--language english"), 0) << read_file(folder.run + "replay.log");
  SDL_Surface* sheet = IMG_Load((folder.run + "sheet.png").c_str());
  ASSERT_NE(sheet, nullptr);
  const int cells = shots_in_sheet_script();
  ASSERT_GE(cells, 20);
  const int rows = (cells + 3) / 4;
  const int cell_w = 324, cell_h = 257; // screen, name and gap
  EXPECT_EQ(sheet->w, 4 + 4 * cell_w);
  EXPECT_EQ(sheet->h, 4 + rows * cell_h);
  const PixelColour gap = surface_colour(sheet, 0, 0);
  for (int k = 0; k < rows * 4; k++) {
    const int x = 4 + (k % 4) * cell_w, y = 4 + (k / 4) * cell_h;
    bool screen_drawn = false, name_drawn = false;
    for (int dy = 0; dy < 240 && !screen_drawn; dy += 7)
      for (int dx = 0; dx < 320; dx += 5) screen_drawn |= !(surface_colour(sheet, x + dx, y + dy) == gap);
    for (int dy = 242; dy < 251; dy++)
      for (int dx = 0; dx < 320; dx++)
        name_drawn |= surface_colour(sheet, x + dx, y + dy) == PixelColour{255, 255, 255};
    EXPECT_EQ(screen_drawn, k < cells) << "cell " << k;
    EXPECT_EQ(name_drawn, k < cells) << "cell " << k;
  }
  SDL_FreeSurface(sheet);
  // The program ran in a folder of its own: nothing was added to this one.
  EXPECT_FALSE(exists(folder.run + "vorpex.ini"));
}

// The quit confirmation, the last cell, asks in the language given.
TEST(Sheet, ShowsTheLanguageGiven) {
  RunFolder folder;
  ASSERT_EQ(folder.sheet(""), 0) << read_file(folder.run + "replay.log");
  SDL_Surface* english = IMG_Load((folder.run + "sheet.png").c_str());
  ASSERT_EQ(folder.sheet("--language italiano"), 0) << read_file(folder.run + "replay.log");
  SDL_Surface* italian = IMG_Load((folder.run + "sheet.png").c_str());
  ASSERT_NE(english, nullptr);
  ASSERT_NE(italian, nullptr);
  const int last = shots_in_sheet_script() - 1;
  const int x = 4 + (last % 4) * 324, y = 4 + (last / 4) * 257;
  int different = 0;
  for (int dy = 100; dy < 140; dy++)
    for (int dx = 0; dx < 320; dx++)
      different += !(surface_colour(english, x + dx, y + dy) == surface_colour(italian, x + dx, y + dy));
  EXPECT_GT(different, 100);
  SDL_FreeSurface(english);
  SDL_FreeSurface(italian);

  EXPECT_EQ(folder.sheet("--language klingon"), 2);
  EXPECT_EQ(folder.sheet("--skin nowhere"), 2);
}

// Names the program cannot find or read back whole are refused, not
// played as the default skin or without a language.
TEST(Sheet, NamesTheProgramCannotUseAreRefused) {
  RunFolder folder;
  make_dir(folder.run + "skin/my dusk");
  make_dir(folder.run + "skin/x");
  make_dir(folder.run + "skin/x/y");
  write_file(folder.run + "lng/my language.lng", read_file(source + "/assets/lng/english.lng"));
  const struct {
    const char* options;
    const char* said;
  } table[] = {
      {"--skin 'my dusk'", "the skin name 'my dusk' cannot be chosen"},
      {"--skin x/y", "the skin name 'x/y' cannot be chosen"},
      {"--skin ..", "the skin name '..' cannot be chosen"},
      {"--skin nowhere", "there is no skin/nowhere/ here"},
      {"--language 'my language'", "the language name 'my language' cannot be chosen"},
      {"--language klingon", "there is no lng/klingon.lng here"},
  };
  for (const auto& c : table) {
    EXPECT_EQ(folder.sheet(c.options), 2) << c.options;
    EXPECT_NE(read_file(folder.run + "replay.log").find(c.said), std::string::npos) << c.options;
    const std::string command = "cd '" + folder.run + "' && " +
                                program_command(VORPEX_BINARY_DIR "/src/vorpex-replay") + " --card '" + folder.card +
                                "' --contrast " + c.options + " >replay.log 2>&1";
    const int status = system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.options;
  }
}

// Everything on the card as it is: each entry's kind, mode, size, time of
// change, bytes and where a link leads.
std::string card_as_it_is(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return path + " missing\n";
  std::string out = path + " " + std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                    std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) + "\n";
  if (S_ISREG(status.st_mode)) out += read_file(path) + "\n";
  if (S_ISLNK(status.st_mode)) {
    char target[4096];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    out += std::string(target, length > 0 ? size_t(length) : 0) + "\n";
  }
  if (S_ISDIR(status.st_mode))
    for (const std::string& name : names_in(path)) out += card_as_it_is(path + "/" + name);
  return out;
}

const uid_t NOBODY = 65534;

// Everything of the folder given to the user nobody, who plays the tool from
// a copy of it there (the build's folder may be closed to that user), with
// temporary files in a folder of the user's own.
void hand_to_nobody(RunFolder* folder) {
  const std::string tool = folder->dir.path + "vorpex-replay", temporary = folder->dir.path + "tmp";
  write_file(tool, read_file(VORPEX_BINARY_DIR "/src/vorpex-replay"));
  make_dir(temporary);
  const std::string command = "chmod 0755 '" + tool + "' '" + folder->dir.path + "' && chown -R " +
                              std::to_string(NOBODY) + ":" + std::to_string(NOBODY) + " '" + folder->dir.path + "'";
  ASSERT_EQ(system(command.c_str()), 0);
  folder->tool = "env TMPDIR='" + temporary + "' setpriv --reuid=" + std::to_string(NOBODY) +
                 " --regid=" + std::to_string(NOBODY) + " --clear-groups " + program_command(tool);
}

// The sheet and the contrast play on copies of the card of their own: the
// card given is only read, whether the tool runs to its end or is killed
// half way (between or during its plays, which copy, move, rename and
// delete on the card they play on), and whatever the run folder's
// vorpex.ini says: here its first folder is the card itself, as a first
// start of the program there writes it. The contrast's four plays are the
// sheet's play, four times. Without root the tool makes no mount namespace,
// and the copies are folders beside the card.
void expect_card_only_read(bool as_nobody) {
  RunFolder folder;
  write_file(folder.run + "vorpex.ini", "path_start: " + folder.card + "\n");
  if (as_nobody) hand_to_nobody(&folder);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string before = card_as_it_is(folder.card);
  ASSERT_EQ(folder.sheet("--language english"), 0) << read_file(folder.run + "replay.log");
  EXPECT_TRUE(card_as_it_is(folder.card) == before) << "the card " << folder.card << " changed";
  EXPECT_EQ(read_file(folder.run + "vorpex.ini"), "path_start: " + folder.card + "\n");
  const struct {
    const char* mode;
    int milliseconds;
  } kills[] = {{"--sheet sheet.png", 400}, {"--contrast", 1500}, {"--contrast", 4000}};
  for (const auto& kill_at : kills) {
    const char* const mode = kill_at.mode;
    const int milliseconds = kill_at.milliseconds;
    {
      SCOPED_TRACE(std::string(mode) + " killed after " + std::to_string(milliseconds) + " ms");
      fflush(nullptr);
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        setpgid(0, 0);
        // What the tool leaves when it is killed stays in the test's folder.
        make_dir(folder.dir.path + "tmp");
        setenv("TMPDIR", (folder.dir.path + "tmp").c_str(), 1);
        const std::string command = "cd '" + folder.run + "' && exec " + folder.tool + " --card '" + folder.card +
                                    "' " + mode + " >/dev/null 2>&1";
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      setpgid(child, child);
      usleep(useconds_t(milliseconds) * 1000);
      kill(-child, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      // What the tool started may still be ending.
      for (int tries = 0; tries < 50 && kill(-child, 0) == 0; tries++) usleep(20000);
      EXPECT_TRUE(card_as_it_is(folder.card) == before) << "the card " << folder.card << " changed";
    }
  }
}

TEST(Sheet, TheCardGivenIsOnlyRead) { expect_card_only_read(false); }

TEST(Sheet, TheCardGivenIsOnlyReadWithoutRoot) {
  if (geteuid() != 0)
    GTEST_SKIP() << "giving up root to the user nobody needs root (this run has none: the test above is it)";
  expect_card_only_read(true);
}

// Where no mount namespace can be made (here: as the user nobody, or as
// any user but root), the screens show the paths of the copy of the card,
// and the tool names that copy; a document's program, named by the
// associations on the card, is started from the copy too, with the copy's
// document (the program writes what it was started with).
TEST(Sheet, WithoutAMountNamespaceTheCopyIsNamed) {
  RunFolder folder;
  const std::string started = folder.dir.path + "started.txt";
  write_file(folder.card + "apps/textview.gpe", "#!/bin/sh\necho \"$0 $1\" >'" + started + "'\n");
  ASSERT_EQ(chmod((folder.card + "apps/textview.gpe").c_str(), 0755), 0);
  // From the card's root to docs/readme.txt, opened in its program.
  const std::string open_it = "wait 2\ntap down\ntap down\ntap down\ntap down\ntap down\ntap a\nwait 2\n"
                              "tap down\ntap down\ntap down\ntap a\nwait 2\ntap b\nwait 2\nend\n";
  write_file(folder.dir.path + "open.txt", open_it);
  if (geteuid() == 0) hand_to_nobody(&folder);
  if (::testing::Test::HasFatalFailure()) return;
  folder.sheet("'" + folder.dir.path + "open.txt'");
  const std::string line = read_file(started);
  const size_t cut = line.find("/card/apps/textview.gpe ");
  ASSERT_NE(cut, std::string::npos) << "started with: " << line;
  const std::string played_in = line.substr(0, cut);
  EXPECT_EQ(line, played_in + "/card/apps/textview.gpe " + played_in + "/card/docs/readme.txt\n");
  EXPECT_NE(played_in + "/card/", folder.card);
  ASSERT_EQ(folder.sheet("--language english"), 0) << read_file(folder.run + "replay.log");
  const std::string log = read_file(folder.run + "replay.log");
  const std::string said =
      "vorpex-replay: no mount namespace can be made here: playing on a copy of the card " + folder.card + " in ";
  const size_t at = log.find(said);
  ASSERT_NE(at, std::string::npos) << log;
  const std::string copy = log.substr(at + said.size(), log.find('\n', at) - at - said.size());
  EXPECT_NE(copy.find("/vorpex-sheet-"), std::string::npos) << copy;
  EXPECT_EQ(copy.substr(copy.size() - 6), "/card/") << copy;
}

} // namespace
