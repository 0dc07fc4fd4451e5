// The power goes while the program changes the card, on the Linux kernel's
// own vfat driver: for each operation a user reports done (copy to a new
// name, replace, move into another folder, rename, delete, new folder,
// settings save), the kernel runs the program through its frame loops on a
// FAT card and is cut (SIGKILL of the whole kernel) at random moments spread
// over the operation and the 15 seconds after the program reports it done.
// After each cut the image is mended by fsck.vfat -a and read back with
// mtools, as the user's computer would, and what must hold is checked:
// every file whole under its name (old bytes or new, never a prefix, never
// empty), the source of a copy intact, a moved or renamed entry whole under
// exactly one of its names, vorpex.ini old or new, nothing else but
// visibly named partial files; and once the program has reported the
// operation done, the change is on the card. Each test prints a line for
// every cut: when it came and what it left.
//
// The cut moments come from a seed printed at the start of each test;
// VORPEX_POWER_CUT_SEED=N plays the same moments again (the kernel's own
// timing still varies).
#include "app/program.h"
#include "core/browsing.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/desktop.h"
#include "platform/script.h"
#include "support/fixture.h"
#include "support/kernel_card.h"
#include "ui/keyboard.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

enum Operation {
  copy_new,
  replace,
  move,
  rename_entry,
  delete_file,
  new_folder,
  settings_save
};

struct OperationCase {
  Operation op;
  const char* name;
};

const OperationCase operations[] = {
    {copy_new, "CopyToANewName"}, {replace, "Replace"},      {move, "MoveIntoAnotherFolder"}, {rename_entry, "Rename"},
    {delete_file, "Delete"},      {new_folder, "NewFolder"}, {settings_save, "SettingsSave"},
};

// Cuts a test (VORPEX_POWER_CUTS=N for more): all boot at once, each cut at
// its own moment.
int cuts_per_test() {
  const char* n = getenv("VORPEX_POWER_CUTS");
  const int given = n ? atoi(n) : 0;
  return given > 0 ? given : 4;
}
// Kernels running at once in a test.
const int KERNELS_AT_ONCE = 4;
// How long after the program reports the operation done a cut may come.
const double AFTER_DONE_S = 15.0;

// The card's files before the operation, the same bytes inside the kernel
// and on the host.
std::string bytes_of(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}
const std::string& source_bytes() {
  static const std::string b = bytes_of(24 << 20, 11);
  return b;
}
const std::string& old_bytes() {
  static const std::string b = bytes_of(300 << 10, 12);
  return b;
}
const std::string& moved_bytes() {
  static const std::string b = bytes_of(300 << 10, 13);
  return b;
}
const std::string& renamed_bytes() {
  static const std::string b = bytes_of(300 << 10, 14);
  return b;
}
const std::string& deleted_bytes() {
  static const std::string b = bytes_of(300 << 10, 15);
  return b;
}

// -- Inside the kernel: the program on the card.

void press(int button) {
  script_tap(button);
  run_frames(1);
}

void cursor_to(const std::string& name) {
  for (int guard = 0; guard < ENTRY_CAPACITY && entries.name[display_order[browser_view.cursor]] != name; guard++) {
    script_tap(BUTTON_DOWN);
    run_frames(0);
  }
  ASSERT_EQ(entries.name[display_order[browser_view.cursor]], name) << current_path;
}

void open_entry(const std::string& name) {
  cursor_to(name);
  press(BUTTON_A);
}

void choose_tool(int tool) {
  while (tool_state.tool != tool) press(BUTTON_X);
  script_idle(1);
  run_frames(0);
}

// Taps that type text on a keyboard dialog whose strip is at its start.
void script_typing(const std::string& text) {
  int strip = 0;
  for (char c : text) {
    int k = 0;
    while (k < KEYBOARD_CELLS && keyboard_cell(k) != c) k++;
    const int wanted = (k - 25 + KEYBOARD_CELLS) % KEYBOARD_CELLS;
    for (; strip != wanted; strip = (strip + 1) % KEYBOARD_CELLS) script_tap(BUTTON_RIGHT);
    script_tap(BUTTON_X);
  }
}

// The settings screen: speed one step up when asked, "save and return".
void script_settings_saved(bool faster) {
  script_tap(BUTTON_SELECT);
  if (faster) script_tap(BUTTON_RIGHT);
  for (int row = 1; row < 11; row++) script_tap(BUTTON_DOWN);
  script_tap(BUTTON_B);
}

