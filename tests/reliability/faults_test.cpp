// Faults in the middle of the user's work, each driven through the real
// frame loops and followed by a look at the disk: a card that fills up
// during a copy, a recorded source or the destination folder that vanishes
// before the paste, the folder shown removed while shown, files beside the
// program that are not what they should be (configuration, skin, language),
// and a program that vanishes before it is started. Whatever happens, the
// program goes on, loses nothing the user did not confirm, and never shows
// a failure as a success.
#include "app/browser.h"
#include "app/program.h"
#include "core/browsing.h"
#include "core/settings_record.h"
#include "device/clock.h"
#include "model/entries.h"
#include "platform/desktop.h"
#include "platform/script.h"
#include "settings/associations.h"
#include "settings/language.h"
#include "settings/lines.h"
#include "skins/skin.h"
#include "support/browser_driver.h"
#include "support/dialog_driver.h"
#include "support/fat_card.h"
#include "support/fixture.h"
#include "support/kernel_card.h"
#include "support/screen_check.h"
#include "ui/draw.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/fanotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr Button A = BUTTON_A, B = BUTTON_B;

// After the confirmation: a frame for the outcome, a snapshot of it, then
// the first choice, which leaves a dialog that stayed open.
void script_outcome_then_leave() {
  script_idle(1);
  script_snapshot();
  script_tap(BUTTON_UP);
  script_tap(B);
}

