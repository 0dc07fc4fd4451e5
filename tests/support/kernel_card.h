// A FAT card on the Linux kernel's own vfat driver, for tests: a card image
// made by mkfs.vfat (FAT16 or FAT32) is the block device of a user-mode
// Linux kernel, which runs as an ordinary process with the host's root as
// its own. Inside, the card is mounted with vfat, optionally through a
// device-mapper table that can be switched to the error target (the card
// pulled out at the block layer) and back, and a command runs there: this
// test program with a filter of one test, which then finds the card through
// kernel_card_mount_point(). The kernel can be cut at any moment (SIGKILL of
// its process group: the power goes, and the image holds what had reached
// the card), and the image checked and read back afterwards with fsck.vfat
// and mtools as the user's computer would.
//
// Where the kernel cannot start (no linux.uml or its vfat modules, a test
// program built for another machine than the kernel's, VORPEX_NO_KERNEL set
// in the environment), skip_reason says why, and the tests skip with it.
#pragma once

#include <sys/types.h>

#include <string>

// With KernelCard::log_every_write: the card's last bytes, past its file
// system, which a mark's flush writes.
const int KERNEL_CARD_SPARE_BYTES = 4096;

// What a run of the kernel left.
struct KernelRun {
  bool finished;       // the command ran to its end and the kernel powered off
  int status;          // the command's exit status when finished, else -1
  std::string output;  // what the command printed (standard output and error)
  std::string console; // the kernel's console, for a run that went wrong
};

struct KernelCard {
  std::string folder;      // the test's folder, ends in "/"
  std::string image;       // the card image
  std::string mount_point; // where the kernel mounts the card, ends in "/"
  std::string skip_reason; // empty when the kernel can run
  int fat_bits;            // 16 or 32
  bool mapped;             // the card is mounted through a device-mapper table
  int megabytes;           // the image's size
  std::string write_log;   // with log_every_write: the image of the log of the card's writes
  bool write_cache;        // with log_every_write: the card keeps writes in a cache until a flush
  pid_t kernel;            // the running kernel (leader of its process group); 0 when none
  // Makes a FAT image of the given size in folder (ending in "/").
  KernelCard(const std::string& folder, int fat_bits = 16, int megabytes = 64, bool mapped = false);
  ~KernelCard();
  KernelCard(const KernelCard&) = delete;
  KernelCard& operator=(const KernelCard&) = delete;
  bool ready() const { return skip_reason.empty(); }
  // From the next start on, every write the kernel sends to the card is
  // logged (device-mapper's log-writes target, onto a second device whose
  // image is write_log) and the image is made anew with its file system
  // 4 KiB short of its end: the spare sectors a mark's flush writes. The
  // card without a write cache puts a flush before every mark, so that a
  // mark comes after every write completed before it; the card with one
  // has only the flushes the kernel itself sends (and one before the
  // operation's start and at the end). False, with skip_reason, where the
  // kernel has no log-writes target.
  bool log_every_write(bool write_cache);
  // Boots the kernel with the card mounted and starts command there (a
  // shell line run in the mount point), without waiting.
  void start(const std::string& command);
  // Waits until the kernel has powered off, at most timeout_ms; a kernel
  // still running then is cut.
  KernelRun wait(long timeout_ms);
  // start and wait.
  KernelRun run(const std::string& command, long timeout_ms = 100000);
  // The power goes: the kernel and every process of it end at once.
  void cut();
  // fsck.vfat -a on the image, as the user's computer would mend it: its
  // report, and whether it found the card clean.
  std::string repair(bool* clean);
  // fsck.vfat -n: the report, empty when nothing is to mend.
  std::string check();
  // Copies the card's whole content to a folder of the host (ending in
  // "/") with mtools; false when mtools could not read it.
  bool read_back(const std::string& to);
  // A file whose existence the command inside made (kernel_card_mark).
  bool marked(const std::string& mark) const;
  // After a run: true when the kernel never reached its first process (an
  // environment that forbids it); skip_reason then says so.
  bool never_started();
};

// fsck.vfat -a on any card image, as KernelCard::repair; report is the
// file its report goes to. failed (when given) is left empty when fsck.vfat
// ran to its end and exited 0 (the card clean) or 1 (errors mended), else
// says how it ended (not found: 127, a signal, any other status): the card
// was then not mended, and clean is false.
std::string repair_image(const std::string& image, const std::string& report, bool* clean,
                         std::string* failed = nullptr);
// mtools' copy of any card image's content, as KernelCard::read_back: false
// whenever mcopy fails, whatever it copied (an empty card included), with
// why (when given): its status and what it printed.
bool read_back_image(const std::string& image, const std::string& to, std::string* why = nullptr);

// The running test's program, filtered to the running test alone, as a
// command for KernelCard::start.
std::string this_test_inside_the_kernel();

// The kernel cannot run this test program at all (built for another
// machine): only then may another FAT stand in for it.
bool kernel_runs_other_machines();

// When this process runs inside the kernel with the card: the card's mount
// point (ending in "/"), else empty.
std::string kernel_card_mount_point();
// Inside the kernel: leaves a mark the host sees at once (a file in the
// test's folder on the host).
void kernel_card_mark(const std::string& mark);
// Inside the kernel, on a card mounted through device-mapper: every read
// and write of the card fails from now on (the error target), as when it
// leaves its slot; and it comes back, mounted again at the same place.
bool kernel_card_pull_out();
// Inside the kernel, on a card whose writes are logged: a mark of that name
// in the log. On the card without a write cache a flush that writes nothing
// of the file system's comes first, so every write completed before it is
// logged before the mark; on the card with one, only when settle (what the
// test itself laid out, made to stay). Does nothing on any other card.
void kernel_card_log_mark(const std::string& mark, bool settle = false);
// Makes the next kernel_card_pull_out as quick as one call of the kernel.
bool kernel_card_ready_to_pull();
bool kernel_card_put_back();

// A test that runs on the kernel's card: on the host, with the kernel
// ready, boots it with card and runs the running test there, expects it to
// pass and (when judged) to leave the card clean for fsck.vfat, else prints
// what fsck.vfat found; returns true (the host's part is done). Inside the
// kernel, or where it cannot start (card->skip_reason then says why),
// returns false and the test goes on.
bool ran_in_the_kernel(KernelCard* card, bool judge_fsck = true, long timeout_ms = 110000);