// Lays out the card, then runs the operation: marks "start" before its
// confirming press and "done" once the program has reported it done (its
// dialog closed and the folder listed again), then waits for the cut.
void operation_inside(Operation op, const std::string& mount, const std::string& folder) {
  const std::string card = start_in_folder(mount, "speed: 100\nsort: 1\n");
  make_dir(card + "a");
  make_dir(card + "b");
  write_file(card + "a/big", op == copy_new || op == replace ? source_bytes() : old_bytes());
  write_file(card + "a/m", moved_bytes());
  write_file(card + "b/r", renamed_bytes());
  write_file(card + "b/d", deleted_bytes());
  if (op == replace) write_file(card + "b/big", old_bytes());
  // The settings as the program writes them, kept for the host.
  script_settings_saved(false);
  run_frames(1);
  write_file(folder + "ini.old", read_file(mount + "vorpex.ini"));
  sync();
  scan_directory();

  if (op == copy_new || op == replace || op == move) {
    choose_tool(op == move ? TOOL_CUT : TOOL_COPY);
    open_entry("a");
    cursor_to(op == move ? "m" : "big");
    press(BUTTON_B);
    ASSERT_EQ(tool_state.clip_pending, 1);
    open_entry("..");
    open_entry("b");
    script_tap(BUTTON_B);
    script_tap(BUTTON_DOWN);
    script_tap(BUTTON_B);
    if (op == replace) {
      script_tap(BUTTON_DOWN);
      script_tap(BUTTON_B);
    }
  } else if (op == rename_entry || op == new_folder) {
    open_entry("b");
    choose_tool(op == rename_entry ? TOOL_RENAME : TOOL_NEW_FOLDER);
    if (op == rename_entry) cursor_to("r");
    script_tap(BUTTON_B);
    script_typing(op == rename_entry ? "renamed" : "new");
    script_tap(BUTTON_DOWN);
    script_tap(BUTTON_B);
  } else if (op == delete_file) {
    open_entry("b");
    choose_tool(TOOL_DELETE);
    cursor_to("d");
    script_tap(BUTTON_B);
    script_tap(BUTTON_DOWN);
    script_tap(BUTTON_B);
  } else {
    script_settings_saved(true);
  }
  kernel_card_mark("start");
  run_frames(1);
  kernel_card_mark("done");
  EXPECT_EQ(script_pending(), 0);
  // Waits for the cut; a host that does not cut ends the kernel anyway.
  sleep(60);
}

// -- On the host: what a cut left.

struct Cut {
  double at_s;        // planned: seconds after "start" (during) or after "done"
  bool after_done;    // planned phase
  std::string moment; // when it came, as seen from the host
  std::string left;   // what it left, read back
  bool reported_done; // the program had reported the operation done
  std::vector<std::string> faults;
};

bool is_partial(const std::string& name) { return name.find("vorpex-partial-") != std::string::npos; }