bool is_fifo(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

bool is_link(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::string bytes_of(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A file of a card laid out for a case, or a folder (a path ending in "/").
struct Laid {
  Laid(const char* folder) : path(folder) {}
  Laid(const char* file, const std::string& content) : path(file), bytes(content) {}
  std::string path;
  std::string bytes;
};

// The program started in a folder of its own, its card sorted by name
// (folders first) as most faults need it, and the card laid out in the
// order given; the case lists it when it is ready.
struct SortedCard {
  explicit SortedCard(const std::vector<Laid>& layout) : card(start_in(dir, "sort: 1\n")) {
    for (const Laid& l : layout) {
      if (l.path.back() == '/') make_dir(card + l.path);
      else write_file(card + l.path, l.bytes);
    }
  }
  TempDir dir;
  std::string card;
};

// Records card/a/<name> with the tool (cut or copy), then shows card/b/.
void record_then_go_to_b(Tool tool, const std::string& name) {
  choose_tool(tool);
  open_entry("a");
  cursor_to(name);
  press(B);
  ASSERT_EQ(tool_state.clip_pending, 1);
  open_entry("..");
  open_entry("b");
}

// The paste confirmed with its second choice.
void script_paste_confirmed() {
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
}

// The keyboard dialog of the tool opened, a name typed and confirmed.
void script_name_confirmed(const std::string& name) {
  script_tap(B);
  type_text(name);
  script_tap(BUTTON_DOWN);
  script_tap(B);
}

TEST(Faults, TheCardFillsUpDuringACopy) {
  struct Case {
    size_t size;  // bytes of the file copied
    rlim_t limit; // largest file the card takes
    bool succeeds;
  } table[] = {
      {10000, 0, false},             // not even the first byte
      {3 * 4096 + 100, 4096, false}, // after the first chunk
      {20001, 20000, false},         // all but the last byte
      {20000, 20000, true},          // exactly what fits
  };
  signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes onto a card that takes " << c.limit);
    const std::string bytes = bytes_of(c.size, static_cast<unsigned>(c.size));
    const SortedCard laid({"a/", "b/", {"b/kept", "kept"}, {"a/big", bytes}});
    const std::string& card = laid.card;
    scan_directory();
    record_then_go_to_b(TOOL_COPY, "big");

    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = c.limit;
    script_paste_confirmed();
    if (!c.succeeds) script_outcome_then_leave();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    run_frames(1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

    EXPECT_EQ(read_file(card + "a/big"), bytes);
    EXPECT_EQ(read_file(card + "b/kept"), "kept");
    EXPECT_EQ(tool_state.clip_pending, 0);
    if (c.succeeds) {
      EXPECT_EQ(read_file(card + "b/big"), bytes);
      EXPECT_GE(position_of("big"), 0);
    } else {
      EXPECT_TRUE(notice_shown(0, MSG_COPY_FAILED));
      EXPECT_FALSE(exists(card + "b/big"));
      EXPECT_EQ(names_in(card + "b/"), std::set<std::string>{"kept"});
      scan_directory();
      EXPECT_LT(position_of("big"), 0);
    }
  }
}

// Reads of one file that fail after the first few, as when the card that
// holds it is pulled out during a copy: the kernel asks fanotify before each
// read, and a listener allows the first ones and refuses the rest.
struct FailingReads {
  int fan = -1;
  int stop[2] = {-1, -1};
  std::thread listener;
  FailingReads(const std::string& path, int allowed) {
    fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    if (fan < 0) return;
    if (fanotify_mark(fan, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, path.c_str()) != 0 || pipe(stop) != 0) {
      close(fan);
      fan = -1;
      return;
    }
    listener = std::thread([this, allowed] { answer(allowed); });
  }
  ~FailingReads() {
    if (fan < 0) return;
    ssize_t sent = write(stop[1], "x", 1);
    (void)sent;
    listener.join();
    close(stop[0]);
    close(stop[1]);
    close(fan);
  }
  void answer(int allowed) {
    for (;;) {
      struct pollfd wait[2] = {{fan, POLLIN, 0}, {stop[0], POLLIN, 0}};
      if (poll(wait, 2, -1) < 0 && errno != EINTR) return;
      if (wait[1].revents) return;
      if (!(wait[0].revents & POLLIN)) continue;
      alignas(fanotify_event_metadata) char buffer[4096];
      ssize_t got = read(fan, buffer, sizeof buffer);
      for (auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer); got > 0 && FAN_EVENT_OK(e, got);
           e = FAN_EVENT_NEXT(e, got)) {
        if (e->mask & FAN_ACCESS_PERM) {
          struct fanotify_response response = {e->fd, allowed > 0 ? uint32_t(FAN_ALLOW) : uint32_t(FAN_DENY)};
          if (allowed > 0) allowed--;
          ssize_t sent = write(fan, &response, sizeof response);
          (void)sent;
        }
        if (e->fd >= 0) close(e->fd);
      }
    }
  }
};

// Permission events need the right to watch the system and a kernel built
// with them.
bool reads_can_be_refused() {
  int fan = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
  if (fan < 0) return false;
  const bool marked = fanotify_mark(fan, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, "/") == 0;
  close(fan);
  return marked;
}

enum class CutOff {
  nothing,
  full_card,
  unreadable_source
};

// Copies a/big (300 000 new bytes) onto the taken name b/big, a file or a
// link to c/target holding 200 000 old bytes; the replacement is confirmed
// and the fault strikes during the copy.
void replace_with_fault(CutOff fault, bool through_link) {
  SCOPED_TRACE(testing::Message() << (through_link ? "through a link" : "a file") << ", fault " << int(fault));
  const std::string fresh = bytes_of(300000, 1), old = bytes_of(200000, 2);
  const SortedCard laid({"a/", "b/", "c/", {"a/big", fresh}, {through_link ? "c/target" : "b/big", old}});
  const std::string& card = laid.card;
  const std::string replaced = card + (through_link ? "c/target" : "b/big");
  if (through_link) {
    ASSERT_EQ(symlink("../c/target", (card + "b/big").c_str()), 0);
  }
  scan_directory();
  record_then_go_to_b(TOOL_COPY, "big");
  script_paste_confirmed();
  script_tap(BUTTON_DOWN); // the overwrite confirmation: replace
  script_tap(B);
  if (fault != CutOff::nothing) script_outcome_then_leave();

  signal(SIGXFSZ, SIG_IGN);
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit limited = before;
  if (fault == CutOff::full_card) limited.rlim_cur = 100000;
  {
    std::unique_ptr<FailingReads> reads;
    if (fault == CutOff::unreadable_source) {
      reads.reset(new FailingReads(card + "a/big", 10)); // 40 960 bytes, then the reads fail
      ASSERT_GE(reads->fan, 0);
    }
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    run_frames(1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  }

  EXPECT_EQ(script_pending(), 0);
  EXPECT_EQ(tool_state.clip_pending, 0);
  EXPECT_TRUE(read_file(card + "a/big") == fresh);
  EXPECT_TRUE(read_file(replaced) == (fault == CutOff::nothing ? fresh : old));
  if (fault != CutOff::nothing) {
    EXPECT_TRUE(notice_shown(0, MSG_COPY_FAILED));
  }
  // The link still leads to the file; nothing half written is left.
  EXPECT_EQ(is_link(card + "b/big"), through_link);
  char target[32] = {};
  if (through_link) {
    EXPECT_EQ(readlink((card + "b/big").c_str(), target, sizeof target - 1), 11);
    EXPECT_STREQ(target, "../c/target");
  }
  EXPECT_EQ(names_in(card + "b/"), std::set<std::string>{"big"});
  EXPECT_EQ(names_in(card + "c/"), through_link ? std::set<std::string>{"target"} : std::set<std::string>{});
}

TEST(Faults, AReplaceCutOffByAFullCardLeavesTheOldFile) {
  for (bool through_link : {false, true}) {
    replace_with_fault(CutOff::full_card, through_link);
    replace_with_fault(CutOff::nothing, through_link);
  }
}

TEST(Faults, AReplaceCutOffByASourceThatCannotBeReadLeavesTheOldFile) {
  if (!reads_can_be_refused()) GTEST_SKIP() << "fanotify permission events are not available here";
  for (bool through_link : {false, true}) replace_with_fault(CutOff::unreadable_source, through_link);
}

TEST(Faults, TheRecordedSourceChangesBeforeThePaste) {
  using Path = const std::string&;
  auto removed = [](Path f) { unlink(f.c_str()); };
  auto folder = [](Path f) {
    unlink(f.c_str());
    make_dir(f);
    write_file(f + "/inner", "i");
  };
  auto pipe = [](Path f) {
    unlink(f.c_str());
    mkfifo(f.c_str(), 0644);
  };
  auto self_link = [](Path f) {
    unlink(f.c_str());
    symlink("f", f.c_str());
  };
  auto gone = [](Path f) { EXPECT_FALSE(exists(f)); };
  struct Case {
    const char* what;
    Tool tool;                        // TOOL_CUT or TOOL_COPY
    std::function<void(Path)> change; // given card/a/f
    int notice;                       // 0: the paste succeeds
    std::function<void(Path)> left;   // what is at card/a/f afterwards
  } table[] = {
      {"copy, removed", TOOL_COPY, removed, MSG_COPY_FAILED, gone},
      {"copy, replaced by a folder", TOOL_COPY, folder, MSG_COPY_FAILED,
       [](Path f) { EXPECT_EQ(read_file(f + "/inner"), "i"); }},
      {"copy, replaced by a named pipe", TOOL_COPY, pipe, MSG_COPY_FAILED, [](Path f) { EXPECT_TRUE(is_fifo(f)); }},
      {"copy, replaced by a link to itself", TOOL_COPY, self_link, MSG_COPY_FAILED,
       [](Path f) { EXPECT_TRUE(is_link(f)); }},
      {"cut, removed", TOOL_CUT, removed, MSG_MOVE_FAILED, gone},
      // A move takes whatever has the recorded name, as a whole.
      {"cut, replaced by a folder", TOOL_CUT, folder, 0, gone},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const SortedCard laid({"a/", "b/", {"a/f", "recorded"}, {"a/other", "other"}});
    const std::string& card = laid.card;
    scan_directory();
    record_then_go_to_b(c.tool, "f");
    c.change(card + "a/f");
    script_paste_confirmed();
    if (c.notice) script_outcome_then_leave();
    run_frames(1);
    EXPECT_EQ(script_pending(), 0);
    EXPECT_EQ(tool_state.clip_pending, 0);
    EXPECT_EQ(read_file(card + "a/other"), "other");
    c.left(card + "a/f");
    if (c.notice) {
      EXPECT_TRUE(notice_shown(0, c.notice));
      EXPECT_TRUE(names_in(card + "b/").empty());
    } else {
      EXPECT_EQ(read_file(card + "b/f/inner"), "i");
    }
  }
}

TEST(Faults, TheDestinationFolderVanishesBeforeThePaste) {
  struct Case {
    const char* what;
    Tool tool;
    bool replaced_by_file; // else removed
    int notice;
  } table[] = {
      {"copy, removed", TOOL_COPY, false, MSG_COPY_FAILED},
      {"copy, replaced by a file", TOOL_COPY, true, MSG_COPY_FAILED},
      {"cut, removed", TOOL_CUT, false, MSG_MOVE_FAILED},
      {"cut, replaced by a file", TOOL_CUT, true, MSG_MOVE_FAILED},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const SortedCard laid({"a/", "b/", {"a/f", "recorded"}});
    const std::string& card = laid.card;
    scan_directory();
    record_then_go_to_b(c.tool, "f");
    ASSERT_EQ(current_path, card + "b/");
    rmdir((card + "b").c_str());
    if (c.replaced_by_file) write_file(card + "b", "a file now");
    script_paste_confirmed();
    script_outcome_then_leave();
    run_frames(1);
    EXPECT_TRUE(notice_shown(0, c.notice));
    EXPECT_EQ(read_file(card + "a/f"), "recorded");
    EXPECT_EQ(names_in(card + "a/"), std::set<std::string>{"f"});
    if (c.replaced_by_file) {
      EXPECT_EQ(read_file(card + "b"), "a file now");
    } else {
      EXPECT_FALSE(exists(card + "b"));
    }
    EXPECT_EQ(names_in(card), (std::set<std::string>{"a", c.replaced_by_file ? "b" : "a"}));
    // The listing shown is the one from before; going up lists the card.
    open_entry("..");
    EXPECT_EQ(current_path, card);
    EXPECT_GE(position_of("a"), 0);
    EXPECT_EQ(position_of("b") >= 0, c.replaced_by_file);
  }
}

TEST(Faults, TheFolderShownIsRemovedWhileShown) {
  struct Case {
    const char* what;
    std::function<void()> act;
    int notice;        // shown by a dialog that stays; 0: none
    int32_t listed;    // entries listed afterwards; 0: not looked at
    const char* shown; // the folder shown afterwards, below the card
  } table[] = {
      // Read again: only its "." and ".." are left, to read it again or go up.
      {"rescan", [] { scan_directory(); }, 0, 2, "x/"},
      {"\".\"", [] { open_entry("."); }, 0, 2, "x/"},
      // Not entered: the listing stays as it was.
      {"into a subfolder listed before", [] { open_entry("sub"); }, 0, 4, "x/"},
      {"up", [] { open_entry(".."); }, 0, 0, ""},
      {"new folder",
       [] {
         choose_tool(TOOL_NEW_FOLDER);
         script_name_confirmed("n");
         script_outcome_then_leave();
         run_frames(1);
       },
       MSG_NEW_FOLDER_FAILED, 0, "x/"},
      {"rename",
       [] {
         choose_tool(TOOL_RENAME);
         cursor_to("file");
         script_name_confirmed("r");
         script_outcome_then_leave();
         run_frames(1);
       },
       MSG_RENAME_FAILED, 0, "x/"},
      {"delete",
       [] {
         choose_tool(TOOL_DELETE);
         cursor_to("file");
         script_tap(B);
         script_tap(BUTTON_DOWN);
         script_tap(B);
         script_outcome_then_leave();
         run_frames(1);
       },
       MSG_DELETE_FILE_FAILED, 0, "x/"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const SortedCard laid({"x/", "x/sub/", {"x/file", "f"}, {"beside", "b"}});
    const std::string& card = laid.card;
    scan_directory();
    open_entry("x");
    ASSERT_EQ(entries.count, 4);
    remove_tree(card + "x");
    testing::internal::CaptureStdout();
    c.act();
    testing::internal::GetCapturedStdout();
    if (c.notice) {
      EXPECT_TRUE(notice_shown(0, c.notice));
    }
    if (c.listed) {
      EXPECT_EQ(entries.count, c.listed);
    }
    EXPECT_EQ(current_path, card + c.shown);
    testing::internal::CaptureStdout();
    // Every button on what is listed now: nothing breaks.
    for (int tool = TOOL_EXPLORE; tool < TOOL_COUNT; tool++) {
      choose_tool(static_cast<Tool>(tool));
      for (Button button : {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT, BUTTON_A, BUTTON_CLICK, BUTTON_Y})
        press(button);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(exists(card + "x"));
    EXPECT_EQ(names_in(card), std::set<std::string>{"beside"});
    EXPECT_EQ(read_file(card + "beside"), "b");
  }
}

// The files beside the program, each of the wrong kind or unreadable: the
// program starts with what it has, draws every screen, and leaves the
// user's files as they were.
struct BesideTheProgram {
  const char* what;
  std::function<void(const std::string&)> lay_out; // given the start folder
  std::function<void(const std::string&)> check;   // the same folder, afterwards
};

// Draws the browser, the quit confirmation, a dialog and the settings
// screen, leaving each, and saves the settings ("save and return").
void every_screen_then_save(const std::string& card) {
  write_file(card + "file", "f");
  scan_directory();
  script_tap(BUTTON_START);
  script_tap(BUTTON_DOWN);
  script_tap(BUTTON_START);
  run_frames(1);
  choose_tool(TOOL_DELETE);
  cursor_to("file");
  script_tap(B);
  script_tap(B);
  run_frames(1);
  script_tap(BUTTON_SELECT);
  settings_down_to(SAVE_AND_RETURN);
  script_tap(B);
  run_frames(1);
  EXPECT_EQ(script_pending(), 0);
  EXPECT_FALSE(browser_loop.quit);
  EXPECT_EQ(read_file(card + "file"), "f");
}

TEST(Faults, AConfigurationFileThatIsNoFileLeavesTheDefaultsAndStaysAsItIs) {
  const BesideTheProgram table[] = {
      {"a folder",
       [](const std::string& d) {
         make_dir(d + "vorpex.ini");
         write_file(d + "vorpex.ini/inside", "i");
       },
       [](const std::string& d) { EXPECT_EQ(read_file(d + "vorpex.ini/inside"), "i"); }},
      {"a named pipe", [](const std::string& d) { mkfifo((d + "vorpex.ini").c_str(), 0644); },
       [](const std::string& d) { EXPECT_TRUE(is_fifo(d + "vorpex.ini")); }},
      {"a link to itself", [](const std::string& d) { symlink("vorpex.ini", (d + "vorpex.ini").c_str()); },
       [](const std::string& d) { EXPECT_TRUE(is_link(d + "vorpex.ini")); }},
      // Settings written into a device would be lost: that is no save.
      {"a link to a device", [](const std::string& d) { symlink("/dev/null", (d + "vorpex.ini").c_str()); },
       [](const std::string& d) { EXPECT_TRUE(is_link(d + "vorpex.ini")); }},
  };
  for (const BesideTheProgram& c : table) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.lay_out(dir.path);
    testing::internal::CaptureStdout();
    const std::string card = start_in(dir);
    EXPECT_EQ(settings.speed, 66);
    EXPECT_EQ(settings.sort, 1);
    EXPECT_EQ(current_path, card);
    every_screen_then_save(card);
    const std::string said = testing::internal::GetCapturedStdout();
    // Both saves, at the first start and from the settings screen, said
    // that they failed.
    size_t failures = 0;
    for (size_t at = said.find("impossible d'enregistrer vorpex.ini"); at != std::string::npos;
         at = said.find("impossible d'enregistrer vorpex.ini", at + 1))
      failures++;
    EXPECT_EQ(failures, 2u) << said;
    c.check(dir.path);
  }
}

TEST(Faults, ASaveCutOffLeavesTheOldSettingsFile) {
  struct Case {
    rlim_t limit;      // largest file the card takes; RLIM_INFINITY: the save succeeds
    bool through_link; // vorpex.ini is a link to conf/vorpex.ini
  } table[] = {
      {0, false},
      {100, false},
      {100, true},
      {RLIM_INFINITY, true},
  };
  signal(SIGXFSZ, SIG_IGN);
  for (const Case& c : table) {
    SCOPED_TRACE(testing::Message() << "limit " << c.limit << (c.through_link ? ", through a link" : ""));
    TempDir dir;
    const std::string card = start_in(dir, "sort: 2\n# kept by hand: the settings of the whole family\n");
    std::string file = dir.path + "vorpex.ini";
    if (c.through_link) {
      make_dir(dir.path + "conf");
      ASSERT_EQ(rename(file.c_str(), (dir.path + "conf/vorpex.ini").c_str()), 0);
      ASSERT_EQ(symlink("conf/vorpex.ini", file.c_str()), 0);
      file = dir.path + "conf/vorpex.ini";
    }
    const std::string old = read_file(file);
    const std::set<std::string> names = names_in(dir.path);
    script_tap(BUTTON_SELECT);
    settings_down_to(SAVE_AND_RETURN);
    script_tap(B); // save and return

    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit limited = before;
    limited.rlim_cur = c.limit;
    testing::internal::CaptureStdout();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    run_frames(1);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_EQ(script_pending(), 0);
    EXPECT_EQ(names_in(dir.path), names);
    EXPECT_EQ(is_link(dir.path + "vorpex.ini"), c.through_link);
    if (c.through_link) {
      EXPECT_EQ(names_in(dir.path + "conf/"), std::set<std::string>{"vorpex.ini"});
    }
    if (c.limit == RLIM_INFINITY) {
      EXPECT_EQ(said.find("impossible d'enregistrer vorpex.ini"), std::string::npos) << said;
      const std::string start = "# Vorpex setting\n\nspeed: 66\nrepetition_delay: 10\n";
      EXPECT_EQ(read_file(file).substr(0, start.size()), start);
      EXPECT_NE(read_file(file).find("\nsort: 2\n"), std::string::npos);
    } else {
      EXPECT_NE(said.find("impossible d'enregistrer vorpex.ini\n"), std::string::npos) << said;
      EXPECT_EQ(read_file(file), old);
    }
  }
}

// Records card/a/f with the tool (cut or copy), removes it in card/b/ and
// confirms the paste there.
void paste_of_a_vanished_source(Tool tool, const std::string& card) {
  record_then_go_to_b(tool, "f");
  unlink((card + "a/f").c_str());
  script_paste_confirmed();
}

// A failure inside a dialog, then the dialog left by the choice that leaves
// it: the browser's first frame after it shows no notice, neither the
// dialog's nor one the browser would read into the dialog's code, nor on
// the frame after.
TEST(Faults, NoDialogLeavesItsNoticeToTheBrowser) {
  using Path = const std::string&;
  struct Case {
    const char* what;
    std::function<void(Path)> fail; // from the card's listing, up to the failing confirmation
    int notice;                     // the dialog's notice for the failure
    std::vector<int> leave;         // then these buttons leave; the last one is still down on the frame checked
  } table[] = {
      {"copy", [](Path card) { paste_of_a_vanished_source(TOOL_COPY, card); }, MSG_COPY_FAILED, {BUTTON_UP, B}},
      {"move", [](Path card) { paste_of_a_vanished_source(TOOL_CUT, card); }, MSG_MOVE_FAILED, {BUTTON_UP, B}},
      {"overwrite confirmation",
       [](Path card) {
         mkfifo((card + "b/f").c_str(), 0644);
         record_then_go_to_b(TOOL_COPY, "f");
         script_paste_confirmed();
         script_tap(BUTTON_DOWN); // replace the pipe: the copy fails
         script_tap(B);
       },
       MSG_COPY_FAILED,
       {B, B}}, // confirming again asks again; keep
      {"delete",
       [](Path) {
         choose_tool(TOOL_DELETE);
         cursor_to("full");
         script_tap(B);
         script_tap(BUTTON_DOWN);
         script_tap(B);
       },
       MSG_DELETE_FOLDER_FAILED,
       {BUTTON_UP, B}},
      {"rename",
       [](Path card) {
         choose_tool(TOOL_RENAME);
         cursor_to("f");
         unlink((card + "f").c_str());
         script_name_confirmed("r");
       },
       MSG_RENAME_FAILED,
       {BUTTON_UP, B}},
      {"new folder",
       [](Path) {
         choose_tool(TOOL_NEW_FOLDER);
         script_name_confirmed("f");
       },
       MSG_NEW_FOLDER_FAILED,
       {BUTTON_UP, B}},
      {"launcher",
       [](Path) {
         cursor_to("run.gpe");
         script_tap(A);
         script_tap(B);
       },
       MSG_START_FAILED,
       {BUTTON_DOWN, B}},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    // run.gpe is not executable: it cannot start.
    const SortedCard laid(
        {"a/", "b/", "full/", {"full/inner", "i"}, {"a/f", "recorded"}, {"f", "file"}, {"run.gpe", "not a program"}});
    const std::string& card = laid.card;
    scan_directory();
    // A clock past the first seconds, as on a console that has run a while:
    // a notice or prompt whose time a dialog ended is then over at once.
    script_advance_ms(NOTICE_MS + 1);
    c.fail(card);
    script_idle(1);
    script_snapshot();
    for (size_t k = 0; k + 1 < c.leave.size(); k++) script_tap(c.leave[k]);
    script_press(c.leave.back());
    script_snapshot(); // the browser's first frame
    script_release(c.leave.back());
    script_snapshot(); // its second
    run_frames(1);
    EXPECT_EQ(script_pending(), 0);
    EXPECT_TRUE(notice_shown(0, c.notice));
    EXPECT_TRUE(no_notice_box(1));
    EXPECT_TRUE(no_notice_box(2));
    EXPECT_EQ(read_file(card + "full/inner"), "i");
  }
}

TEST(Faults, AnOlderLanguageFileStillTellsAFailedCopyAndFolder) {
  TempDir dir;
  make_dir(dir.path + "lng");
  // The shipped English file without the lines of messages 41 and 42.
  std::istringstream english(read_file(VORPEX_SOURCE_DIR "/assets/lng/english.lng"));
  std::string older, line;
  while (std::getline(english, line))
    if (line.compare(0, 3, "41:") != 0 && line.compare(0, 3, "42:") != 0) older += line + "\n";
  write_file(dir.path + "lng/older.lng", older);
  const std::string card = start_in(dir, "language: older\nsort: 1\n");
  ASSERT_EQ(language_list[settings.language], "older");
  EXPECT_FALSE(message_is_set(MSG_COPY_FAILED));
  EXPECT_FALSE(message_is_set(MSG_NEW_FOLDER_FAILED));
  EXPECT_FALSE(message_is_set(MSG_UNUSED_18)); // never written: stays empty
  EXPECT_STREQ(message(MSG_UNUSED_18), "");
  make_dir(card + "a");
  make_dir(card + "b");
  write_file(card + "a/f", "recorded");
  write_file(card + "b/taken", "file");
  scan_directory();
  paste_of_a_vanished_source(TOOL_COPY, card);
  script_outcome_then_leave();
  run_frames(1);
  choose_tool(TOOL_NEW_FOLDER);
  script_name_confirmed("taken");
  script_outcome_then_leave();
  run_frames(1);
  EXPECT_EQ(script_pending(), 0);
  EXPECT_STREQ(message(MSG_COPY_FAILED), "The copy failed.");
  EXPECT_STREQ(message(MSG_NEW_FOLDER_FAILED), "The folder could not be created.");
  EXPECT_TRUE(notice_shown(0, MSG_COPY_FAILED));
  EXPECT_TRUE(notice_shown(1, MSG_NEW_FOLDER_FAILED));
}

const char no_palette_bmp[] =
    "\x42\x4d\x5a\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x03\x00\x00\x00\x03"
    "\x00\x00\x00\x01\x00\x01\x18\x00\x00\x00\x00\x00\x24\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00"
    "\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\xff"
    "\x00\x00\x00\x00\x00\xff\x00\x00\xff\x00\x00\xff\x00\x00\x00";

TEST(Faults, ASkinThatCannotBeUsedFallsBackToTheBuiltInPictures) {
  const std::string short_png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
      "\x02\x10\x06\x00\x00\x00\x22\x26\xd1\x67\x00\x00\x00\x14\x74\x52\x4e\x53\x49\x44\x41\x54\x78"
      "\x9c\x63\xf8\xff\x9f\x81\x00\xfe\xfe\xfe\xfe\xfe\xfe\xfe\xfe\xfe\xfe\x82",
      64);
  const std::string bad_xpm = "/* XPM */\nstatic char *p[] = {\n\"2 2 2 1\",\n\"a c #FF00FF\",\n\"b c #00F\xba"
                              "00\",\n\"PLTE\x0b\"ba\"};\n";
  const BesideTheProgram table[] = {
      {"skin/ is a file", [](const std::string& d) { write_file(d + "skin", "not a folder"); },
       [](const std::string& d) { EXPECT_EQ(read_file(d + "skin"), "not a folder"); }},
      {"the chosen skin is a file",
       [](const std::string& d) {
         make_dir(d + "skin");
         write_file(d + "skin/fz", "x");
       },
       [](const std::string& d) { EXPECT_EQ(read_file(d + "skin/fz"), "x"); }},
      {"its pictures are folders",
       [](const std::string& d) {
         make_dir(d + "skin");
         make_dir(d + "skin/fz");
         for (const char* p : {"bg.png", "fonte.png", "icones.png", "outils.png"}) make_dir(d + "skin/fz/" + p);
       },
       [](const std::string& d) { EXPECT_TRUE(is_folder(d + "skin/fz/fonte.png")); }},
      {"its pictures are named pipes",
       [](const std::string& d) {
         make_dir(d + "skin");
         make_dir(d + "skin/fz");
         for (const char* p : {"bg.png", "fonte.png", "icones.png", "outils.png"})
           mkfifo((d + "skin/fz/" + p).c_str(), 0644);
       },
       [](const std::string& d) { EXPECT_TRUE(is_fifo(d + "skin/fz/bg.png")); }},
      // A BMP file whose bit count (0x1801) does not fit a byte decodes to a
      // picture of 1 bit a pixel without a palette.
      {"its background decodes without a palette",
       [](const std::string& d) {
         make_dir(d + "skin");
         make_dir(d + "skin/fz");
         write_file(d + "skin/fz/bg.png", std::string(no_palette_bmp, sizeof no_palette_bmp - 1));
       },
       [](const std::string& d) { EXPECT_EQ(read_file(d + "skin/fz/bg.png").size(), sizeof no_palette_bmp - 1); }},
      // A PNG file cut short in a tRNS chunk: read on past its end, libpng
      // would go through the same stale bytes for ever.
      {"its background is a PNG file cut short",
       [&](const std::string& d) {
         make_dir(d + "skin");
         make_dir(d + "skin/fz");
         write_file(d + "skin/fz/bg.png", short_png);
       },
       [&](const std::string& d) { EXPECT_EQ(read_file(d + "skin/fz/bg.png"), short_png); }},
      // An XPM picture whose rows use a colour it does not define makes
      // SDL_image's reader follow a null pointer: only PNG, BMP and JPEG
      // files are read.
      {"its font is an XPM picture",
       [&](const std::string& d) {
         make_dir(d + "skin");
         make_dir(d + "skin/fz");
         write_file(d + "skin/fz/fonte.png", bad_xpm);
       },
       [&](const std::string& d) { EXPECT_EQ(read_file(d + "skin/fz/fonte.png"), bad_xpm); }},
  };
  for (const BesideTheProgram& c : table) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.lay_out(dir.path);
    testing::internal::CaptureStdout();
    const std::string card = start_in(dir, "skin: fz\n");
    testing::internal::GetCapturedStdout();
    // The built-in pictures, as the default skin has them.
    ASSERT_NE(skin.font, nullptr);
    EXPECT_EQ(skin.font->w, 570);
    EXPECT_EQ(skin.icons->h, 320);
    std::vector<uint16_t> chosen, builtin;
    for (SDL_Surface* s : {skin.backdrop, skin.font})
      for (int k = 0; k < 200; k++)
        chosen.push_back(reinterpret_cast<const uint16_t*>(s->pixels)[(k * 7919) % (s->pitch / 2 * s->h)]);
    settings.skin = 0;
    load_skin();
    for (SDL_Surface* s : {skin.backdrop, skin.font})
      for (int k = 0; k < 200; k++)
        builtin.push_back(reinterpret_cast<const uint16_t*>(s->pixels)[(k * 7919) % (s->pitch / 2 * s->h)]);
    EXPECT_EQ(chosen, builtin);
    testing::internal::CaptureStdout();
    every_screen_then_save(card);
    testing::internal::GetCapturedStdout();
    c.check(dir.path);
  }
}

TEST(Faults, ALanguageThatCannotBeReadLeavesTheMessagesEmpty) {
  const std::string garbage = [] {
    std::string g = bytes_of(3000, 7);
    g += "\n5: ok\n12: " + std::string(400, 'w') + "\n0:\t\t" + std::string(300, '_') + "\n";
    return g;
  }();
  // Each is the language chosen: english when no configuration names one.
  const BesideTheProgram table[] = {
      {"english",
       [](const std::string& d) {
         make_dir(d + "lng");
         make_dir(d + "lng/english.lng");
       },
       [](const std::string& d) { EXPECT_TRUE(is_folder(d + "lng/english.lng")); }},
      {"pipe",
       [](const std::string& d) {
         make_dir(d + "lng");
         mkfifo((d + "lng/pipe.lng").c_str(), 0644);
       },
       [](const std::string& d) { EXPECT_TRUE(is_fifo(d + "lng/pipe.lng")); }},
      {"garbage",
       [&](const std::string& d) {
         make_dir(d + "lng");
         write_file(d + "lng/garbage.lng", garbage);
       },
       [&](const std::string& d) { EXPECT_EQ(read_file(d + "lng/garbage.lng"), garbage); }},
  };
  for (const BesideTheProgram& c : table) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.lay_out(dir.path);
    testing::internal::CaptureStdout();
    const std::string chosen = c.what;
    const std::string card = start_in(dir, chosen == "english" ? "" : "language: " + chosen + "\n");
    EXPECT_EQ(language_list[settings.language], chosen);
    if (chosen == "garbage") {
      EXPECT_STREQ(message(MSG_TIME), "ok");
      // A line is read 255 bytes at a time: the rest of a longer one is a
      // line of its own, of one word, which sets nothing.
      EXPECT_EQ(std::string(message(MSG_TOOL_LAUNCH)), std::string(SETTINGS_LINE_BYTES - 1 - 4, 'w'));
      EXPECT_EQ(std::string(message(MSG_FOLDER)), std::string(SETTINGS_LINE_BYTES - 1 - 4, ' '));
    } else {
      for (int n = 0; n < MESSAGE_COUNT; n++) EXPECT_FALSE(message_is_set(static_cast<Message>(n))) << n;
    }
    every_screen_then_save(card);
    testing::internal::GetCapturedStdout();
    c.check(dir.path);
  }
}

TEST(Faults, AProgramThatVanishesBeforeItStartsLeavesTheDialogWithItsNotice) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change; // given card/apps/
    const char* opened;                             // entry opened in apps/
  } table[] = {
      {"removed", [](const std::string& apps) { unlink((apps + "run.gpe").c_str()); }, "run.gpe"},
      {"replaced by a folder",
       [](const std::string& apps) {
         unlink((apps + "run.gpe").c_str());
         make_dir(apps + "run.gpe");
       },
       "run.gpe"},
      {"no longer executable", [](const std::string& apps) { chmod((apps + "run.gpe").c_str(), 0644); }, "run.gpe"},
      {"its folder removed", [](const std::string& apps) { remove_tree(apps); }, "run.gpe"},
      {"the associated program removed", [](const std::string& apps) { unlink((apps + "view.gpe").c_str()); },
       "doc.txt"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.what);
    const SortedCard laid({"apps/"});
    const std::string& card = laid.card;
    const std::string apps = card + "apps/";
    // Were it started, the test would end here with status 9.
    for (const char* program : {"run.gpe", "view.gpe"}) {
      write_file(apps + program, "#!/bin/sh\nexit 9\n");
      chmod((apps + program).c_str(), 0755);
    }
    write_file(apps + "doc.txt", "text");
    associations.count = 1;
    strcpy(associations.extension[0], "txt");
    associations.program[0] = apps + "view.gpe";
    scan_directory();
    open_entry("apps");
    cursor_to(c.opened);
    c.change(apps);
    set_cpu_clock(250);
    script_tap(A);
    script_tap(BUTTON_RIGHT); // 201 MHz chosen
    script_tap(B);            // start
    script_idle(1);
    script_snapshot();
    script_tap(BUTTON_DOWN);
    script_tap(B); // the dialog stayed: its second choice leaves it
    run_frames(1);
    EXPECT_EQ(script_pending(), 0);
    EXPECT_TRUE(notice_shown(0, MSG_START_FAILED));
    EXPECT_EQ(platform_clock_register(0x910), clock_register_value(static_cast<uint32_t>(settings.speed)));
    char here[4096];
    EXPECT_EQ(std::string(getcwd(here, sizeof here) ? here : ""), start_dir);
    EXPECT_EQ(current_path, apps);
  }
}

