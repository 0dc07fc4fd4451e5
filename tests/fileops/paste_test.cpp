// Paste of a recorded entry, on real folders: the copy and move dialogs,
// their lines, the bytes a copy writes, the overwrite confirmation, the
// failures that keep the dialog open with a notice (a vanished source or
// destination, a file where a folder is expected, a full card, another file
// system) and the browser's paste of a folder into a sibling folder.
#include "core/browsing.h"
#include "core/settings_record.h"
#include "fileops/fileops.h"
#include "model/entries.h"
#include "platform/script.h"
#include "settings/language.h"
#include "skins/skin.h"
#include "support/browser_driver.h"
#include "support/dialog_driver.h"
#include "support/fixture.h"
#include "support/screen_check.h"
#include "ui/draw.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A test records the source with clip, sets current_path to the destination, queues input and
// pictures, then calls the copy or move dialog, which runs until that input closes it. All of this
// has to be in place before the call, as the test regains control when the dialog returns; changes
// to the disk in between must be queued too. The outcome is read from the return value, the
// numbered pictures and the files left on both sides. CopyOrMove tests take the kind of paste from
// their parameter, Paste tests choose it themselves, and the last one goes through the browser.
constexpr int B = BUTTON_B;

// Bars of the eight-line paste dialogs: rows 144 and 156; their top rows hold
// no text.
bool second_choice_shown(int shot) { return at(shot, 160, 156) == rgb(0, 0, 0) && at(shot, 160, 144) != rgb(0, 0, 0); }

// Sets the recorded source without looking at the disk, so a test can record an entry that does
// not exist. The folder is passed with its closing slash, as current_path is.
void clip(const std::string& folder, const std::string& name) {
  tool_state.clip_dir = folder;
  tool_state.clip_name = name;
}

// Either dialog returns 1 once the entry is pasted, and 0 when it is left through the first choice
// or the overwrite is declined.
int paste(bool move) { return move ? paste_move_dialog() : paste_copy_dialog(); }

// The copy and the move share their dialog, their overwrite confirmation,
// their failures and their retry: the tests of CopyOrMove run once for each
// (the parameter: true for the move).
class CopyOrMove : public testing::TestWithParam<bool> {};
// Bool() yields false, then true, and the lambda turns them into the suffixes Copy and Move, so a
// failing run shows which paste it was.
INSTANTIATE_TEST_SUITE_P(, CopyOrMove, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& kind) { return kind.param ? "Move" : "Copy"; });

// Which of the two pastes a case of a table is for.
enum Pastes {
  BOTH,
  COPY_ONLY,
  MOVE_ONLY
};
// For a one-sided case the two booleans must agree: COPY_ONLY with move false compares false ==
// false and runs, while COPY_ONLY with move true compares false == true and is skipped.
bool is_for(Pastes pastes, bool move) { return pastes == BOTH || (pastes == MOVE_ONLY) == move; }
const char* title_of(bool move) { return move ? "Cut/Move" : "Copy"; }

// The standard fixes the output of mt19937 for a given seed, so a failing size can be run again
// with the same bytes. The cast keeps the low 8 bits of each draw.
std::string random_bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(generator());
  return bytes;
}

