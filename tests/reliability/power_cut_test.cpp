// The power goes while the program changes the card, on the Linux kernel's
// own vfat driver, at every write the kernel sends to the card: for each
// operation a user reports done (copy to a new name, replace, move into
// another folder, rename, delete, new folder, settings save), on FAT16 and
// FAT32, the kernel runs the program through its frame loops on a card
// whose every write is logged (device-mapper's log-writes target). On the
// host the log is replayed onto the card as it was before the operation,
// and after each write the card as a power cut then would have left it is
// mended by fsck.vfat -a and read back with mtools, as the user's computer
// would, and what must hold is checked: every file whole under its name
// (old bytes or new, never a prefix, never empty), the source of a copy
// intact, a renamed entry whole under exactly one of its names, a moved one
// whole in at least one folder, a deleted file whole or gone, vorpex.ini
// old or new, nothing else but visibly named partial files and fsck's own
// recovery files; and from the moment the program has reported the
// operation done, the change is on the card.
//
// Two cards: one that has finished a write when it says so (no volatile
// cache, as the console's own: every write completed before a moment is
// on the card then), and one that keeps writes in a cache until the kernel
// flushes it (a card reader, a newer card): a write is on it only once a
// flush has followed it, and any one write of the writes between two
// flushes may be missing. Each test prints what each kind of state left.
//
// A move's cut between the two folders' writes finds both folders holding
// an entry on the same clusters (FAT cannot move an entry across folders in
// one write): fsck.vfat keeps one whole and cuts the other short. That
// moment is counted apart, not a fault.
#include "app/program.h"
#include "core/browsing.h"
#include "core/settings_record.h"
#include "model/entries.h"
#include "platform/desktop.h"
#include "platform/script.h"
#include "support/browser_driver.h"
#include "support/dialog_driver.h"
#include "support/fixture.h"
#include "support/kernel_card.h"
#include "support/write_log.h"
#include "ui/settings_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <tuple>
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

struct Card {
  int fat_bits;
  const char* name;
};
const Card cards[] = {{16, "Fat16"}, {32, "Fat32"}};

// The file the copies write: 4 MiB (VORPEX_POWER_CUT_MIB=N for another
// size, inside the kernel as on the host). The kernel of the logged card
// writes back from 1 MiB of dirty pages on, so that it reaches the card
// while it is written, as a 24 MiB file does with the kernel's own limits:
// the two leave the same kinds of state (see docs/reliability.md), and the
// larger one only more of them.
size_t source_size() {
  const char* n = getenv("VORPEX_POWER_CUT_MIB");
  const int given = n ? atoi(n) : 0;
  return static_cast<size_t>(given > 0 ? given : 4) << 20;
}
// Replaying: states judged at once (each runs fsck.vfat and mtools).
const int JUDGES_AT_ONCE = 2;
const int CARD_MEGABYTES = 64;

// The card's files before the operation, the same bytes inside the kernel
// and on the host: the copy's source, and files the size of a few
// pictures.
const size_t SMALL_FILE_BYTES = 300 << 10;
std::string bytes_of(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}
const std::string& source_bytes() {
  static const std::string b = bytes_of(source_size(), 11);
  return b;
}
const std::string& old_bytes() {
  static const std::string b = bytes_of(SMALL_FILE_BYTES, 12);
  return b;
}
const std::string& moved_bytes() {
  static const std::string b = bytes_of(SMALL_FILE_BYTES, 13);
  return b;
}
const std::string& renamed_bytes() {
  static const std::string b = bytes_of(SMALL_FILE_BYTES, 14);
  return b;
}
const std::string& deleted_bytes() {
  static const std::string b = bytes_of(SMALL_FILE_BYTES, 15);
  return b;
}

// -- Inside the kernel: the program on the card.

// The settings screen: speed one step up when asked, "save and return".
void script_settings_saved(bool faster) {
  script_tap(BUTTON_SELECT);
  if (faster) script_tap(BUTTON_RIGHT);
  settings_down_to(SAVE_AND_RETURN);
  script_tap(settings.button_validate);
}

