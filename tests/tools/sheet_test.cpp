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
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// ---- where the tool is, as the test sees it ----

// Entries below a folder, the folder left out (links not followed).
int entries_under(const std::string& path) {
  int n = 0;
  for (const std::string& name : names_in(path)) {
    struct stat status;
    n++;
    if (lstat((path + "/" + name).c_str(), &status) == 0 && S_ISDIR(status.st_mode))
      n += entries_under(path + "/" + name);
  }
  return n;
}

int shots_in(const std::string& folder) {
  int n = 0;
  for (const std::string& name : names_in(folder + "/shots"))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) n++;
  return n;
}

// The processes whose parent is pid: from the kernel's list of them where
// it keeps one, else from every process's parent.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  const std::string list = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  if (exists(list)) {
    std::istringstream in(read_file(list));
    for (pid_t p; in >> p;) children.push_back(p);
    return children;
  }
  for (const std::string& name : names_in("/proc")) {
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_file("/proc/" + name + "/stat");
    const size_t end = stat.rfind(')');
    int parent = 0;
    char state = 0;
    if (end != std::string::npos && sscanf(stat.c_str() + end + 1, " %c %d", &state, &parent) == 2 && parent == pid &&
        state != 'Z')
      children.push_back(atoi(name.c_str()));
  }
  return children;
}

// Whether the mount table of a process lists a mount at path.
bool mounted_at(const std::string& process, const std::string& path) {
  const std::string table = read_file("/proc/" + process + "/mountinfo");
  for (size_t at = 0; at < table.size();) {
    const size_t end = table.find('\n', at);
    const std::string line = table.substr(at, end == std::string::npos ? std::string::npos : end - at);
    char point[4096];
    if (sscanf(line.c_str(), "%*s %*s %*s %*s %4095s", point) == 1 && path == point) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// The run folders of the tool's plays in the folder of temporary files.
std::set<std::string> run_folders(const std::string& temporary) {
  std::set<std::string> folders;
  for (const std::string& name : names_in(temporary))
    if (name.compare(0, 13, "vorpex-sheet-") == 0) folders.insert(name);
  return folders;
}

// Where a kill lands, timed from what the tool leaves in the folder of
// temporary files: during the copy of the card of a play (before its first
// screenshot), after a play's screenshot `shot` (before its last), or
// between two plays of the contrast (once a play's run folder is removed).
enum Moment {
  DURING_THE_COPY,
  AFTER_A_SHOT,
  BETWEEN_PLAYS
};
struct Kill {
  const char* mode;
  Moment moment;
  int shot;
  std::string said() const {
    return std::string("the tool (") + mode + ") " +
           (moment == DURING_THE_COPY ? "killed during the copy of the card"
            : moment == AFTER_A_SHOT  ? "killed after shot " + std::to_string(shot)
                                      : "killed between two plays");
  }
};

enum Landing {
  LANDED, // stopped where it was to be, then killed
  MISSED  // the moment passed before the tool stopped: another try
};

// The tool's contrast plays the sheet's script this many times.
const int CONTRAST_PLAYS = 5;

// Plays the tool in a process group of its own and watches it. When it
// reaches the moment, every process of the group is stopped, the moment is
// checked as it stands, and the group is killed. Fails when the tool ends
// before (or never reaches the moment in two minutes).
Landing play_and_kill(RunFolder* folder, const Kill& k, int card_entries) {
  // What an earlier kill left there goes first: only this run's folders
  // tell where it is.
  const std::string temporary = folder->dir.path + "tmp";
  make_dir(temporary);
  for (const std::string& name : names_in(temporary)) remove_tree(temporary + "/" + name);
  EXPECT_TRUE(names_in(temporary).empty()) << temporary;
  fflush(nullptr);
  const pid_t child = fork();
  EXPECT_GE(child, 0);
  if (child < 0) return LANDED;
  if (child == 0) {
    setpgid(0, 0);
    // What the tool leaves when it is killed stays in the test's folder.
    setenv("TMPDIR", temporary.c_str(), 1);
    const std::string command = "cd '" + folder->run + "' && exec " + folder->tool + " --card '" + folder->card + "' " +
                                k.mode + " >/dev/null 2>&1";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  setpgid(child, child);
  const int shots = shots_in_sheet_script();
  std::set<std::string> seen;
  int removed = 0;
  std::string reached; // what the tool was doing when it was stopped
  Landing landing = LANDED;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (reached.empty()) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child) {
      ADD_FAILURE() << k.said() << ": it had ended before";
      return LANDED;
    }
    if (std::chrono::steady_clock::now() > give_up) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << k.said() << ": it was not there after two minutes";
      return LANDED;
    }
    const std::set<std::string> folders = run_folders(temporary);
    for (const std::string& name : seen) removed += folders.count(name) == 0;
    for (auto at = seen.begin(); at != seen.end();) at = folders.count(*at) ? std::next(at) : seen.erase(at);
    seen.insert(folders.begin(), folders.end());
    bool now = false;
    std::string copy, play, run;
    for (const std::string& name : folders) {
      run = temporary + "/" + name;
      if (k.moment == AFTER_A_SHOT && shots_in(run) >= k.shot) now = true;
      // The copy as the play sees it: where the play has a mount namespace
      // of its own, only there is the copy a tmpfs with the card in it.
      for (pid_t p : children_of(child))
        if (k.moment == DURING_THE_COPY && entries_under("/proc/" + std::to_string(p) + "/root" + run + "/card") > 0) {
          now = true;
          play = std::to_string(p);
          copy = run + "/card";
        }
      if (now) break;
    }
    if (k.moment == BETWEEN_PLAYS && removed > 0) now = true;
    if (!now) {
      usleep(500);
      continue;
    }
    kill(-child, SIGSTOP);
    if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status)) {
      ADD_FAILURE() << k.said() << ": it had ended before it was stopped";
      return LANDED;
    }
    // Where the tool stands, stopped.
    switch (k.moment) {
    case DURING_THE_COPY: {
      const int copied = entries_under("/proc/" + play + "/root" + copy);
      reached = "copied " + std::to_string(copied) + " of " + std::to_string(card_entries) + " entries, " +
                std::to_string(shots_in(run)) + " shots";
      if (copied >= card_entries || shots_in(run) > 0) landing = MISSED;
      // A copy the play mounted is the play's alone.
      if (mounted_at(play, copy)) {
        reached += ", on a tmpfs of the play's own";
        EXPECT_FALSE(mounted_at("self", copy)) << "the play's copy " << copy << " is mounted outside the play";
      }
      break;
    }
    case AFTER_A_SHOT:
      reached = std::to_string(shots_in(run)) + " of " + std::to_string(shots) + " shots";
      if (shots_in(run) >= shots) landing = MISSED;
      break;
    case BETWEEN_PLAYS:
      reached = std::to_string(removed) + " of " + std::to_string(CONTRAST_PLAYS) + " plays over";
      if (removed >= CONTRAST_PLAYS) landing = MISSED;
      break;
    }
  }
  kill(-child, SIGKILL);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the tool was not the one killed";
  // What the tool started may still be ending.
  for (int tries = 0; tries < 50 && kill(-child, 0) == 0; tries++) usleep(20000);
  printf("%s: stopped with %s%s\n", k.said().c_str(), reached.c_str(), landing == MISSED ? " (too late)" : "");
  return landing;
}