// -- The card as the console has it: FAT (through fusefat), with the
// program's own folder on it.

// The next snapshot's number.
int next_shot() { return script_snapshot_count(); }

bool question_in_shot(int shot) {
  return text_at(shot, message(MSG_REPLACE), ROW_WHITE, centred(message(MSG_REPLACE)), 80);
}

// From the listing of b/: the file name of a/ copied into b/, where the
// name is taken, and the overwrite question answered "replace". Whether the
// question came.
bool copied_over_from_a_to_b(const std::string& name) {
  open_entry("..");
  record_then_go_to_b(TOOL_COPY, name);
  script_paste_confirmed();
  const int shot = next_shot();
  script_idle(1);
  script_snapshot();
  script_tap(BUTTON_DOWN);
  script_tap(B);
  run_frames(1);
  return question_in_shot(shot);
}

// The program started with its own folder on a FAT card, as on the console,
// the browser on card/, which holds the folders a/ and b/. On the host the
// test boots the kernel with a FAT16 or FAT32 image (the parameter) and runs
// itself there, on the kernel's own vfat driver, the card mounted through a
// device-mapper table that can be pulled out. Where the kernel cannot start
// (a test program built for another machine), a FAT16 card of fusefat
// stands for it.
class OnAFatCard : public testing::TestWithParam<int> {
protected:
  TempDir dir;
  std::unique_ptr<KernelCard> kernel; // on the host: the kernel the test ran in
  std::unique_ptr<FatCard> fuse;      // where the kernel cannot go
  std::string mount;                  // the card's mount point, ends in "/"
  std::string card;
  bool done_in_the_kernel = false; // the host's part: the test ran in the kernel
  void SetUp() override {
    mount = kernel_card_mount_point();
    if (mount.empty()) {
      kernel.reset(new KernelCard(dir.path, GetParam(), 64, true));
      // A card pulled out while the kernel wrote on it may be left with
      // what fsck.vfat mends: that is the pull's, not the program's.
      const bool pulled = std::string(testing::UnitTest::GetInstance()->current_test_info()->name()).find("Pulled") !=
                          std::string::npos;
      if (ran_in_the_kernel(kernel.get(), !pulled)) {
        done_in_the_kernel = true;
        return;
      }
      if (!kernel_runs_other_machines()) GTEST_SKIP() << kernel->skip_reason;
      if (GetParam() != 16) GTEST_SKIP() << kernel->skip_reason << "; fusefat, which stands for it, makes FAT16 only";
      fuse.reset(new FatCard(dir.path));
      if (!fuse->mounted()) GTEST_SKIP() << kernel->skip_reason << "; " << fuse->skip_reason;
      mount = fuse->mount_point;
    }
    card = start_in_folder(mount, "speed: 100\nsort: 1\n");
    make_dir(card + "a");
    make_dir(card + "b");
    scan_directory();
  }
  // What fsck.vfat finds on fusefat's card; the kernel's card is checked by
  // the host once the kernel has unmounted it.
  std::string check() { return fuse ? fuse->check() : std::string(); }
  // The card leaves its slot: every read and write of it fails.
  void pull_out() {
    if (fuse) {
      fuse->pull_out();
    } else {
      EXPECT_TRUE(kernel_card_pull_out());
    }
  }
  // The next pull as quick as can be.
  void ready_to_pull() {
    if (!fuse) {
      EXPECT_TRUE(kernel_card_ready_to_pull());
    }
  }
  // Back in its slot and mounted again.
  bool put_back() { return fuse ? fuse->put_back() : kernel_card_put_back(); }
  void pulled_out_during_a_copy(bool replace);
};

