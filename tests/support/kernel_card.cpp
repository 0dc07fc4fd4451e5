#include "support/kernel_card.h"

#include "shared/files.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Tools of the file system live in sbin folders, which a test's path may
// lack.
const char* const tool_path = "PATH=/usr/local/sbin:/usr/sbin:/sbin:/usr/local/bin:/usr/bin:/bin";
const char* const kernel_program = "/usr/bin/linux.uml";
const char* const modules = "/usr/lib/uml/modules/";
// The name of the device-mapper table over the card, inside the kernel.
const char* const table_name = "vorpexcard";
// The table that logs the card's writes.
const char* const log_table_name = "vorpexlog";
const int SPARE_BYTES = KERNEL_CARD_SPARE_BYTES;

#if defined(__x86_64__)
bool command_found(const std::string& name) {
  return system((std::string(tool_path) + " command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}
#endif

void sleep_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

// The modules' folder of the kernel package: one folder named after its
// release.
std::string modules_folder() {
  for (const std::string& release : names_in(modules)) return std::string(modules) + release + "/kernel/";
  return "";
}

// Why the kernel cannot run this test program, or empty.
std::string why_no_kernel() {
#if !defined(__x86_64__)
  return "the user-mode kernel runs x86-64 programs, and this test program is built for another machine";
#else
  if (getenv("VORPEX_NO_KERNEL"))
    return "VORPEX_NO_KERNEL is set: the tests on the kernel's card run in the plain build's own processes "
           "(ctest), not again here";
  if (access(kernel_program, X_OK) != 0) return "no user-mode Linux kernel (Debian package user-mode-linux)";
  const std::string mods = modules_folder();
  if (mods.empty() || !exists(mods + "fs/fat/vfat.ko")) return "the user-mode kernel's vfat module is missing";
  if (!command_found("mkfs.vfat") || !command_found("fsck.vfat"))
    return "mkfs.vfat and fsck.vfat (Debian package dosfstools) are not installed";
  if (!command_found("mcopy")) return "mtools (Debian package mtools) is not installed";
  return "";
#endif
}

// The shell script the kernel runs as its first process: modules, the
// card mounted, the command, the card unmounted, power off. Its marks go
// to the test's folder, which the kernel shares with the host.
std::string init_script(const KernelCard& card, const std::string& command) {
  const std::string mods = modules_folder();
  std::string s = "#!/bin/sh\n";
  // The first sign of life, in the folder the host shares.
  s += ": >" + shell_word(card.folder + "kernel.booted") + "\n";
  s += "export " + std::string(tool_path) + "\n";
  s += "mount -t proc proc /proc\n";
  for (const char* m : {"fs/nls/nls_cp437.ko", "fs/nls/nls_iso8859-1.ko", "fs/fat/fat.ko", "fs/fat/vfat.ko"})
    s += "insmod " + mods + m + "\n";
  s += "DEVICE=/dev/ubda\n";
  if (!card.write_log.empty()) {
    for (const char* m : {"drivers/md/dm-mod.ko", "drivers/md/dm-log-writes.ko"}) s += "insmod " + mods + m + "\n";
    s += "export DM_DISABLE_UDEV=1\n";
    s += std::string("echo \"0 $(blockdev --getsz /dev/ubda) log-writes /dev/ubda /dev/ubdb\" > ") +
         shell_word(card.folder + "table") + "\n";
    s += std::string("dmsetup create ") + log_table_name + " " + shell_word(card.folder + "table") +
         " && DEVICE=/dev/mapper/" + log_table_name + "\n";
    s += "export VORPEX_KERNEL_LOG=$DEVICE\n";
    if (card.write_cache) s += "export VORPEX_KERNEL_LOG_CACHE=1\n";
  } else if (card.mapped) {
    s += "insmod " + mods + "drivers/md/dm-mod.ko\n";
    s += "export DM_DISABLE_UDEV=1\n";
    s += std::string("echo \"0 $(blockdev --getsz /dev/ubda) linear /dev/ubda 0\" > ") +
         shell_word(card.folder + "table") + "\n";
    s += std::string("dmsetup create ") + table_name + " " + shell_word(card.folder + "table") +
         " && DEVICE=/dev/mapper/" + table_name + "\n";
  }
  if (!card.write_log.empty()) {
    // Writing back from 1 MiB of dirty pages on, and writers held at 2 MiB:
    // a file of a few MiB reaches the card while it is being written, as a
    // larger one does with the kernel's own limits, and as any copy does on
    // a machine of little memory (the console gives Linux 32 MiB).
    s += "echo 1048576 > /proc/sys/vm/dirty_background_bytes\n";
    s += "echo 2097152 > /proc/sys/vm/dirty_bytes\n";
  }
  s += "mkdir -p " + shell_word(card.mount_point) + "\n";
  s += "if mount -t vfat $DEVICE " + shell_word(card.mount_point) + "; then\n";
  s += "  cd " + shell_word(card.mount_point) + "\n";
  s += "  export HOME=/ SDL_VIDEODRIVER=dummy VORPEX_KERNEL_CARD=" + shell_word(card.mount_point) +
       " VORPEX_KERNEL_FOLDER=" + shell_word(card.folder) + "\n";
  s += "  (" + command + ") >" + shell_word(card.folder + "kernel.out") + " 2>&1\n";
  s += "  echo $? >" + shell_word(card.folder + "kernel.status") + "\n";
  s += "  cd /\n";
  s += "  umount " + shell_word(card.mount_point) + "\n";
  if (!card.write_log.empty()) {
    // Whatever the card's model, everything is logged before the end (a
    // flush), and the log reaches its image before the power goes.
    s += "  dd if=/dev/zero of=$DEVICE bs=" + std::to_string(SPARE_BYTES) +
         " count=1 oflag=direct,dsync seek=$(( "
         "$(blockdev --getsz $DEVICE) / " +
         std::to_string(SPARE_BYTES / 512) + " - 1 )) 2>/dev/null\n";
    s += std::string("  dmsetup message ") + log_table_name + " 0 mark end\n";
    s += std::string("  dmsetup remove ") + log_table_name + "\n";
    s += "  sync; blockdev --flushbufs /dev/ubda; blockdev --flushbufs /dev/ubdb\n";
  }
  s += "else\n";
  s += "  echo 'the card could not be mounted' >" + shell_word(card.folder + "kernel.out") + "\n";
  s += "fi\n";
  s += "echo o > /proc/sysrq-trigger\n";
  s += "sleep 60\n";
  return s;
}

} // namespace

bool kernel_runs_other_machines() {
#if defined(__x86_64__)
  return false;
#else
  return true;
#endif
}

namespace {

// A FAT image of the given size whose file system leaves the last
// spare_bytes of it out.
bool make_image(const std::string& image, int fat_bits, int megabytes, int spare_bytes) {
  unlink(image.c_str());
  const std::string make = std::string(tool_path) + " mkfs.vfat -C -F " + std::to_string(fat_bits) + " " +
                           shell_word(image) + " " + std::to_string(megabytes * 1024 - spare_bytes / 1024) +
                           " >/dev/null 2>&1";
  return system(make.c_str()) == 0 && truncate(image.c_str(), static_cast<off_t>(megabytes) << 20) == 0;
}

} // namespace

KernelCard::KernelCard(const std::string& folder_, int fat_bits_, int megabytes_, bool mapped_)
    : folder(folder_), fat_bits(fat_bits_), mapped(mapped_), megabytes(megabytes_), write_cache(false), kernel(0) {
  image = folder + "card.img";
  mount_point = folder + "card/";
  skip_reason = why_no_kernel();
  if (!ready()) return;
  if (!make_image(image, fat_bits, megabytes, 0)) skip_reason = "mkfs.vfat could not make the card image";
  make_dir(mount_point);
}

bool KernelCard::log_every_write(bool cache) {
  if (!ready()) return false;
#if defined(__x86_64__)
  const bool found = command_found("dmsetup");
#else
  const bool found = false;
#endif
  if (!exists(modules_folder() + "drivers/md/dm-log-writes.ko") || !found) {
    skip_reason = "the user-mode kernel's dm-log-writes module or dmsetup (Debian package dmsetup) is missing";
    return false;
  }
  if (!make_image(image, fat_bits, megabytes, SPARE_BYTES)) {
    skip_reason = "mkfs.vfat could not make the card image";
    return false;
  }
  // Every byte written, and a sector of its own an entry: twice the card
  // is room enough (the file holds only what is written).
  write_log = folder + "log.img";
  unlink(write_log.c_str());
  write_file(write_log, "");
  if (truncate(write_log.c_str(), (static_cast<off_t>(megabytes) << 21) + (64 << 20)) != 0) {
    skip_reason = "no room for the log image";
    return false;
  }
  write_cache = cache;
  return true;
}

KernelCard::~KernelCard() {
  if (kernel) cut();
}

void KernelCard::start(const std::string& command) {
  for (const char* old : {"kernel.out", "kernel.status", "kernel.console", "kernel.booted"})
    unlink((folder + old).c_str());
  const std::string script = folder + "init.sh";
  write_file(script, init_script(*this, command));
  chmod(script.c_str(), 0755);
  const std::string console = folder + "kernel.console";
  const std::string ubd = "ubd0=" + image;
  const std::string log = "ubd1=" + write_log;
  const std::string init = "init=" + script;
  std::vector<const char*> args = {"linux.uml", "mem=128M", ubd.c_str()};
  if (!write_log.empty()) args.push_back(log.c_str());
  for (const char* a : {"root=/dev/root", "rootfstype=hostfs", "rootflags=/", "rw"}) args.push_back(a);
  args.push_back(init.c_str());
  for (const char* a : {"con=null", "con0=fd:0,fd:1", "quiet"}) args.push_back(a);
  args.push_back(nullptr);
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    // A process group of its own: the kernel forks helpers, and the power
    // cut ends them all. A test that ends without cutting it (killed for
    // taking too long) takes it along.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int in = open("/dev/null", O_RDONLY);
    int out = open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execv(kernel_program, const_cast<char* const*>(args.data()));
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);
  kernel = pid > 0 ? pid : 0;
}

KernelRun KernelCard::wait(long timeout_ms) {
  KernelRun run = {false, -1, "", ""};
  bool ended = false;
  for (long waited = 0; kernel && waited < timeout_ms; waited += 20) {
    if (waitpid(kernel, nullptr, WNOHANG) == kernel) {
      ended = true;
      break;
    }
    sleep_ms(20);
  }
  if (!ended) {
    cut();
  } else {
    // What the kernel left behind of its helpers.
    kill(-kernel, SIGKILL);
    kernel = 0;
  }
  const std::string status = read_file(folder + "kernel.status");
  run.finished = ended && !status.empty();
  if (run.finished) run.status = atoi(status.c_str());
  run.output = read_file(folder + "kernel.out");
  run.console = read_file(folder + "kernel.console");
  return run;
}

KernelRun KernelCard::run(const std::string& command, long timeout_ms) {
  start(command);
  return wait(timeout_ms);
}

void KernelCard::cut() {
  if (!kernel) return;
  kill(-kernel, SIGKILL);
  kill(kernel, SIGKILL);
  waitpid(kernel, nullptr, 0);
  kernel = 0;
}

namespace {

// How a command run by system() ended, for a message.
std::string how_it_ended(int status) {
  if (status == -1) return "could not be started";
  if (WIFEXITED(status)) {
    const int code = WEXITSTATUS(status);
    return "exited with " + std::to_string(code) + (code == 127 ? " (not found)" : "");
  }
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "ended with status " + std::to_string(status);
}

} // namespace

std::string repair_image(const std::string& image, const std::string& report, bool* clean, std::string* failed) {
  const int status = system(
      (std::string(tool_path) + " fsck.vfat -a " + shell_word(image) + " >" + shell_word(report) + " 2>&1").c_str());
  // fsck.vfat: 0 when it found nothing to mend, 1 when it mended what it
  // found; anything else left the card as it was.
  const int code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (clean) *clean = code == 0;
  if (failed) *failed = code == 0 || code == 1 ? std::string() : "fsck.vfat -a " + how_it_ended(status);
  return read_file(report);
}

std::string KernelCard::repair(bool* clean) { return repair_image(image, folder + "fsck.txt", clean); }

std::string KernelCard::check() {
  const std::string report = folder + "fsck.txt";
  const int status = system(
      (std::string(tool_path) + " fsck.vfat -n " + shell_word(image) + " >" + shell_word(report) + " 2>&1").c_str());
  return status == 0 ? std::string() : read_file(report);
}

bool KernelCard::read_back(const std::string& to) { return read_back_image(image, to); }

bool read_back_image(const std::string& image, const std::string& to, std::string* why) {
  remove_tree(to);
  make_dir(to);
  // mtools reads the image as it is; the dates of the copies do not matter.
  const std::string said = image + ".mcopy";
  const std::string copy = std::string(tool_path) + " mcopy -s -n -i " + shell_word(image) + " '::*' " +
                           shell_word(to) + " >" + shell_word(said) + " 2>&1";
  const int status = system(copy.c_str());
  const bool read = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!read && why) *why = "mcopy " + how_it_ended(status) + ":\n" + read_file(said);
  unlink(said.c_str());
  return read;
}

