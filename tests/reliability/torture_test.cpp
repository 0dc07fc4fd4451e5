// The hostile card of scripts/make-torture-card, driven through the real
// frame loops with scripted buttons: every folder listed in every sort mode
// within the table's capacity, links in loops walked, a folder 100 deep
// walked down and up, every screen drawn over it, every tool used on its
// entries, and scans racing a growing file and entries that vanish between
// listing and status.
#include "app/browser.h"
#include "app/program.h"
#include "core/browsing.h"
#include "core/settings_record.h"
#include "device/clock.h"
#include "model/entries.h"
#include "platform/desktop.h"
#include "platform/script.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/browser_driver.h"
#include "support/dialog_driver.h"
#include "support/fat_card.h"
#include "support/fixture.h"
#include "support/kernel_card.h"
#include "support/screen_check.h"
#include "ui/draw.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr Button A = BUTTON_A, B = BUTTON_B, X = BUTTON_X;

// The promises of the entry table and of the view after any scan.
void expect_sane_listing() {
  SCOPED_TRACE(current_path);
  const int32_t n = entries.count;
  ASSERT_GE(n, 0);
  ASSERT_LE(n, ENTRY_CAPACITY);
  if (n > 0) {
    EXPECT_EQ(entries.name[0], ".");
    EXPECT_EQ(entries.name[1], "..");
  }
  EXPECT_LE(entries.file_count + entries.folder_count, n);
  EXPECT_LE(entries.longest_file_name, 255);
  std::vector<bool> seen(static_cast<size_t>(n), false);
  for (int32_t p = 0; p < n; p++) {
    const int32_t e = display_order[p];
    ASSERT_TRUE(e >= 0 && e < n && !seen[e]) << "display order is no permutation at " << p;
    seen[e] = true;
    EXPECT_EQ(entries.name_length[e], static_cast<int32_t>(entries.name[e].size()));
    EXPECT_TRUE(entries.name_length[e] >= 1 && entries.name_length[e] <= 255);
    EXPECT_EQ(entries.name[e].find('/'), std::string::npos);
    EXPECT_LE(static_cast<int>(entries.kind[e]), static_cast<int>(kind_socket));
    EXPECT_LE(entries.icon[e], icon_associated);
    EXPECT_LE(strlen(entries.date_text[e]), 10u);
    EXPECT_LE(strlen(entries.time_text[e]), 8u);
  }
  EXPECT_EQ(browser_view.cursor, 0);
  EXPECT_EQ(browser_view.first_visible, 0);
}

// Each selection pass leaves its range in its order, whatever the range
// holds: names or sizes, ascending or descending.
void expect_ordered(uint8_t sort) {
  const int32_t n = entries.count;
  const int32_t f = std::min(entries.folder_count + 2, n), g = std::min(entries.file_count + 2, n);
  auto name_at = [](int32_t p) { return entries.name[display_order[p]].c_str(); };
  auto size_at = [](int32_t p) { return entries.size[display_order[p]]; };
  auto names = [&](int32_t from, int32_t to, bool descending) {
    for (int32_t p = from + 1; p < to; p++) {
      const int c = strcmp(name_at(p - 1), name_at(p));
      EXPECT_TRUE(descending ? c >= 0 : c <= 0) << "sort " << int(sort) << " at " << p;
    }
  };
  auto sizes = [&](int32_t from, int32_t to, bool descending) {
    for (int32_t p = from + 1; p < to; p++)
      EXPECT_TRUE(descending ? size_at(p - 1) >= size_at(p) : size_at(p - 1) <= size_at(p))
          << "sort " << int(sort) << " at " << p;
  };
  if (n >= 2) {
    EXPECT_EQ(display_order[0], 0);
    EXPECT_EQ(display_order[1], 1);
  }
  switch (sort) {
  case name_ascending:
    names(2, f, false);
    names(f, n, false);
    break;
  case size_ascending:
    names(2, f, false);
    sizes(f, n, false);
    break;
  case name_descending:
    names(2, g, true);
    names(g, n, true);
    break;
  case size_descending:
    sizes(2, g, true);
    names(g, n, true);
    break;
  default:
    for (int32_t p = 0; p < n; p++) EXPECT_EQ(display_order[p], p);
    break;
  }
}