INSTANTIATE_TEST_SUITE_P(Fat, OnAFatCard, testing::Values(16, 32),
                         [](const testing::TestParamInfo<int>& i) { return "Fat" + std::to_string(i.param); });

TEST_P(OnAFatCard, EveryToolWorks) {
  if (done_in_the_kernel) return;
  const std::string first = bytes_of(100000, 1), second = bytes_of(5000, 2);
  write_file(card + "a/f", first);
  write_file(card + "a/song.txt", second);
  write_file(card + "a/m", "moved");
  write_file(card + "b/SONG.TXT", "old");
  scan_directory();

  // Copy to a new name.
  record_then_go_to_b(TOOL_COPY, "f");
  script_paste_confirmed();
  run_frames(1);
  EXPECT_EQ(read_file(card + "b/f"), first);

  // Copy onto the same name: asked, then replaced. (The source is made
  // anew: fusefat does not cut a file that is opened to be truncated.)
  unlink((card + "a/f").c_str());
  write_file(card + "a/f", second);
  EXPECT_TRUE(copied_over_from_a_to_b("f"));
  EXPECT_EQ(read_file(card + "b/f"), second);

  // A name the card holds in another letter case: asked, then one file is
  // left, with the new bytes. The kernel's FAT keeps the name the entry had
  // (a replace takes the place of the entry it replaces); fusefat's takes
  // the new one.
  EXPECT_TRUE(copied_over_from_a_to_b("song.txt"));
  const std::string kept = fuse ? "song.txt" : "SONG.TXT";
  EXPECT_EQ(names_in(card + "b"), (std::set<std::string>{"f", kept}));
  EXPECT_EQ(read_file(card + "b/song.txt"), second);

  // Cut and paste.
  open_entry("..");
  record_then_go_to_b(TOOL_CUT, "m");
  script_paste_confirmed();
  run_frames(1);
  EXPECT_EQ(read_file(card + "b/m"), "moved");
  EXPECT_FALSE(exists(card + "a/m"));

  // New folder, rename, delete of a file and of the empty folder.
  choose_tool(TOOL_NEW_FOLDER);
  script_name_confirmed("new");
  run_frames(1);
  EXPECT_TRUE(is_folder(card + "b/new"));
  choose_tool(TOOL_RENAME);
  cursor_to("m");
  script_name_confirmed("renamed");
  run_frames(1);
  EXPECT_EQ(read_file(card + "b/renamed"), "moved");
  choose_tool(TOOL_DELETE);
  for (const char* name : {"renamed", "new"}) {
    cursor_to(name);
    script_tap(B);
    script_tap(BUTTON_DOWN);
    script_tap(B);
    run_frames(1);
  }
  EXPECT_EQ(names_in(card + "b"), (std::set<std::string>{"f", kept}));

  // A folder that is not empty is not removed (message 21).
  open_entry("..");
  cursor_to("a");
  script_tap(B);
  script_tap(BUTTON_DOWN);
  script_tap(B);
  int shot = next_shot();
  script_outcome_then_leave();
  run_frames(1);
  EXPECT_TRUE(notice_shown(shot, MSG_DELETE_FOLDER_FAILED));
  EXPECT_TRUE(is_folder(card + "a"));

  // Names the card refuses (from another file system): the copy fails
  // (message 41) and nothing is made. Bytes above 0x7F are refused by
  // fusefat and taken by the kernel's vfat, whose default character set
  // (iso8859-1) has a letter for each: the copy then arrives.
  const std::string outside = dir.path + "outside/";
  make_dir(outside);
  struct {
    const char* name;
    bool refused;
  } const names[] = {{"a:b", true}, {"what?", true}, {"\xe9t\xe9", fuse != nullptr}};
  for (const auto& n : names) {
    SCOPED_TRACE(n.name);
    write_file(outside + n.name, "x");
    current_path = outside;
    scan_directory();
    choose_tool(TOOL_COPY);
    cursor_to(n.name);
    press(B);
    ASSERT_EQ(tool_state.clip_pending, 1);
    current_path = card + "b/";
    scan_directory();
    script_paste_confirmed();
    shot = next_shot();
    if (n.refused) {
      script_outcome_then_leave();
    } else {
      script_idle(1);
      script_snapshot();
    }
    run_frames(1);
    EXPECT_EQ(notice_shown(shot, MSG_COPY_FAILED), n.refused);
    if (!n.refused) {
      EXPECT_EQ(read_file(card + "b/" + n.name), "x");
      unlink((card + "b/" + n.name).c_str());
    }
    EXPECT_EQ(names_in(card + "b"), (std::set<std::string>{"f", kept}));
  }
  EXPECT_EQ(check(), "");
}