bool KernelCard::marked(const std::string& mark) const { return exists(folder + "mark." + mark); }

bool KernelCard::never_started() {
  if (exists(folder + "kernel.booted")) return false;
  std::string console = read_file(folder + "kernel.console");
  if (console.size() > 600) console = "..." + console.substr(console.size() - 600);
  skip_reason = "the user-mode kernel did not start here (an environment that forbids it?); its console:\n" + console;
  return true;
}

std::string this_test_inside_the_kernel() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string program = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  return shell_word(program) + " --gtest_filter=" + shell_word(name) + " --gtest_color=no";
}

std::string kernel_card_mount_point() {
  const char* card = getenv("VORPEX_KERNEL_CARD");
  return card ? card : "";
}

void kernel_card_mark(const std::string& mark) {
  const char* folder = getenv("VORPEX_KERNEL_FOLDER");
  if (!folder) return;
  const int fd = open((std::string(folder) + "mark." + mark).c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) close(fd);
}

void kernel_card_log_mark(const std::string& mark, bool settle) {
  const char* device = getenv("VORPEX_KERNEL_LOG");
  if (!device) return;
  if (settle || !getenv("VORPEX_KERNEL_LOG_CACHE")) {
    // A write that goes straight to the card and is done only once the
    // card says it is on it: the kernel sends a flush, and log-writes logs
    // every write completed before it. A sync of the device would also
    // write what the file system left dirty, and so hide a sync the
    // program forgot.
    const int fd = open(device, O_WRONLY | O_DIRECT | O_DSYNC);
    void* zeros = nullptr;
    if (fd >= 0 && posix_memalign(&zeros, SPARE_BYTES, SPARE_BYTES) == 0) {
      memset(zeros, 0, SPARE_BYTES);
      const off_t end = lseek(fd, 0, SEEK_END);
      if (pwrite(fd, zeros, SPARE_BYTES, end - SPARE_BYTES) != SPARE_BYTES) perror("the flush before a mark");
    }
    free(zeros);
    if (fd >= 0) close(fd);
  }
  if (system((std::string("dmsetup message ") + log_table_name + " 0 mark " + shell_word(mark)).c_str()) != 0)
    fprintf(stderr, "the mark %s is not in the log\n", mark.c_str());
}