bool is_folder(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// How a file read back compares with the bytes it may hold.
std::string state_of(const std::string& path, const std::string& old_b, const std::string& new_b) {
  if (!exists(path)) return "absent";
  const std::string got = read_file(path);
  if (!new_b.empty() && got == new_b) return "new";
  if (!old_b.empty() && got == old_b) return "old";
  if (got.empty()) return "EMPTY";
  if (new_b.compare(0, got.size(), got) == 0) return "PREFIX " + std::to_string(got.size()) + " B";
  return "OTHER BYTES " + std::to_string(got.size()) + " B";
}

std::string settings_raised(const std::string& old_ini) {
  std::string n = old_ini;
  const size_t at = n.find("speed: 100\n");
  if (at != std::string::npos) n.replace(at, 11, "speed: 101\n");
  return n;
}

// Checks what must hold on the card read back in root (ending in "/"): the
// program's folder, with the browser's card/ in it.
void judge(Operation op, const std::string& root, const std::string& old_ini, Cut* cut) {
  const std::string got = root + "card/";
  std::vector<std::string>& f = cut->faults;
  std::string& left = cut->left;
  auto expect = [&](bool holds, const std::string& fault) {
    if (!holds) f.push_back(fault);
  };
  const bool done = cut->reported_done;
  // Every file the operation does not change, whole.
  expect(read_file(got + "a/big") == (op == copy_new || op == replace ? source_bytes() : old_bytes()),
         "a/big (the source) not intact");
  if (op != move) expect(read_file(got + "a/m") == moved_bytes(), "a/m not intact");
  if (op != rename_entry) expect(read_file(got + "b/r") == renamed_bytes(), "b/r not intact");
  if (op != delete_file) expect(read_file(got + "b/d") == deleted_bytes(), "b/d not intact");
  const std::string ini = read_file(root + "vorpex.ini");
  if (op != settings_save) expect(ini == old_ini, "vorpex.ini changed");

  // Nothing else but visibly named partial files.
  std::set<std::string> allowed_a = {"big", "m"}, allowed_b = {"r", "d", "big", "m", "renamed", "new"};
  std::set<std::string> card = {"a", "b"}, top = {"card", "lng", "skin", "vorpex.ini"};
  int partials = 0, gathered = 0;
  for (const auto& place :
       {std::make_pair(std::string("a/"), &allowed_a), std::make_pair(std::string("b/"), &allowed_b),
        std::make_pair(std::string(""), &card), std::make_pair(std::string("../"), &top)})
    for (const std::string& name : names_in(got + place.first)) {
      if (is_partial(name)) {
        partials++;
      } else if (place.first == "../" && name.compare(0, 4, "FSCK") == 0) {
        gathered++; // clusters of no file, gathered by fsck.vfat
      } else if (!place.second->count(name)) {
        f.push_back("unexpected " + place.first + name);
      }
    }

  switch (op) {
  case copy_new:
  case replace: {
    const std::string s = state_of(got + "b/big", op == replace ? old_bytes() : "", source_bytes());
    left = "b/big " + s;
    expect(s == "new" || s == "old" || (op == copy_new && s == "absent"), "b/big " + s);
    if (done) expect(s == "new", "reported done, yet b/big " + s);
    break;
  }
  case move:
  case rename_entry: {
    const std::string from = op == move ? "a/m" : "b/r", to = op == move ? "b/m" : "b/renamed";
    const std::string& bytes = op == move ? moved_bytes() : renamed_bytes();
    const bool at_from = exists(got + from), at_to = exists(got + to);
    left = at_from && at_to ? "under both names" : at_to ? "new name" : at_from ? "old name" : "UNDER NO NAME";
    expect(at_from != at_to, "the entry " + left);
    if (at_from) expect(read_file(got + from) == bytes, from + " " + state_of(got + from, bytes, ""));
    if (at_to) expect(read_file(got + to) == bytes, to + " " + state_of(got + to, bytes, ""));
    if (done) expect(at_to && !at_from, "reported done, yet " + left);
    break;
  }
  case delete_file: {
    const std::string s = state_of(got + "b/d", deleted_bytes(), "");
    left = s == "absent" ? "deleted" : "b/d " + s;
    expect(s == "absent" || s == "old", "b/d " + s);
    if (done) expect(s == "absent", "reported done, yet b/d " + s);
    break;
  }
  case new_folder: {
    const bool there = is_folder(got + "b/new");
    left = there ? "folder made" : exists(got + "b/new") ? "B/NEW NO FOLDER" : "no folder";
    expect(!exists(got + "b/new") || (there && names_in(got + "b/new").empty()), "b/new " + left);
    if (done) expect(there, "reported done, yet " + left);
    break;
  }
  case settings_save: {
    left = ini == old_ini                    ? "vorpex.ini old"
           : ini == settings_raised(old_ini) ? "vorpex.ini new"
                                             : "vorpex.ini " + std::to_string(ini.size()) + " B";
    expect(ini == old_ini || ini == settings_raised(old_ini), left);
    if (done) expect(ini == settings_raised(old_ini), "reported done, yet " + left);
    break;
  }
  }
  if (partials) left += ", " + std::to_string(partials) + " partial file" + (partials > 1 ? "s" : "");
  if (gathered) left += ", lost clusters in FSCK*.REC";
}

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void PrintTo(const OperationCase& c, std::ostream* out) { *out << c.name; }

class PowerCut : public testing::TestWithParam<OperationCase> {};

TEST_P(PowerCut, LeavesEveryFileWhole) {
  const OperationCase& c = GetParam();
  const std::string inside = kernel_card_mount_point();
  if (!inside.empty()) {
    const char* folder = getenv("VORPEX_KERNEL_FOLDER");
    ASSERT_TRUE(folder);
    operation_inside(c.op, inside, folder);
    return;
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the power cut judges what reaches the card, not the program's memory: it runs in the plain build";
#endif
  const int CUTS = cuts_per_test();
  TempDir dir;
  std::vector<std::unique_ptr<KernelCard>> cards;
  for (int k = 0; k < CUTS; k++) {
    const std::string folder = dir.path + "cut" + std::to_string(k + 1) + "/";
    make_dir(folder);
    cards.emplace_back(new KernelCard(folder, 16, 64));
    if (!cards.back()->ready()) GTEST_SKIP() << cards.back()->skip_reason;
  }
  unsigned seed = static_cast<unsigned>(std::random_device()());
  if (const char* given = getenv("VORPEX_POWER_CUT_SEED")) seed = static_cast<unsigned>(strtoul(given, nullptr, 10));
  printf("%s: seed %u (VORPEX_POWER_CUT_SEED=%u plays the same cut moments)\n", c.name, seed, seed);
  std::mt19937 random(seed);
  // A quarter of the cuts during the operation (from its confirming press
  // on; an operation shorter than the moment drawn is cut just after it),
  // the others spread over the 15 seconds after it is reported done.
  std::vector<Cut> cuts(CUTS);
  for (int k = 0; k < CUTS; k++) {
    cuts[k].after_done = k % 4 != 0;
    cuts[k].at_s = std::uniform_real_distribution<double>(0, cuts[k].after_done ? AFTER_DONE_S : 1.0)(random);
  }
  const std::string command = this_test_inside_the_kernel();
  std::vector<long long> started(CUTS, 0), done(CUTS, 0);
  std::vector<bool> cut_made(CUTS, false);
  // At most KERNELS_AT_ONCE kernels run at a time: more would starve each
  // other on a small machine.
  for (int wave = 0; wave < CUTS; wave += KERNELS_AT_ONCE) {
    const int end = std::min(CUTS, wave + KERNELS_AT_ONCE);
    for (int k = wave; k < end; k++) cards[k]->start(command);
    const long long begin = now_ms();
    for (int left = end - wave; left > 0 && now_ms() - begin < 200000;) {
      // Kernels that never start (an environment that forbids them) are
      // not waited for long.
      bool booted = false;
      for (int k = wave; k < end; k++) booted = booted || exists(cards[k]->folder + "kernel.booted");
      if (!booted && now_ms() - begin > 60000) break;
      for (int k = wave; k < end; k++) {
        if (cut_made[k]) continue;
        KernelCard& card = *cards[k];
        if (!started[k] && card.marked("start")) started[k] = now_ms();
        if (!done[k] && card.marked("done")) done[k] = now_ms();
        const long long from = cuts[k].after_done ? done[k] : started[k];
        if (from && now_ms() - from >= static_cast<long long>(cuts[k].at_s * 1000)) {
          card.cut();
          const long long at = now_ms();
          cuts[k].reported_done = card.marked("done");
          char moment[80];
          if (cuts[k].reported_done)
            snprintf(moment, sizeof moment, "%.1f s after done", (at - (done[k] ? done[k] : at)) / 1000.0);
          else snprintf(moment, sizeof moment, "during, %.2f s in", (at - started[k]) / 1000.0);
          cuts[k].moment = moment;
          cut_made[k] = true;
          left--;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  bool any_started = false;
  for (auto& card : cards) any_started = !card->never_started() || any_started;
  if (!any_started) GTEST_SKIP() << cards[0]->skip_reason;
  for (int k = 0; k < CUTS; k++) {
    SCOPED_TRACE("cut " + std::to_string(k + 1));
    KernelCard& card = *cards[k];
    if (!cut_made[k]) {
      const KernelRun run = card.wait(0);
      ADD_FAILURE() << "the program never reached its operation:\n" << run.output << "\n" << run.console;
      continue;
    }
    bool clean = false;
    const std::string report = card.repair(&clean);
    const std::string got = card.folder + "got/";
    if (!card.read_back(got)) {
      ADD_FAILURE() << cuts[k].moment << ": mtools could not read the card back\n" << report;
      continue;
    }
    judge(c.op, got, read_file(card.folder + "ini.old"), &cuts[k]);
    printf("%-22s cut %d  %-22s %s%s\n", c.name, k + 1, cuts[k].moment.c_str(), cuts[k].left.c_str(),
           clean ? "" : "  (fsck.vfat mended the card)");
    for (const std::string& fault : cuts[k].faults) ADD_FAILURE() << cuts[k].moment << ": " << fault << "\n" << report;
    remove_tree(got);
    unlink(card.image.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(OnTheKernelsFat, PowerCut, testing::ValuesIn(operations),
                         [](const testing::TestParamInfo<OperationCase>& i) { return std::string(i.param.name); });

} // namespace