// FAT finds a name in another letter case as the entry itself: a rename
// that changes only the letter case is a rename, without the overwrite
// question, for a file and for a folder with its content. Another entry's
// name in another letter case is still a name taken.
TEST_P(OnAFatCard, ARenameOfTheLetterCaseOnly) {
  if (done_in_the_kernel) return;
  if (fuse)
    GTEST_SKIP() << "fusefat's rename of a name to itself in another letter case (f to F) never returns: it goes "
                    "round at full speed and holds the card (fusefat 1.0.0 of Debian 12), so it cannot be tried here";
  write_file(card + "b/a.txt", "the bytes");
  make_dir(card + "b/dir");
  write_file(card + "b/dir/inside", "inside");
  write_file(card + "b/x.txt", "x");
  write_file(card + "b/y", "y");
  scan_directory();
  open_entry("b");
  choose_tool(TOOL_RENAME);
  struct Case {
    const char* from;
    const char* to;
    bool asked;
  } const table[] = {{"a.txt", "A.TXT", false}, {"dir", "DIR", false}, {"A.TXT", "a.TXT", false}, {"y", "X.TXT", true}};
  for (const Case& c : table) {
    SCOPED_TRACE(std::string(c.from) + " to " + c.to);
    cursor_to(c.from);
    script_name_confirmed(c.to);
    const int shot = next_shot();
    script_idle(1);
    script_snapshot();
    if (c.asked) {
      script_tap(BUTTON_DOWN);
      script_tap(B); // replace
    }
    run_frames(1);
    EXPECT_EQ(question_in_shot(shot), c.asked);
    EXPECT_EQ(script_pending(), 0);
  }
  const std::set<std::string> left = names_in(card + "b");
  EXPECT_EQ(left.size(), 3u) << ::testing::PrintToString(left);
  EXPECT_EQ(left.count("DIR") + left.count("a.TXT"), 2u) << ::testing::PrintToString(left);
  EXPECT_EQ(read_file(card + "b/a.TXT"), "the bytes");
  EXPECT_EQ(read_file(card + "b/DIR/inside"), "inside");
  EXPECT_EQ(read_file(card + "b/X.TXT"), "y");
  EXPECT_GE(position_of("a.TXT"), 2);
  EXPECT_GE(position_of("DIR"), 2);
}