// lstat does not follow links, so a link to a regular file gives false; this tells a link that was
// replaced from one that was written through.
bool is_regular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks at the entry without opening it, since opening a pipe could wait for its other end.
bool is_pipe(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST_P(CopyOrMove, DialogLinesNameTheEntryAndBothFolders) {
  const bool move = GetParam();
  TempDir dir;
  const std::string card = start_in(dir);
  clip(card + "from/", "song.ogg");
  current_path = card + "to/";
  script_clear();
  // Moves to the second choice for the picture; choose_first then goes back, so the dialog ends
  // with 0 and nothing is pasted. Neither folder nor the song exists here: the lines come from the
  // recorded names alone.
  script_tap(BUTTON_DOWN);
  script_idle(1);
  script_snapshot();
  choose_first();
  EXPECT_EQ(paste(move), 0);
  const std::string lines[] = {title_of(move), "song.ogg",   "in folder", card + "from/",
                               "to folder",    card + "to/", "No",        "Yes"};
  // Eight lines from y 74, 12 rows apart, put "No" at 146 and "Yes" at 158, two rows below the
  // tops of the bars at 144 and 156.
  for (int k = 0; k < 8; k++) EXPECT_TRUE(text_at(0, lines[k], ROW_WHITE, centred(lines[k]), 74 + 12 * k)) << k;
  EXPECT_TRUE(second_choice_shown(0));
  EXPECT_TRUE(text_at(0, "Confirm", ROW_WHITE, 147, 227));
}

TEST(Paste, CopyWritesEveryByteOfTheFile) {
  TempDir dir;
  const std::string card = start_in(dir);
  make_dir(card + "from");
  make_dir(card + "to");
  // Sizes on both sides of 4096, then 12293 (three times 4096 plus 5) and 1 MiB: a loop copying in
  // such blocks would show a mistake on an empty file, an exactly full block or a short last one.
  for (size_t size : {0, 1, 4095, 4096, 4097, 3 * 4096 + 5, 1 << 20}) {
    const std::string name = "f" + std::to_string(size), bytes = random_bytes(size, static_cast<unsigned>(size));
    write_file(card + "from/" + name, bytes);
    clip(card + "from/", name);
    current_path = card + "to/";
    script_clear();
    choose_second();
    EXPECT_EQ(paste_copy_dialog(), 1) << size;
    EXPECT_TRUE(is_regular(card + "to/" + name)) << size;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both strings on a mismatch, up to
    // 1 MiB of random bytes each.
    EXPECT_TRUE(read_file(card + "to/" + name) == bytes) << size;
    EXPECT_TRUE(read_file(card + "from/" + name) == bytes) << size;
  }
}

TEST(Paste, FirstChoiceLeavesEverythingSecondMovesFilesAndFolders) {
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* what;
    bool move, folder, second;
    int result;
  } table[] = {
      {"copy declined", false, false, false, 0},
      {"move declined", true, false, false, 0},
      {"folder move declined", true, true, false, 0},
      {"file moved", true, false, true, 1},
      {"folder moved with its content", true, true, true, 1},
  };
  int k = 0;
  for (const Case& c : table) {
    // Each case works in its own numbered folder, so what one leaves behind cannot collide with
    // the next.
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    make_dir(base + "a");
    make_dir(base + "b");
    if (c.folder) {
      make_dir(base + "a/e");
      make_dir(base + "a/e/deep");
      write_file(base + "a/e/deep/inner", "content");
    } else {
      write_file(base + "a/e", "content");
    }
    clip(base + "a/", "e");
    current_path = base + "b/";
    script_clear();
    if (c.second) choose_second();
    else choose_first();
    EXPECT_EQ(paste(c.move), c.result) << c.what;
    // The path of the content below a/ or b/. For the moved folder the check reads b/e/deep/inner,
    // which shows that the whole tree came along.
    const std::string kept = c.folder ? "/e/deep/inner" : "/e";
    EXPECT_EQ(exists(base + "a/e"), c.result == 0) << c.what;
    EXPECT_EQ(exists(base + "b/e"), c.result == 1) << c.what;
    EXPECT_EQ(read_file(base + (c.result ? "b" : "a") + kept), "content") << c.what;
  }
}