bool make_socket(const std::string& path) {
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

std::string long_name(char letter, const std::string& ending = "") {
  return std::string(255 - ending.size(), letter) + ending;
}

// The program started on a fresh card with the torture card at card/t/, the
// browser showing it.
struct TortureCard {
  TempDir dir;
  std::string card, t;
  TortureCard() {
    card = start_in(dir, "sort: 1\n");
    t = card + "t/";
    const std::string command = "'" VORPEX_SOURCE_DIR "/scripts/make-torture-card' '" + t + "' >/dev/null";
    fflush(stdout);
    EXPECT_EQ(system(command.c_str()), 0) << command;
    // The script makes the socket with perl or python3; without either, the
    // test makes it.
    if (!exists(t + "special/socket")) {
      EXPECT_TRUE(make_socket(t + "special/socket"));
    }
    scan_directory();
    open_entry("t");
    EXPECT_EQ(current_path, t);
  }
  std::string chain() const { return t + "long/" + long_name('A') + "/" + long_name('B') + "/" + long_name('C') + "/"; }
};

TEST(TortureCard, EveryFolderListsWithinTheTableInEverySortMode) {
  TortureCard c;
  struct Case {
    std::vector<std::string> path; // entries opened from t/
    int32_t count;                 // entries listed, "." and ".." included
    int32_t longest;               // longest file name
  } table[] = {
      {{}, 0, 0},
      {{"bytes"}, 2 + 253 + 254 + 1, 254},
      {{"long"}, 2 + 4, 255},
      {{"long", long_name('A'), long_name('B'), long_name('C')}, 2 + 1, 255},
      {{"many"}, ENTRY_CAPACITY, 10},
      {{"special"}, 0, 0},
  };
  for (const Case& k : table) {
    std::string where = c.t;
    for (const std::string& name : k.path) {
      open_entry(name);
      where += name + "/";
    }
    ASSERT_EQ(current_path, where);
    for (uint8_t sort = 0; sort <= 4; sort++) {
      settings.sort = static_cast<SortMode>(sort);
      scan_directory();
      expect_sane_listing();
      expect_ordered(sort);
      if (k.count) {
        EXPECT_EQ(entries.count, k.count);
      }
      if (k.longest) {
        EXPECT_EQ(entries.longest_file_name, k.longest);
      }
      // Up from the top wraps to the last entry; the name window runs to
      // its end and back; down from the last wraps to the top.
      press(BUTTON_UP);
      EXPECT_EQ(browser_view.cursor, entries.count - 1);
      if (sort == name_ascending && entries.longest_file_name > 40) {
        script_tap(BUTTON_RIGHT, 300);
        run_frames(1);
        EXPECT_EQ(browser_view.name_offset, static_cast<uint32_t>(entries.longest_file_name - 40));
        script_tap(BUTTON_LEFT, 300);
        run_frames(1);
        EXPECT_EQ(browser_view.name_offset, 0u);
      }
      press(BUTTON_DOWN);
      EXPECT_EQ(browser_view.cursor, 0);
    }
    for (size_t up = 0; up < k.path.size(); up++) open_entry("..");
    ASSERT_EQ(current_path, c.t);
  }
}

TEST(TortureCard, EntriesOfEveryKindAreDescribedFromTheirStatus) {
  TortureCard c;
  open_entry("special");
  struct Case {
    const char* name;
    EntryKind kind;
    uint32_t size;
  } table[] = {
      {"pipe", kind_fifo, 0},
      {"socket", kind_socket, 0},
      {"self", kind_other, 0},
      {"loop-a", kind_other, 0},
      {"broken", kind_other, 0},
      {"here", kind_folder, 0},
      {"to-folder", kind_folder, 0},
      {"to-file.txt", kind_file, 17},
      // A size beyond 32 bits shows as the largest they hold.
      {"sparse-over-4GiB.bin", kind_file, 4294967295u},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(k.name);
    const int32_t p = position_of(k.name);
    if (p < 0 && std::string(k.name) == "sparse-over-4GiB.bin") continue; // no sparse files here
    ASSERT_GE(p, 0);
    const int32_t e = display_order[p];
    EXPECT_EQ(entries.kind[e], k.kind);
    if (k.kind != kind_folder) {
      EXPECT_EQ(entries.size[e], k.size);
    }
    // An entry whose status cannot be read (a link to nowhere, or in a
    // loop: the same as one removed between listing and status) has no
    // date, no time and the plain icon.
    if (k.kind == kind_other) {
      EXPECT_STREQ(entries.date_text[e], "");
      EXPECT_STREQ(entries.time_text[e], "");
      EXPECT_EQ(entries.icon[e], icon_generic);
    }
  }
  // Opening what is neither a folder nor a file does nothing.
  for (const char* name : {"pipe", "socket", "self", "loop-a", "broken", "null-device"}) {
    if (position_of(name) < 0) continue; // no device where the user may not make one
    open_entry(name);
    EXPECT_EQ(current_path, c.t + "special/") << name;
    EXPECT_EQ(script_pending(), 0) << name;
  }
}

TEST(TortureCard, LinksInLoopsAndAHundredFoldersDeepAreWalkedDownAndBackUp) {
  TortureCard c;
  open_entry("special");
  const size_t special_count = static_cast<size_t>(entries.count);
  // A link to its own folder opens the same listing under a longer path,
  // as often as the user likes; ".." takes one step back each time.
  std::string where = c.t + "special/";
  for (int k = 0; k < 40; k++) {
    open_entry("here");
    where += "here/";
    ASSERT_EQ(current_path, where);
    ASSERT_EQ(static_cast<size_t>(entries.count), special_count);
  }
  browser_frame();
  for (int k = 0; k < 40; k++) open_entry("..");
  EXPECT_EQ(current_path, c.t + "special/");
  open_entry("up");
  EXPECT_EQ(current_path, c.t + "special/up/");
  EXPECT_GE(position_of("special"), 0);
  open_entry("..");
  open_entry("..");
  EXPECT_EQ(current_path, c.t);

  open_entry("deep");
  where = c.t + "deep/";
  for (int level = 1; level <= 100; level++) {
    char name[8];
    snprintf(name, sizeof name, "d%03d", level);
    open_entry(name);
    where += std::string(name) + "/";
    ASSERT_EQ(current_path, where);
    expect_sane_listing();
  }
  EXPECT_GE(position_of("bottom.txt"), 0);
  EXPECT_GT(current_path.size(), 500u);
  for (int level = 0; level <= 100; level++) open_entry("..");
  EXPECT_EQ(current_path, c.t);
}

// Every screen drawn over the hostile entries and then left without doing
// anything: nothing on the card changes.
TEST(TortureCard, EveryScreenDrawsOverItAndCancellingChangesNothing) {
  TortureCard c;
  write_file(c.t + "bytes/document.txt", "older\n");
  const std::string all_bytes = [] {
    std::string s;
    for (int b = 1; b <= 255; b++)
      if (b != '/') s += static_cast<char>(b);
    return s;
  }();

  // The launcher over a 255-byte program name, left by its second choice,
  // and the program chooser over it.
  open_entry("long");
  cursor_to(long_name('p', ".gpe"));
  script_tap(A);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  EXPECT_EQ(script_pending(), 0);
  EXPECT_EQ(current_path, c.t + "long/");
  choose_tool(TOOL_LAUNCH);
  cursor_to(long_name('t', ".txt"));
  press(B);
  cursor_to(long_name('p', ".gpe"));
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  EXPECT_EQ(script_pending(), 0);

  // Rename, delete, copy and new folder on a file whose path is more than
  // 1000 bytes long, each left by its first choice.
  for (const std::string& name : {long_name('A'), long_name('B'), long_name('C')}) open_entry(name);
  const std::string z = long_name('z', ".txt");
  ASSERT_GT(current_path.size() + z.size(), 1000u);
  for (Tool tool : {TOOL_RENAME, TOOL_DELETE, TOOL_NEW_FOLDER}) {
    choose_tool(tool);
    cursor_to(z);
    script_tap(B);
    if (tool != TOOL_DELETE) script_tap(X); // a keyboard: the selected character is typed
    script_tap(B);
    run_frames(1);
    EXPECT_EQ(script_pending(), 0) << tool;
  }
  choose_tool(TOOL_COPY);
  cursor_to(z);
  press(B);
  for (int up = 0; up < 4; up++) open_entry("..");
  open_entry("bytes");
  script_tap(B); // the paste dialog, left by its first choice
  script_tap(B);
  run_frames(1);
  EXPECT_EQ(tool_state.clip_pending, 0);

  // Rename and delete over the name holding every byte.
  for (Tool tool : {TOOL_RENAME, TOOL_DELETE}) {
    choose_tool(tool);
    cursor_to(all_bytes);
    script_tap(B);
    script_tap(B);
    run_frames(1);
  }

  // The overwrite confirmation, left by its first choice.
  open_entry("..");
  choose_tool(TOOL_COPY);
  cursor_to("document.txt");
  press(B);
  open_entry("bytes");
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B); // replace: the overwrite question comes
  script_tap(B); // its first choice keeps the file
  run_frames(1);
  EXPECT_EQ(script_pending(), 0);

  // The settings screen and the quit confirmation over 8192 entries.
  open_entry("..");
  open_entry("many");
  script_tap(BUTTON_SELECT);
  settings_down_to(RETURN_WITHOUT_SAVING);
  script_tap(B);
  run_frames(1);
  script_tap(BUTTON_START);
  script_tap(BUTTON_DOWN);
  script_tap(BUTTON_START);
  run_frames(1);
  EXPECT_FALSE(browser_loop.quit);
  EXPECT_EQ(script_pending(), 0);

  EXPECT_EQ(read_file(c.t + "bytes/document.txt"), "older\n");
  EXPECT_TRUE(exists(c.chain() + z));
  EXPECT_TRUE(exists(c.t + "bytes/" + all_bytes));
  EXPECT_TRUE(exists(c.t + "long/" + long_name('p', ".gpe")));
  EXPECT_FALSE(exists(c.t + "bytes/" + z));
  scan_directory();
  EXPECT_EQ(entries.count, ENTRY_CAPACITY);
}