// A folder that holds files and a folder of its own, cut and pasted into
// another folder: everything arrives, and ".." of the moved folder leads to
// its new place.
TEST_P(OnAFatCard, AMoveOfAFolderThatHoldsFiles) {
  if (done_in_the_kernel) return;
  if (fuse)
    GTEST_SKIP() << "fusefat's rename of a folder that holds files into another folder loses the files (the folder "
                    "arrives empty and fsck.vfat finds their clusters unused; fusefat 1.0.0 of Debian 12), so the cut "
                    "and paste of a folder cannot be tried here";
  const std::string one = bytes_of(70000, 6);
  make_dir(card + "a/folder");
  write_file(card + "a/folder/one", one);
  make_dir(card + "a/folder/inner");
  write_file(card + "a/folder/inner/two", "two");
  scan_directory();
  record_then_go_to_b(TOOL_CUT, "folder");
  script_paste_confirmed();
  run_frames(1);
  EXPECT_FALSE(exists(card + "a/folder"));
  EXPECT_EQ(read_file(card + "b/folder/one"), one);
  EXPECT_EQ(read_file(card + "b/folder/inner/two"), "two");
  open_entry("folder");
  open_entry("inner");
  EXPECT_GE(position_of("two"), 2);
  open_entry("..");
  open_entry("..");
  EXPECT_EQ(current_path, card + "b/");
  EXPECT_EQ(check(), "");
}