namespace {

// The table the card is mounted through now; a card put back is another
// device, as a card put back in its slot is to the kernel.
std::string card_table = table_name;
int cards_put_back = 0;

std::string card_device() { return "/dev/mapper/" + card_table; }

// Loads a table over the card, to be swapped in by the next resume.
bool load_table(const std::string& table) {
  const char* folder = getenv("VORPEX_KERNEL_FOLDER");
  if (!folder) return false;
  const std::string file = std::string(folder) + "table.now";
  write_file(file, table + "\n");
  return system(("dmsetup load " + card_table + " " + shell_word(file)).c_str()) == 0;
}

// The loaded table in use, at once.
bool resume_table() { return system(("dmsetup resume --nolockfs --noflush " + card_table).c_str()) == 0; }

bool error_table_loaded = false;

} // namespace

bool kernel_card_ready_to_pull() {
  const char* folder = getenv("VORPEX_KERNEL_FOLDER");
  if (!folder) return false;
  const std::string sectors = read_file(std::string(folder) + "table");
  // "0 N linear /dev/ubda 0": the same length, every sector an error.
  const size_t first = sectors.find(' '), second = sectors.find(' ', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  error_table_loaded = load_table("0 " + sectors.substr(first + 1, second - first - 1) + " error");
  return error_table_loaded;
}

bool kernel_card_pull_out() {
  if (!error_table_loaded && !kernel_card_ready_to_pull()) return false;
  error_table_loaded = false;
  if (!resume_table()) return false;
  // What the kernel kept of the card in memory leaves with it, as when a
  // card leaves its slot; what was still to be written is lost.
  system(("blockdev --flushbufs " + card_device() + " 2>/dev/null; echo 3 >/proc/sys/vm/drop_caches").c_str());
  return true;
}

bool kernel_card_put_back() {
  const char* folder = getenv("VORPEX_KERNEL_FOLDER");
  const std::string card = kernel_card_mount_point();
  if (!folder || card.empty()) return false;
  std::string table = read_file(std::string(folder) + "table");
  while (!table.empty() && table.back() == '\n') table.pop_back();
  // The card comes back as a device of its own over the same sectors. The
  // pulled one stays an error: the old mount, which may live on lazily,
  // can never write to the card put back, as a card that left its slot is
  // gone for the old mount whatever the user puts in.
  const std::string table_file = std::string(folder) + "table.back";
  write_file(table_file, table + "\n");
  const std::string next = std::string(table_name) + std::to_string(++cards_put_back);
  if (system(("dmsetup create " + next + " " + shell_word(table_file)).c_str()) != 0) return false;
  card_table = next;
  // The old mount goes (lazily: the program's folder may still be in it),
  // and the card is mounted anew, as when it is put back in its slot.
  char here[4096];
  const std::string cwd = getcwd(here, sizeof here) ? here : "/";
  if (chdir("/") != 0) return false;
  // What the kernel remembers of the card it lost (names it could not
  // find) goes with the old mount, as with a card taken out of its slot.
  system(("umount " + shell_word(card) + " 2>/dev/null || umount -l " + shell_word(card) +
          "; echo 3 >/proc/sys/vm/drop_caches")
             .c_str());
  const bool mounted = system(("mount -t vfat " + card_device() + " " + shell_word(card)).c_str()) == 0;
  // Back where the program was, now on the card put back.
  if (chdir((cwd + "/").compare(0, card.size(), card) == 0 ? cwd.c_str() : card.c_str()) != 0) return false;
  return mounted;
}

bool ran_in_the_kernel(KernelCard* card, bool judge_fsck, long timeout_ms) {
  if (!kernel_card_mount_point().empty() || !card->ready()) return false;
  const KernelRun run = card->run(this_test_inside_the_kernel(), timeout_ms);
  if (card->never_started()) return false;
  EXPECT_TRUE(run.finished) << "the kernel did not finish the test:\n"
                            << run.output << "\nits console:\n"
                            << run.console;
  EXPECT_EQ(run.status, 0) << "the test failed inside the kernel:\n" << run.output;
  const std::string report = card->check();
  if (judge_fsck) {
    EXPECT_EQ(report, "") << "fsck.vfat after the test";
  } else if (!report.empty()) {
    printf("fsck.vfat after the test:\n%s", report.c_str());
  }
  return true;
}