TEST(TortureCard, EveryToolWorksOnItsHostileEntries) {
  TortureCard c;
  const std::string z = long_name('z', ".txt");
  const std::string deepest = read_file(c.chain() + z);
  ASSERT_FALSE(deepest.empty());

  // Copy the 255-byte file whose path is over 1000 bytes long to t/.
  open_entry("long");
  for (const std::string& name : {long_name('A'), long_name('B'), long_name('C')}) open_entry(name);
  choose_tool(TOOL_COPY);
  cursor_to(z);
  press(B);
  for (int up = 0; up < 4; up++) open_entry("..");
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  EXPECT_EQ(read_file(c.t + z), deepest);
  EXPECT_EQ(read_file(c.chain() + z), deepest);

  // Rename names of any bytes, 255 bytes long, deep in a long path.
  choose_tool(TOOL_RENAME);
  open_entry("bytes");
  const std::string all_bytes = [] {
    std::string s;
    for (int b = 1; b <= 255; b++)
      if (b != '/') s += static_cast<char>(b);
    return s;
  }();
  struct Rename {
    std::string name, typed;
  } renames[] = {{"\n", "NN"}, {all_bytes, "DD"}, {"a\x7fz", "EE"}};
  for (const Rename& r : renames) {
    cursor_to(r.name);
    script_tap(B);
    type_text(r.typed);
    choose_second();
    run_frames(1);
    EXPECT_FALSE(exists(c.t + "bytes/" + r.name));
    EXPECT_TRUE(exists(c.t + "bytes/" + r.typed)) << r.typed;
  }
  open_entry("..");
  open_entry("long");
  for (const std::string& name : {long_name('A'), long_name('B'), long_name('C')}) open_entry(name);
  cursor_to(z);
  script_tap(B);
  type_text("S");
  choose_second();
  run_frames(1);
  EXPECT_EQ(read_file(c.chain() + "S"), deepest);

  // A new folder there, and in a folder of more entries than the table.
  choose_tool(TOOL_NEW_FOLDER);
  script_tap(B);
  type_text("F");
  choose_second();
  run_frames(1);
  EXPECT_TRUE(exists(c.chain() + "F/"));
  for (int up = 0; up < 4; up++) open_entry("..");
  open_entry("many");
  script_tap(B);
  type_text("G");
  choose_second();
  run_frames(1);
  struct stat status;
  EXPECT_TRUE(stat((c.t + "many/G").c_str(), &status) == 0 && S_ISDIR(status.st_mode));
  EXPECT_EQ(entries.count, ENTRY_CAPACITY);
  open_entry("..");

  // Move the bottom folder of a 100-deep chain up to t/, and a link to
  // itself beside it.
  choose_tool(TOOL_EXPLORE);
  open_entry("deep");
  std::string bottom = c.t + "deep/";
  for (int level = 1; level <= 99; level++) {
    char name[8];
    snprintf(name, sizeof name, "d%03d", level);
    open_entry(name);
    bottom += std::string(name) + "/";
  }
  choose_tool(TOOL_CUT);
  cursor_to("d100");
  press(B);
  for (int level = 0; level <= 99; level++) open_entry("..");
  ASSERT_EQ(current_path, c.t);
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  EXPECT_EQ(read_file(c.t + "d100/bottom.txt"), "at the bottom\n");
  EXPECT_FALSE(exists(bottom + "d100"));
  open_entry("special");
  cursor_to("self");
  press(B);
  open_entry("..");
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  struct stat link_status;
  EXPECT_TRUE(lstat((c.t + "self").c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode));
  EXPECT_FALSE(exists(c.t + "special/self"));

  // Delete a 255-byte name.
  choose_tool(TOOL_DELETE);
  open_entry("long");
  cursor_to(long_name('f'));
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  EXPECT_FALSE(exists(c.t + "long/" + long_name('f')));
  EXPECT_TRUE(exists(c.t + "long/" + long_name('t', ".txt")));
  open_entry("..");

  // Programs that cannot start: the notice, the dialog kept, the clock set
  // back, the working directory kept; a link to a missing program is no
  // file and opens nothing.
  choose_tool(TOOL_EXPLORE);
  const std::string start = start_dir;
  for (const char* program : {"garbage.gpe", "not-executable.gpe"}) {
    SCOPED_TRACE(program);
    set_cpu_clock(250);
    script_clear();
    cursor_to(program);
    script_tap(A);
    script_tap(B);
    script_idle(1);
    script_snapshot();
    script_tap(BUTTON_DOWN);
    script_tap(B);
    run_frames(1);
    ASSERT_EQ(script_snapshot_count(), 1);
    EXPECT_TRUE(notice_shown(0, MSG_START_FAILED));
    EXPECT_EQ(platform_clock_register(0x910), clock_register_value(static_cast<uint32_t>(settings.speed)));
    char here[4096];
    EXPECT_EQ(std::string(getcwd(here, sizeof here) ? here : ""), start);
  }
  cursor_to("vanished.gpe");
  press(A);
  EXPECT_EQ(script_pending(), 0);
  EXPECT_EQ(current_path, c.t);
}