// Lays out the card and makes it stay there, then runs the operation: marks
// "start" in the log before its confirming press and "done" once the
// program has reported it done (its dialog closed and the folder listed
// again).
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
    choose_second();
    if (op == replace) choose_second();
  } else if (op == rename_entry || op == new_folder) {
    open_entry("b");
    choose_tool(op == rename_entry ? TOOL_RENAME : TOOL_NEW_FOLDER);
    if (op == rename_entry) cursor_to("r");
    script_tap(BUTTON_B);
    type_text(op == rename_entry ? "renamed" : "new");
    choose_second();
  } else if (op == delete_file) {
    open_entry("b");
    choose_tool(TOOL_DELETE);
    cursor_to("d");
    script_tap(BUTTON_B);
    choose_second();
  } else {
    script_settings_saved(true);
  }
  // Whatever the card, what was laid out is on it before the operation.
  kernel_card_log_mark("start", true);
  run_frames(1);
  kernel_card_log_mark("done");
  EXPECT_EQ(script_pending(), 0);
}

// -- On the host: what each state left.

// What a state of the card left, and what broke there.
struct Verdict {
  std::string left = "NOT JUDGED";
  bool cross_linked = false; // the move's moment of two entries on the same clusters
  std::vector<std::string> faults;
  // fsck.vfat mended the state and mtools read it back, and what was read
  // was judged: only such a verdict counts as a state judged.
  bool judged = false;
  size_t upto = 0; // the state judged: upto and left_out of its CardState
  long left_out = -1;
  std::string report; // fsck.vfat's
};

bool is_partial(const std::string& name) { return name.find("vorpex-partial-") != std::string::npos; }

// How a file read back compares with the bytes it may hold.
std::string state_of(const std::string& path, const std::string& old_b, const std::string& new_b) {
  if (!exists(path)) return "absent";
  const std::string got = read_file(path);
  if (!new_b.empty() && got == new_b) return "new";
  if (!old_b.empty() && got == old_b) return "old";
  if (got.empty()) return "EMPTY";
  const std::string& whole = new_b.empty() ? old_b : new_b;
  if (whole.compare(0, got.size(), got) == 0) return "PREFIX " + std::to_string(got.size()) + " B";
  return "OTHER BYTES " + std::to_string(got.size()) + " B";
}

std::string settings_raised(const std::string& old_ini) {
  std::string n = old_ini;
  const size_t at = n.find("speed: 100\n");
  if (at != std::string::npos) n.replace(at, 11, "speed: 101\n");
  return n;
}

// Checks what must hold on the card read back in root (ending in "/"): the
// program's folder, with the browser's card/ in it. done: the program had
// reported the operation done.
void judge(Operation op, const std::string& root, const std::string& old_ini, bool done, Verdict* verdict) {
  const std::string got = root + "card/";
  Verdict& v = *verdict;
  std::vector<std::string>& f = v.faults;
  std::string& left = v.left;
  left.clear();
  auto expect = [&](bool holds, const std::string& fault) {
    if (!holds) f.push_back(fault);
  };
  // Every file the operation does not change, whole.
  expect(read_file(got + "a/big") == (op == copy_new || op == replace ? source_bytes() : old_bytes()),
         "a/big (the source) not intact");
  if (op != move) expect(read_file(got + "a/m") == moved_bytes(), "a/m not intact");
  if (op != rename_entry) expect(read_file(got + "b/r") == renamed_bytes(), "b/r not intact");
  if (op != delete_file) expect(read_file(got + "b/d") == deleted_bytes(), "b/d not intact");
  const std::string ini = read_file(root + "vorpex.ini");
  if (op != settings_save) expect(ini == old_ini, "vorpex.ini changed");

  // Nothing else but visibly named partial files and fsck's own.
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
    const std::string at_from = state_of(got + from, bytes, ""), at_to = state_of(got + to, bytes, "");
    const bool whole_from = at_from == "old", whole_to = at_to == "old";
    const bool there_from = at_from != "absent", there_to = at_to != "absent";
    left = there_from && there_to ? "under both names"
           : there_to             ? "new name"
           : there_from           ? "old name"
                                  : "UNDER NO NAME";
    // Both folders' entries on the same clusters: fsck.vfat keeps one whole
    // and cuts the other short.
    v.cross_linked = op == move && there_from && there_to && (whole_from != whole_to);
    if (v.cross_linked) left = "cross-linked: " + from + " " + at_from + ", " + to + " " + at_to;
    expect(v.cross_linked || there_from != there_to, "the entry " + left);
    if (!v.cross_linked) {
      if (there_from) expect(whole_from, from + " " + at_from);
      if (there_to) expect(whole_to, to + " " + at_to);
    }
    if (done) expect(whole_to && !there_from, "reported done, yet " + left);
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
  if (done) left += " (after done)";
}