TEST_P(CopyOrMove, ATakenNameIsReplacedOnlyAfterConfirmation) {
  const bool move = GetParam();
  TempDir dir;
  const std::string card = start_in(dir);
  // These values index link_to, so the two must keep the same order. The first string is a filler:
  // FILE_THERE makes a plain file and its slot is not read.
  enum Taken {
    FILE_THERE,
    BROKEN_LINK,
    LINK_TO_FILE,
    LINK_TO_FOLDER
  };
  // What each link in b/ leads to.
  const char* const link_to[] = {"", "nowhere", "../t", "../d"};
  struct Case {
    const char* what;
    Pastes pastes;
    Taken taken;
    bool accept;
  } table[] = {
      {"file kept", BOTH, FILE_THERE, false},
      {"file replaced", BOTH, FILE_THERE, true},
      {"link kept", COPY_ONLY, BROKEN_LINK, false},
      {"link replaced", MOVE_ONLY, BROKEN_LINK, true},
      // A link to a file is written through: the file it leads to is
      // replaced, the link stays. A link that leads nowhere is replaced
      // itself; one to a folder fails, as writing through it would.
      {"broken link replaced", COPY_ONLY, BROKEN_LINK, true},
      {"linked file kept", COPY_ONLY, LINK_TO_FILE, false},
      {"linked file replaced", COPY_ONLY, LINK_TO_FILE, true},
      {"link to a folder fails", COPY_ONLY, LINK_TO_FOLDER, true},
  };
  int k = 0;
  for (const Case& c : table) {
    if (!is_for(c.pastes, move)) continue;
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    make_dir(base + "a");
    make_dir(base + "b");
    make_dir(base + "d");
    write_file(base + "a/f", "new bytes");
    write_file(base + "t", "old");
    if (c.taken == FILE_THERE) {
      write_file(base + "b/f", "old");
    } else {
      // Link targets are relative to the folder holding the link, so from b/ the text "../t" leads
      // to the file t in base.
      ASSERT_EQ(symlink(link_to[c.taken], (base + "b/f").c_str()), 0);
    }
    clip(base + "a/", "f");
    current_path = base + "b/";
    script_clear();
    // This confirms the paste dialog; because b/f is taken, the overwrite confirmation opens next
    // and is what picture 0 shows.
    choose_second();
    script_idle(1);
    script_snapshot(); // the overwrite confirmation
    // An accepted overwrite that still fails: the paste dialog stays open with its notice, so the
    // script needs one more picture and a way out.
    const bool refused = c.taken == LINK_TO_FOLDER && !move;
    // Declining takes a plain press, as the confirmation opens on its first choice.
    if (c.accept) choose_second();
    else script_tap(B);
    if (refused) {
      script_idle(1);
      script_snapshot(); // the failure notice, the dialog still open
      choose_first();
    }
    EXPECT_EQ(paste(move), c.accept && !refused ? 1 : 0) << c.what;
    // Shows that the dialogs consumed the queued steps as planned: closing too early or asking
    // once more would leave another count.
    EXPECT_EQ(script_pending(), 1) << c.what; // only the last release is left
    // The confirmation's title stands at y 80, not at 74 as in the paste dialogs, so this also
    // tells the two apart. The folder at 116 is three lines of 12 rows further down.
    EXPECT_TRUE(text_at(0, "Replace", ROW_WHITE, centred("Replace"), 80)) << c.what;
    EXPECT_TRUE(text_at(0, base + "b/", ROW_WHITE, centred(base + "b/"), 116)) << c.what;
    if (refused) {
      EXPECT_TRUE(notice_shown(1, MSG_COPY_FAILED)) << c.what;
    }
    // The source disappears in one case, an accepted move; a copy, or any refusal, leaves it.
    EXPECT_EQ(exists(base + "a/f"), !(move && c.accept)) << c.what;
    const bool written_through = c.taken == LINK_TO_FILE && c.accept;
    // The name b/f itself must now be a regular file with the new bytes. Otherwise it must be as
    // it was: the old file, or a link with the same target text.
    if (c.accept && !written_through && !refused) {
      EXPECT_TRUE(is_regular(base + "b/f")) << c.what;
      EXPECT_EQ(read_file(base + "b/f"), "new bytes") << c.what;
    } else if (c.taken == FILE_THERE) {
      EXPECT_EQ(read_file(base + "b/f"), "old") << c.what;
    } else {
      // readlink does not add a terminator, so the buffer starts zeroed and its last byte is kept
      // out of the size passed.
      char target[16] = {};
      EXPECT_GT(readlink((base + "b/f").c_str(), target, sizeof target - 1), 0) << c.what;
      EXPECT_STREQ(target, link_to[c.taken]) << c.what;
    }
    EXPECT_EQ(read_file(base + "t"), written_through ? "new bytes" : "old") << c.what;
    // Nothing is made where a link leads, nor left half written.
    EXPECT_EQ(names_in(base + "b/"), std::set<std::string>{"f"}) << c.what;
    EXPECT_EQ(names_in(base), (std::set<std::string>{"a", "b", "d", "t"})) << c.what;
    EXPECT_TRUE(names_in(base + "d/").empty()) << c.what;
  }
}

TEST(Paste, CopyOntoItselfThroughALinkedFolderIsRefused) {
  TempDir dir;
  const std::string card = start_in(dir);
  make_dir(card + "a");
  write_file(card + "a/f", "precious");
  ASSERT_EQ(symlink("a", (card + "link").c_str()), 0);
  clip(card + "a/", "f");
  current_path = card + "link/";
  // a/f and link/f are one file, so opening the destination with truncation would empty the source
  // before it was read. One confirmation is queued here, as the refusal comes without the
  // overwrite question.
  choose_second();
  script_idle(1);
  script_snapshot();
  choose_first();
  EXPECT_EQ(paste_copy_dialog(), 0);
  EXPECT_TRUE(notice_shown(0, MSG_COPY_FAILED));
  EXPECT_TRUE(second_choice_shown(0));
  EXPECT_EQ(read_file(card + "a/f"), "precious");
}