TEST_P(OnAFatCard, AReplaceOnAFullCardLeavesTheOldFile) {
  if (done_in_the_kernel) return;
  const std::string big = bytes_of(6 << 20, 3);
  write_file(card + "a/big", big);
  write_file(card + "b/big", "old bytes");
  scan_directory();
  record_then_go_to_b(TOOL_COPY, "big");
  // The card fills up after the recording.
  struct statvfs space;
  ASSERT_EQ(statvfs(card.c_str(), &space), 0);
  write_file(card + "filler", std::string(static_cast<size_t>(space.f_bavail * space.f_frsize) - (1 << 20), 'z'));
  script_paste_confirmed();
  int shot = next_shot();
  script_idle(1);
  script_snapshot();
  script_tap(BUTTON_DOWN);
  script_tap(B); // replace
  const int failed = next_shot() + 1;
  script_outcome_then_leave();
  run_frames(1);
  EXPECT_TRUE(question_in_shot(shot));
  EXPECT_TRUE(notice_shown(failed, MSG_COPY_FAILED));
  EXPECT_EQ(read_file(card + "b/big"), "old bytes");
  EXPECT_EQ(names_in(card + "b"), std::set<std::string>{"big"});
  EXPECT_EQ(read_file(card + "a/big"), big);
  EXPECT_EQ(check(), "");
}