// A state of the card: the log's writes from the first up to (not
// including) upto, but for the one left_out (-1: none).
struct CardState {
  size_t upto;
  long left_out;
  bool done; // every write logged before the "done" mark is in it
};

// A write of the file system's, not the spare sectors a mark's flush
// writes.
bool of_the_card(const WriteLog& log, size_t i, size_t card_bytes) {
  const LoggedWrite& w = log.entries[i];
  return writes_bytes(w) && w.sector * log.sector_size < card_bytes - KERNEL_CARD_SPARE_BYTES;
}

// The states of a card's log from the "start" mark to the "end" mark: after
// each write, in the log's order; on a card with a write cache also each
// write of a flush epoch (the writes between two flushes) left out, with
// every write of that epoch before and after it on the card.
std::vector<CardState> states_of(const WriteLog& log, size_t start, size_t done, size_t end, size_t card_bytes,
                                 bool write_cache) {
  std::vector<CardState> states;
  states.push_back({start, -1, start > done});
  for (size_t i = start; i < end; i++)
    // The moment the program has reported the operation done is a state
    // of its own, whether a write follows or not.
    if (of_the_card(log, i, card_bytes) || i == done) states.push_back({i + 1, -1, i + 1 > done});
  if (!write_cache) return states;
  for (size_t first = start; first < end;) {
    size_t last = first;
    std::vector<size_t> writes;
    for (; last < end && !(log.entries[last].flags & (LOGGED_FLUSH | LOGGED_FUA)); last++)
      if (of_the_card(log, last, card_bytes)) writes.push_back(last);
    // A FUA write is an epoch's last and is on the card when it completes.
    if (last < end && of_the_card(log, last, card_bytes)) writes.push_back(last);
    // One write alone left out is the state before it, already judged.
    if (writes.size() > 1)
      for (size_t w : writes) states.push_back({std::min(last + 1, end), static_cast<long>(w), w > done});
    first = last + 1;
  }
  return states;
}

// The card of a state built by itself, to check the states the judges
// build each on the one before: it shares nothing with them but
// apply_logged_write. From the card at the start mark as the check of the
// rig replayed it (base), it puts back the bytes its last state changed,
// then replays every write of the log from the start up to the state's.
struct ReplayedCard {
  const std::string* base; // the card after the log's first base_upto entries
  size_t base_upto;
  std::string image;
  std::vector<std::pair<size_t, size_t>> changed; // (first byte, bytes) written since base
};

// Empty (no card) for a state that ends or leaves out a write before base.
const std::string& replayed_card(ReplayedCard* r, const WriteLog& log, size_t upto, long left_out) {
  const std::string& base = *r->base;
  if (r->image.size() != base.size()) {
    r->image = base;
  } else {
    for (const auto& c : r->changed) memcpy(&r->image[c.first], base.data() + c.first, c.second);
  }
  r->changed.clear();
  if (upto < r->base_upto || (left_out >= 0 && static_cast<size_t>(left_out) < r->base_upto)) {
    r->image.clear();
    return r->image;
  }
  for (size_t i = r->base_upto; i < upto && i < log.entries.size(); i++) {
    if (static_cast<long>(i) == left_out) continue;
    const LoggedWrite& w = log.entries[i];
    apply_logged_write(log, w, &r->image);
    const uint64_t at = w.sector * log.sector_size, bytes = w.sectors * log.sector_size;
    if (at < base.size())
      r->changed.push_back({static_cast<size_t>(at), static_cast<size_t>(std::min<uint64_t>(bytes, base.size() - at))});
  }
  return r->image;
}