// Scans race a file growing in another process and entries created and
// removed in another process: every listing keeps its promises; a size
// never goes back; an entry gone before its status was read is listed as
// of no kind, with no size and no date.
TEST(TortureCard, ScansRacingAGrowingFileAndVanishingEntries) {
  TortureCard c;
  const std::string growing = c.t + "special/growing";
  const std::string churn = c.t + "churn/";
  write_file(growing, "");
  make_dir(churn);
  constexpr int chunks = 4000, chunk = 512;
  fflush(stdout);
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = open(growing.c_str(), O_WRONLY | O_APPEND);
    char bytes[chunk] = {};
    for (int k = 0; k < chunks; k++)
      if (write(fd, bytes, chunk) != chunk) _exit(1);
    _exit(0);
  }
  const pid_t churner = fork();
  if (churner == 0) {
    for (int k = 0; k < 20000; k++) {
      const std::string name = churn + "c" + std::to_string(k % 50);
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd >= 0) close(fd);
      unlink(name.c_str());
    }
    _exit(0);
  }
  uint32_t last = 0;
  for (int k = 0; k < 60; k++) {
    current_path = c.t + "special/";
    scan_directory();
    expect_sane_listing();
    const int32_t p = position_of("growing");
    ASSERT_GE(p, 0);
    const int32_t e = display_order[p];
    EXPECT_EQ(entries.kind[e], kind_file);
    EXPECT_GE(entries.size[e], last);
    EXPECT_LE(entries.size[e], static_cast<uint32_t>(chunks * chunk));
    last = entries.size[e];
    browser_frame();

    current_path = churn;
    scan_directory();
    expect_sane_listing();
    for (int32_t i = 2; i < entries.count; i++) {
      EXPECT_TRUE(entries.kind[i] == kind_file || entries.kind[i] == kind_other);
      if (entries.kind[i] == kind_other) {
        EXPECT_EQ(entries.size[i], 0u);
        EXPECT_STREQ(entries.date_text[i], "");
      }
    }
    browser_frame();
  }
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(waitpid(churner, &status, 0), churner);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  current_path = c.t + "special/";
  scan_directory();
  EXPECT_EQ(entries.size[display_order[position_of("growing")]], static_cast<uint32_t>(chunks * chunk));
  current_path = churn;
  scan_directory();
  EXPECT_EQ(entries.count, 2);
}