TEST_P(OnAFatCard, TheSettingsAreSavedWithTheProgramOnIt) {
  if (done_in_the_kernel) return;
  script_tap(BUTTON_SELECT);
  script_tap(BUTTON_RIGHT); // 101 MHz
  settings_down_to(SAVE_AND_RETURN);
  script_tap(B); // save and return
  run_frames(1);
  const std::string saved = read_file(mount + "vorpex.ini");
  EXPECT_NE(saved.find("\nspeed: 101\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\nsort: 1\n"), std::string::npos) << saved;
  EXPECT_EQ(names_in(mount), (std::set<std::string>{"card", "lng", "skin", "vorpex.ini"}));
  start_in_folder(mount);
  EXPECT_EQ(settings.speed, 101);
}

// The card pulled out in the middle of a copy to a new name or onto an
// existing file, as soon as the file written appears: the copy fails and
// says so, the program goes on, and with the card back the old file is as
// it was.
TEST_P(OnAFatCard, PulledOutDuringACopyToANewName) {
  if (!done_in_the_kernel) pulled_out_during_a_copy(false);
}

TEST_P(OnAFatCard, PulledOutDuringAReplace) {
  if (!done_in_the_kernel) pulled_out_during_a_copy(true);
}

void OnAFatCard::pulled_out_during_a_copy(bool replace) {
  struct {
    const char* what;
    bool replace;
  } const c = {replace ? "onto an existing file" : "to a new name", replace};
  const std::string outside = dir.path + "outside/";
  make_dir(outside);
  // Long enough a copy for the pull to come in the middle (the kernel
  // writes into memory first), small enough for fusefat's 16 MiB card.
  write_file(outside + "big", bytes_of(fuse ? 8 << 20 : 24 << 20, 4));
  if (c.replace) write_file(card + "b/big", "old bytes");
  sync(); // the card as it was long before the copy
  current_path = outside;
  scan_directory();
  choose_tool(TOOL_COPY);
  cursor_to("big");
  press(B);
  current_path = card + "b/";
  scan_directory();
  const std::string written = card + "b/big.vorpex-partial-1";
  bool pulled = false;
  ready_to_pull();
  std::thread puller([&] {
    for (int k = 0; k < 200000 && !exists(written); k++) {
    }
    if (exists(written)) {
      pull_out();
      pulled = true;
    }
  });
  script_paste_confirmed();
  if (c.replace) {
    script_tap(BUTTON_DOWN);
    script_tap(B);
  }
  const int shot = next_shot();
  script_outcome_then_leave();
  testing::internal::CaptureStdout();
  run_frames(1);
  puller.join();
  if (!pulled) testing::internal::GetCapturedStdout();
  ASSERT_TRUE(pulled) << "the copy ended before the card could be pulled out";
  EXPECT_TRUE(notice_shown(shot, MSG_COPY_FAILED));
  // Every button on what is left: nothing breaks.
  for (Button button : {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT, BUTTON_A}) press(button);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(put_back());
  // The old file keeps its bytes. What was being written stays on the
  // card under the name it had, since the card was gone when it was to
  // be removed: at most the size of the copy, listed like any file, which
  // the delete tool removes.
  const std::string left = "big.vorpex-partial-1";
  std::set<std::string> names = names_in(card + "b");
  if (c.replace) {
    EXPECT_EQ(read_file(card + "b/big"), "old bytes");
    names.erase("big");
  }
  EXPECT_TRUE(names.empty() || names == std::set<std::string>{left}) << ::testing::PrintToString(names);
  if (!names.empty()) {
    EXPECT_LE(read_file(card + "b/" + left).size(), read_file(outside + "big").size());
    scan_directory();
    choose_tool(TOOL_DELETE);
    cursor_to(left);
    script_tap(B);
    script_tap(BUTTON_DOWN);
    script_tap(B);
    run_frames(1);
    EXPECT_FALSE(exists(card + "b/" + left));
  }
  // fusefat keeps part of the allocation table in memory; ended at once,
  // it may leave the image's table behind its folders, as a card pulled
  // out of a machine that had not written its table back. What fsck.vfat
  // finds is shown, not judged: it is fusefat's, not the program's.
  const std::string report = check();
  if (!report.empty()) printf("fsck.vfat after the card was pulled out %s:\n%s", c.what, report.c_str());
}

// The card pulled out while browsing, then put back: the browser keeps rows
// that leave, a tool and the settings screen fail and say so, and once the
// card is back one press of "." lists the folder again, and a copy and the
// settings save work without a new start.
TEST_P(OnAFatCard, PulledOutWhileBrowsingAndPutBack) {
  if (done_in_the_kernel) return;
  const std::string bytes = bytes_of(300000, 5);
  write_file(card + "a/f", bytes);
  sync(); // the card as it was long before
  scan_directory();
  open_entry("a");
  ASSERT_EQ(entries.count, 3);

  pull_out();
  testing::internal::CaptureStdout();
  cursor_to("f");
  press(A);        // a file on a card that is gone: nothing opens
  open_entry("."); // read again: only "." and ".." are left
  EXPECT_EQ(entries.count, 2);
  open_entry(".."); // the card root cannot be read: not entered
  EXPECT_EQ(current_path, card + "a/");
  EXPECT_EQ(entries.count, 2);
  for (Button button : {BUTTON_UP, BUTTON_DOWN, BUTTON_LEFT, BUTTON_RIGHT, BUTTON_Y}) press(button);
  choose_tool(TOOL_NEW_FOLDER);
  script_name_confirmed("n");
  int shot = next_shot();
  script_outcome_then_leave();
  run_frames(1);
  EXPECT_TRUE(notice_shown(shot, MSG_NEW_FOLDER_FAILED));
  script_tap(BUTTON_SELECT);
  script_tap(BUTTON_RIGHT); // 101 MHz
  settings_down_to(SAVE_AND_RETURN);
  script_tap(B); // save and return: the file cannot be written
  run_frames(1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("impossible d'ouvrir le dossier " + card + "a/\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("impossible d'enregistrer vorpex.ini\n"), std::string::npos) << printed;
  EXPECT_FALSE(browser_loop.quit);

  ASSERT_TRUE(put_back());
  choose_tool(TOOL_EXPLORE);
  open_entry(".");
  ASSERT_EQ(entries.count, 3);
  EXPECT_GE(position_of("f"), 2);
  open_entry("..");
  EXPECT_EQ(current_path, card);
  record_then_go_to_b(TOOL_COPY, "f");
  script_paste_confirmed();
  run_frames(1);
  EXPECT_EQ(read_file(card + "b/f"), bytes);
  script_tap(BUTTON_SELECT);
  settings_down_to(SAVE_AND_RETURN);
  script_tap(B); // save and return
  run_frames(1);
  const std::string saved = read_file(mount + "vorpex.ini");
  EXPECT_NE(saved.find("\nspeed: 101\n"), std::string::npos) << saved;
}

} // namespace