// Puts bytes over a file of the same size, in place: the pages of the
// previous state are written over rather than let go and taken anew, which
// is most of the cost of a state. same: whether they are the bytes of
// expected, each piece compared while it is at hand to be written (one
// pass over memory rather than two).
const size_t PIECE_BYTES = 256 << 10;
bool write_over(const std::string& path, const std::string& bytes, const std::string& expected, bool* same) {
  *same = bytes.size() == expected.size();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t piece = std::min(PIECE_BYTES, bytes.size() - done);
    if (*same && memcmp(bytes.data() + done, expected.data() + done, piece) != 0) *same = false;
    const ssize_t n = pwrite(fd, bytes.data() + done, piece, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == bytes.size();
}

// Where the states are written and read back: a tmpfs of its own when the
// machine has one (every state is an image of the whole card written anew:
// on a disk, writing them back would take most of the time), else the
// test's folder.
std::string scratch_folder(const std::string& otherwise) {
  char pattern[] = "/dev/shm/vorpex-states-XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? std::string(made) + "/" : otherwise;
}

// What one kind of state left, and how many states left it.
typedef std::map<std::string, int> Tally;

struct Model {
  bool write_cache;
  const char* name;
};
const Model models[] = {{false, "no cache"}, {true, "write cache"}};

void PrintTo(const OperationCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const Card& c, std::ostream* out) { *out << c.name; }

class PowerCut : public testing::TestWithParam<std::tuple<OperationCase, Card>> {};

TEST_P(PowerCut, EveryWriteLeavesEveryFileWhole) {
  const OperationCase& c = std::get<0>(GetParam());
  const Card& fat = std::get<1>(GetParam());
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
  TempDir dir;
  std::vector<std::unique_ptr<KernelCard>> kernels;
  std::vector<std::string> before;
  for (const Model& m : models) {
    const std::string folder = dir.path + (m.write_cache ? "cached/" : "nocache/");
    make_dir(folder);
    kernels.emplace_back(new KernelCard(folder, fat.fat_bits, CARD_MEGABYTES));
    if (!kernels.back()->log_every_write(m.write_cache)) GTEST_SKIP() << kernels.back()->skip_reason;
    before.push_back(read_file(kernels.back()->image));
  }
  // Both kernels at once; the file's size goes inside with the command.
  const std::string command =
      "VORPEX_POWER_CUT_MIB=" + std::to_string(source_size() >> 20) + " " + this_test_inside_the_kernel();
  for (auto& k : kernels) k->start(command);
  std::vector<KernelRun> runs;
  for (auto& k : kernels) runs.push_back(k->wait(200000));
  for (size_t m = 0; m < kernels.size(); m++) {
    if (kernels[m]->never_started()) GTEST_SKIP() << kernels[m]->skip_reason;
    ASSERT_TRUE(runs[m].finished) << models[m].name << ": the kernel did not finish:\n"
                                  << runs[m].output << "\n"
                                  << runs[m].console;
    ASSERT_EQ(runs[m].status, 0) << models[m].name << ": the operation failed inside the kernel:\n" << runs[m].output;
  }

  for (size_t m = 0; m < kernels.size(); m++) {
    SCOPED_TRACE(models[m].name);
    KernelCard& card = *kernels[m];
    WriteLog log;
    std::string why;
    ASSERT_TRUE(read_write_log(card.write_log, &log, &why)) << why;
    const long start = logged_mark(log, "start"), done = logged_mark(log, "done"), end = logged_mark(log, "end");
    ASSERT_TRUE(start >= 0 && done > start && end > done) << "the log lacks its marks";
    // The rig itself: every write replayed gives the card the kernel left.
    // The card it went through at the start mark is the base of the check
    // of each state the judges build.
    std::string replayed = before[m], replayed_at_start;
    for (size_t i = 0; i < log.entries.size(); i++) {
      if (i == static_cast<size_t>(start)) replayed_at_start = replayed;
      apply_logged_write(log, log.entries[i], &replayed);
    }
    ASSERT_TRUE(replayed == read_file(card.image)) << "the log replayed is not the card the kernel left";
    std::string().swap(replayed);
    unlink(card.image.c_str());

    // The rig's marks: each comes right after a flush on the card without a
    // cache (every write completed before it is logged before it), and so
    // does the start on both.
    for (long mark : {start, done}) {
      if (mark == done && card.write_cache) continue;
      EXPECT_TRUE(mark > 0 && (log.entries[static_cast<size_t>(mark) - 1].flags & LOGGED_FLUSH))
          << "no flush before the mark " << log.entries[static_cast<size_t>(mark)].mark;
    }
    const std::vector<CardState> states = states_of(log, static_cast<size_t>(start), static_cast<size_t>(done),
                                                    static_cast<size_t>(end), before[m].size(), card.write_cache);
    const std::string old_ini = read_file(card.folder + "ini.old");
    std::vector<Verdict> verdicts(states.size());
    // What the judges judged differs from the log replayed by itself.
    std::atomic<int> built_wrong(0);
    // The card at the start, then each state built from it.
    std::string at_start = before[m];
    for (long i = 0; i < start; i++) apply_logged_write(log, log.entries[i], &at_start);
    std::atomic<size_t> next(0);
    const std::string scratch = scratch_folder(card.folder);
    auto judge_states = [&](int worker) {
      const std::string image = scratch + "state" + std::to_string(worker) + ".img";
      const std::string got = scratch + "got" + std::to_string(worker) + "/";
      // The card this judge built last: its states come in the log's
      // order, each built on the one before but where a write is left out.
      std::string card_then;
      size_t built = 0;
      bool whole = false;
      ReplayedCard replayed_state = {&replayed_at_start, static_cast<size_t>(start), "", {}};
      for (size_t k; (k = next++) < states.size();) {
        const CardState& s = states[k];
        Verdict& v = verdicts[k];
        v.upto = s.upto;
        v.left_out = s.left_out;
        if (!whole || s.left_out >= 0 || s.upto < built) {
          card_then.assign(at_start);
          built = static_cast<size_t>(start);
        }
        for (size_t i = built; i < s.upto; i++)
          if (static_cast<long>(i) != s.left_out) apply_logged_write(log, log.entries[i], &card_then);
        built = s.upto;
        whole = s.left_out < 0;
        bool as_replayed = false;
        if (!write_over(image, card_then, replayed_card(&replayed_state, log, s.upto, s.left_out), &as_replayed)) {
          v.faults.push_back("the state could not be written to " + image);
          continue;
        }
        if (!as_replayed) {
          built_wrong++;
          v.left = "BUILT WRONG";
          v.faults.push_back("the card built for this state is not the log replayed up to it");
          continue;
        }
        // Each says why until the call that it names has answered.
        std::string failed = "fsck.vfat -a was not run", unread = "mcopy was not run";
        v.report = repair_image(image, image + ".fsck", nullptr, &failed);
        if (!failed.empty()) {
          v.left = "NOT MENDED";
          v.faults.push_back(failed);
          continue;
        }
        if (!read_back_image(image, got, &unread)) {
          v.left = "UNREADABLE";
          v.faults.push_back("mtools could not read the card back: " + unread);
          continue;
        }
        judge(c.op, got, old_ini, s.done, &v);
        v.judged = true;
      }
      remove_tree(got);
      unlink(image.c_str());
    };
    std::vector<std::thread> judges;
    for (int j = 0; j < JUDGES_AT_ONCE; j++) judges.emplace_back(judge_states, j);
    for (std::thread& t : judges) t.join();
    if (scratch != card.folder) remove_tree(scratch);

    // What each kind of state left, for the log's order and for a write
    // left out.
    Tally in_order, left_out;
    int cross_linked = 0, unsafe = 0;
    // The states of the log's order the judges judged, each once.
    std::set<size_t> judged_in_order;
    size_t judged_left_out = 0;
    for (size_t k = 0; k < verdicts.size(); k++) {
      const Verdict& v = verdicts[k];
      const CardState& state = states[k];
      (state.left_out < 0 ? in_order : left_out)[v.left]++;
      cross_linked += v.cross_linked;
      if (v.judged && v.left_out < 0) judged_in_order.insert(v.upto);
      judged_left_out += v.judged && v.left_out >= 0;
      const std::string where = "after write " + std::to_string(state.upto) +
                                (state.left_out < 0 ? "" : " but " + std::to_string(state.left_out));
      if (v.judged && v.faults.empty()) continue;
      unsafe++;
      // A state no judge took is a fault of its own.
      if (v.faults.empty()) {
        ADD_FAILURE() << where << ": never judged";
        continue;
      }
      std::string faults;
      for (const std::string& f : v.faults) faults += f + "\n";
      ADD_FAILURE() << where << ":\n" << faults << "fsck.vfat -a:\n" << v.report;
    }
    for (int kind = 0; kind < 2; kind++) {
      const Tally& t = kind == 0 ? in_order : left_out;
      if (t.empty()) continue;
      int count = 0;
      std::string kinds;
      for (const auto& k : t) {
        count += k.second;
        kinds += (kinds.empty() ? "" : "; ") + std::to_string(k.second) + " " + k.first;
      }
      printf("%-22s %-6s %-12s %-15s %4d states: %s\n", c.name, fat.name, models[m].name,
             kind == 0 ? "log order" : "one left out", count, kinds.c_str());
    }
    int writes = 0, flushes = 0;
    // The moments of the log's order: the start mark, after each write,
    // the done mark.
    std::set<size_t> moments = {static_cast<size_t>(start), static_cast<size_t>(done) + 1};
    for (size_t i = static_cast<size_t>(start); i < static_cast<size_t>(end); i++) {
      writes += of_the_card(log, i, before[m].size());
      if (of_the_card(log, i, before[m].size())) moments.insert(i + 1);
      flushes += (log.entries[i].flags & LOGGED_FLUSH) != 0;
    }
    printf("%-22s %-6s %-12s %d writes and %d flushes from start to end, %d states not safe, %d cross-linked\n", c.name,
           fat.name, models[m].name, writes, flushes, unsafe, cross_linked);
    printf("%-22s %-6s %-12s %zu states judged in log order (%d writes + the start and the done), %zu with one left "
           "out; %d built wrong\n",
           c.name, fat.name, models[m].name, judged_in_order.size(), writes, judged_left_out, built_wrong.load());
    // Every state of the log's order from the start mark to the end mark:
    // the one at the start, the one after each write, the one at the done
    // mark.
    EXPECT_EQ(judged_in_order.size(), static_cast<size_t>(writes) + 2)
        << "states judged in the log's order, against the card's writes from start to end and the start and done "
           "marks";
    std::string unjudged;
    for (size_t at : moments)
      if (!judged_in_order.count(at)) unjudged += " " + std::to_string(at);
    EXPECT_TRUE(unjudged.empty()) << "states of the log's order not judged (by the log entries they hold):" << unjudged;
  }
}

INSTANTIATE_TEST_SUITE_P(OnTheKernelsFat, PowerCut,
                         testing::Combine(testing::ValuesIn(operations), testing::ValuesIn(cards)),
                         [](const testing::TestParamInfo<std::tuple<OperationCase, Card>>& i) {
                           return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
                         });

} // namespace