TEST_P(CopyOrMove, FailuresShowTheNoticeAndKeepTheDialogOnTheSecondChoice) {
  const bool move = GetParam();
  TempDir dir;
  const std::string card = start_in(dir);
  struct Case {
    const char* what;
    Pastes pastes;
    // Plain function pointers suffice because the lambdas capture nothing; the case's folder
    // reaches them as the argument.
    void (*setup)(const std::string& base); // records a/f (or a/d) and picks the folder shown
    bool asks_overwrite;
    bool (*untouched)(const std::string& base);
  } table[] = {
      {"a vanished source", BOTH, [](const std::string& base) { current_path = base + "b/"; }, false,
       [](const std::string& base) { return !exists(base + "b/f"); }},
      {"into a vanished folder", BOTH,
       [](const std::string& base) {
         write_file(base + "a/f", "data");
         current_path = base + "gone/";
       },
       false, [](const std::string& base) { return read_file(base + "a/f") == "data" && !exists(base + "gone"); }},
      {"into a file", BOTH,
       [](const std::string& base) {
         write_file(base + "a/f", "data");
         write_file(base + "plain", "x");
         current_path = base + "plain/";
       },
       false,
       [](const std::string& base) { return read_file(base + "a/f") == "data" && read_file(base + "plain") == "x"; }},
      {"a folder onto a non-empty folder", MOVE_ONLY,
       [](const std::string& base) {
         // Both folders hold a file of their own, so a merge, a replacement or a loss on either
         // side would show in the check.
         make_dir(base + "a/f");
         write_file(base + "a/f/mine", "1");
         make_dir(base + "b/f");
         write_file(base + "b/f/theirs", "2");
         current_path = base + "b/";
       },
       true,
       [](const std::string& base) {
         return read_file(base + "a/f/mine") == "1" && read_file(base + "b/f/theirs") == "2";
       }},
      // Pipes nobody reads or writes: opening one must not wait.
      {"onto a pipe", COPY_ONLY,
       [](const std::string& base) {
         write_file(base + "a/f", "data");
         mkfifo((base + "b/f").c_str(), 0600);
         current_path = base + "b/";
       },
       true, [](const std::string& base) { return read_file(base + "a/f") == "data" && is_pipe(base + "b/f"); }},
      {"a pipe", COPY_ONLY,
       [](const std::string& base) {
         // Opening a pipe for reading normally blocks until a writer comes, so a copy that waited
         // would hang the test instead of failing it.
         mkfifo((base + "a/f").c_str(), 0600);
         current_path = base + "b/";
       },
       false, [](const std::string& base) { return is_pipe(base + "a/f") && !exists(base + "b/f"); }},
  };
  int k = 0;
  for (const Case& c : table) {
    if (!is_for(c.pastes, move)) continue;
    const std::string base = card + std::to_string(k++) + "/";
    make_dir(base);
    make_dir(base + "a");
    make_dir(base + "b");
    clip(base + "a/", "f");
    c.setup(base);
    script_clear();
    choose_second();
    // Cases where b/f already exists go through the overwrite confirmation first, which takes a
    // second acceptance before the attempt can fail.
    if (c.asks_overwrite) choose_second();
    script_idle(1);
    script_snapshot();
    choose_first();
    EXPECT_EQ(paste(move), 0) << c.what;
    EXPECT_TRUE(notice_shown(0, move ? MSG_MOVE_FAILED : MSG_COPY_FAILED)) << c.what;
    EXPECT_TRUE(second_choice_shown(0)) << c.what;
    // With its title back at y 74, the dialog in the picture is the paste dialog and not the
    // confirmation.
    EXPECT_TRUE(text_at(0, title_of(move), ROW_WHITE, centred(title_of(move)), 74)) << c.what;
    EXPECT_TRUE(c.untouched(base)) << c.what;
  }
}