// The walk on a FAT card (the kernel's vfat; fusefat where the kernel
// cannot start) with the names FAT can hold: a name of each byte it takes,
// 255-byte names under a path of over 1000 bytes, a folder of several
// hundred entries and folders 30 deep. FAT compares names without letter
// case, so of the letters only the lower case ones have names of their own.
TEST(TortureCard, TheWalkOnAFatCard) {
  TempDir dir;
  std::string mount = kernel_card_mount_point();
  std::unique_ptr<FatCard> fat;
  if (mount.empty()) {
    KernelCard kernel(dir.path, 16, 64);
    if (ran_in_the_kernel(&kernel)) return;
    if (!kernel_runs_other_machines()) GTEST_SKIP() << kernel.skip_reason;
    fat.reset(new FatCard(dir.path, 32));
    if (!fat->mounted()) GTEST_SKIP() << kernel.skip_reason << "; " << fat->skip_reason;
    mount = fat->mount_point;
  }
  const std::string card = start_in_folder(mount, "sort: 1\n");
  const std::string t = card + "t/";
  make_dir(t);
  make_dir(t + "bytes");
  int byte_names = 0;
  for (int b = 0x20; b <= 0x7E; b++) {
    if (strchr("\"*/:<>?\\|", b) || (b >= 'A' && b <= 'Z')) continue;
    const std::string c(1, static_cast<char>(b));
    if (c != "." && c != " ") {
      write_file(t + "bytes/" + c, c);
      byte_names++;
    }
    write_file(t + "bytes/a" + c + "z", c);
    byte_names++;
  }
  make_dir(t + "long");
  write_file(t + "long/" + long_name('p', ".gpe"), "x");
  write_file(t + "long/" + long_name('t', ".txt"), "a text under a long name\n");
  const std::string chain = t + "long/" + long_name('a') + "/" + long_name('b') + "/" + long_name('c') + "/";
  make_dir(t + "long/" + long_name('a'));
  make_dir(t + "long/" + long_name('a') + "/" + long_name('b'));
  make_dir(chain);
  write_file(chain + long_name('z', ".txt"), "deepest long file\n");
  make_dir(t + "many");
  for (int k = 1; k <= 400; k++) write_file(t + "many/entry " + std::to_string(1000 + k), std::string(k % 7, 'm'));
  std::string deep = t + "deep/";
  make_dir(deep);
  for (int k = 1; k <= 30; k++) {
    deep += "d" + std::to_string(100 + k) + "/";
    make_dir(deep);
  }
  write_file(deep + "bottom.txt", "at the bottom\n");
  ASSERT_EQ(static_cast<int>(names_in(t + "bytes").size()), byte_names) << "the card merged names";
  scan_directory();
  open_entry("t");

  struct Case {
    std::vector<std::string> path; // entries opened from t/
    int32_t count;                 // entries listed, "." and ".." included
    int32_t longest;               // longest file name
  } table[] = {
      {{"bytes"}, 2 + byte_names, 3},
      {{"long"}, 2 + 3, 255},
      {{"long", long_name('a'), long_name('b'), long_name('c')}, 2 + 1, 255},
      {{"many"}, 2 + 400, 10},
  };
  for (const Case& k : table) {
    std::string where = t;
    for (const std::string& name : k.path) {
      open_entry(name);
      where += name + "/";
    }
    ASSERT_EQ(current_path, where);
    for (uint8_t sort = 0; sort <= 4; sort++) {
      SCOPED_TRACE(where + " sort " + std::to_string(sort));
      settings.sort = static_cast<SortMode>(sort);
      scan_directory();
      expect_sane_listing();
      expect_ordered(sort);
      EXPECT_EQ(entries.count, k.count);
      EXPECT_EQ(entries.longest_file_name, k.longest);
      press(BUTTON_UP);
      EXPECT_EQ(browser_view.cursor, entries.count - 1);
      press(BUTTON_DOWN);
      EXPECT_EQ(browser_view.cursor, 0);
    }
    for (size_t up = 0; up < k.path.size(); up++) open_entry("..");
    ASSERT_EQ(current_path, t);
  }
  settings.sort = name_ascending;

  // Down 30 folders and back up.
  open_entry("deep");
  for (int k = 1; k <= 30; k++) open_entry("d" + std::to_string(100 + k));
  EXPECT_EQ(current_path, deep);
  EXPECT_GE(position_of("bottom.txt"), 2);
  for (int k = 0; k <= 30; k++) open_entry("..");
  EXPECT_EQ(current_path, t);

  // The deepest long file copied into many/: its bytes arrive.
  open_entry("long");
  for (char letter : {'a', 'b', 'c'}) open_entry(long_name(letter));
  choose_tool(TOOL_COPY);
  cursor_to(long_name('z', ".txt"));
  press(B);
  ASSERT_EQ(tool_state.clip_pending, 1);
  for (int k = 0; k < 4; k++) open_entry("..");
  open_entry("many");
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  EXPECT_EQ(read_file(t + "many/" + long_name('z', ".txt")), "deepest long file\n");
  if (fat) {
    EXPECT_EQ(fat->check(), "");
  }
}

} // namespace