// The sheet and the contrast play on copies of the card of their own: the
// card given is only read, whether the tool runs to its end or is killed
// half way (during the copy of the card, during a play, which copies,
// moves, renames and deletes on the card it plays on, or between two plays),
// and whatever the run folder's vorpex.ini says: here its first folder is
// the card itself, as a first start of the program there writes it. The
// contrast's five plays are the sheet's play, five times. Without root the
// tool makes no mount namespace, and the copies are folders of its
// temporary files.
void expect_card_only_read(bool as_nobody) {
  RunFolder folder;
  write_file(folder.run + "vorpex.ini", "path_start: " + folder.card + "\n");
  if (as_nobody) hand_to_nobody(&folder);
  if (::testing::Test::HasFatalFailure()) return;
  const std::string before = card_as_it_is(folder.card);
  const int card_entries = entries_under(folder.card);
  ASSERT_GT(card_entries, 100);
  ASSERT_EQ(folder.sheet("--language english"), 0) << read_file(folder.run + "replay.log");
  EXPECT_TRUE(card_as_it_is(folder.card) == before) << "the card " << folder.card << " changed";
  EXPECT_EQ(read_file(folder.run + "vorpex.ini"), "path_start: " + folder.card + "\n");
  const int half = shots_in_sheet_script() / 2;
  const Kill kills[] = {{"--sheet sheet.png", DURING_THE_COPY, 0},
                        {"--sheet sheet.png", AFTER_A_SHOT, half},
                        {"--contrast", AFTER_A_SHOT, half},
                        {"--contrast", BETWEEN_PLAYS, 0}};
  for (const Kill& k : kills) {
    SCOPED_TRACE(k.said());
    // The copy of the card takes a few milliseconds: a stop may come after
    // it, and the kill is tried again.
    const int TRIES = 20;
    int tries = 0;
    for (; tries < TRIES; tries++) {
      const Landing landing = play_and_kill(&folder, k, card_entries);
      EXPECT_TRUE(card_as_it_is(folder.card) == before) << "the card " << folder.card << " changed";
      if (landing == LANDED) break;
    }
    EXPECT_LT(tries, TRIES) << k.said() << ": in " << TRIES << " tries, it was never stopped in time";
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