TEST_P(CopyOrMove, ConfirmingAgainRetries) {
  const bool move = GetParam();
  TempDir dir;
  const std::string card = start_in(dir);
  make_dir(card + "a");
  make_dir(card + "b");
  clip(card + "a/", "f"); // not there yet
  current_path = card + "b/";
  script_clear();
  choose_second();
  script_idle(1);
  script_snapshot();
  // Queued, so the source is written while the dialog is open, after the first attempt has failed
  // and before the second.
  script_save_png(card + "a/f"); // the source appears
  // A single press is enough, since the selection stays on the second choice after a failure.
  script_tap(B);
  EXPECT_EQ(paste(move), 1);
  EXPECT_TRUE(notice_shown(0, move ? MSG_MOVE_FAILED : MSG_COPY_FAILED));
  const std::string copied = read_file(card + "b/f");
  // A PNG file starts with the byte 0x89 and the letters PNG, so these four bytes show that the
  // file saved during the dialog is what arrived.
  EXPECT_EQ(copied.substr(0, 4), "\x89PNG");
  EXPECT_EQ(exists(card + "a/f"), !move);
  if (!move) {
    EXPECT_TRUE(read_file(card + "a/f") == copied);
  }
}

TEST(Paste, ACardThatFillsUpLeavesNoPartialCopy) {
  TempDir dir;
  const std::string card = start_in(dir);
  make_dir(card + "a");
  make_dir(card + "b");
  const std::string bytes = random_bytes(1 << 20, 3);
  write_file(card + "a/big", bytes);
  clip(card + "a/", "big");
  current_path = card + "b/";
  choose_second();
  script_idle(1);
  script_snapshot();
  choose_first();
  // Going past the file size limit raises SIGXFSZ, which by default ends the process; when it is
  // ignored, the write fails with an error the copy can handle.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  struct rlimit small = before;
  // Stands in for a full card: the source has 1048576 bytes, so the copy fails after part of it is
  // written. Lowering just the soft limit allows it to be raised again afterwards.
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int result = paste_copy_dialog();
  // The limit applies to the whole process, so it is put back before the results are checked.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(notice_shown(0, MSG_COPY_FAILED));
  EXPECT_FALSE(exists(card + "b/big"));
  EXPECT_TRUE(read_file(card + "a/big") == bytes);
}

// A rename cannot cross file systems, so this needs two real ones and is skipped where both paths
// are on the same device.
TEST(Paste, MoveToAnotherFileSystemFails) {
  struct stat shm, tmp;
  if (stat("/dev/shm", &shm) != 0 || stat("/tmp", &tmp) != 0 || shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "/dev/shm and /tmp are not two file systems here";
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char pattern[] = "/dev/shm/vorpex-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string other = std::string(pattern) + "/";
  TempDir dir;
  const std::string card = start_in(dir);
  write_file(other + "f", "far");
  clip(other, "f");
  current_path = card;
  choose_second();
  script_idle(1);
  script_snapshot();
  choose_first();
  const int result = paste_move_dialog();
  const std::string left = read_file(other + "f");
  // This folder lies outside the TempDir and is removed by hand, after its file has been read for
  // the check below.
  remove_tree(other);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(notice_shown(0, MSG_MOVE_FAILED));
  EXPECT_EQ(left, "far");
  EXPECT_FALSE(exists(card + "f"));
}

TEST(Paste, TheBrowserMovesAFolderIntoASiblingButNotIntoItself) {
  struct Case {
    // "abcd" begins with "abc", so a bare prefix comparison of paths would take this sibling for
    // the inside of the moved folder; abc/sub really is inside it.
    std::vector<std::string> target; // folders entered from the card
    bool moved;
  } table[] = {{{"abcd"}, true}, {{"abc", "sub"}, false}};
  for (const Case& c : table) {
    TempDir dir;
    const std::string card = start_in(dir);
    make_dir(card + "abc");
    make_dir(card + "abc/sub");
    write_file(card + "abc/inner", "content");
    make_dir(card + "abcd");
    scan_directory();
    choose_tool(TOOL_CUT);
    ASSERT_EQ(tool_state.tool, TOOL_CUT);
    cursor_to("abc");
    script_tap(settings.button_use_tool);
    run_frames(0);
    for (const std::string& folder : c.target) {
      cursor_to(folder);
      script_tap(settings.button_navigate);
      // The press has to be played before the next step, because the following cursor_to looks for
      // a folder inside the one just entered.
      run_frames(0);
    }
    // For the second case this is card + "abc/sub/"; stopping here on a wrong path keeps the paste
    // from being judged in another folder.
    ASSERT_EQ(current_path, card + c.target[0] + "/" + (c.target.size() > 1 ? c.target[1] + "/" : ""));
    script_tap(settings.button_use_tool);
    choose_second();
    run_frames(2);
    const std::string moved_to = current_path + "abc/inner";
    EXPECT_EQ(exists(moved_to), c.moved) << c.target[0];
    EXPECT_EQ(exists(card + "abc/inner"), !c.moved) << c.target[0];
  }
}

} // namespace
