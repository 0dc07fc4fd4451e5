#include "support/fat_card.h"

#include "support/fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Tools of the file system live in sbin folders, which a test's path may
// lack.
const char* const tool_path = "PATH=/usr/local/sbin:/usr/sbin:/sbin:$PATH";

bool command_found(const std::string& name) {
  return system((std::string(tool_path) + " command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

dev_t device_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

void sleep_ms(long ms) {
  struct timespec t = {ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&t, nullptr);
}

// Ends the process: first as asked, then for good.
void end_process(pid_t pid, int signal, long wait_ms) {
  if (pid <= 0) return;
  kill(pid, signal);
  for (long waited = 0; waited < wait_ms; waited += 10) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    sleep_ms(10);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

void unmount(const std::string& mount_point) {
  // Lazy: the test's own working directory may still be on the card.
  system(("fusermount -u -z '" + mount_point + "' >/dev/null 2>&1").c_str());
}

// Starts fusefat on the image, read-write, in the foreground (its process
// is the card), and waits until the mount point is a file system of its own.
pid_t start_fusefat(const std::string& image, const std::string& mount_point, const std::string& log,
                    std::string* reason) {
  const std::string below = mount_point.substr(0, mount_point.size() - 1);
  const dev_t before = device_of(below + "/..");
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    // Ended with the test, should the test end before it ends the card.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    execlp("fusefat", "fusefat", "-f", "-s", "-o", "rw+", image.c_str(), below.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    *reason = "fusefat could not be started";
    return 0;
  }
  for (int waited = 0; waited < 5000; waited += 10) {
    if (device_of(below) != before && device_of(below) != 0) return pid;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      *reason = "fusefat ended without mounting the card: " + read_file(log);
      return 0;
    }
    sleep_ms(10);
  }
  end_process(pid, SIGKILL, 0);
  unmount(mount_point);
  *reason = "fusefat did not mount the card within 5 s: " + read_file(log);
  return 0;
}

} // namespace

FatCard::FatCard(const std::string& folder, int megabytes) : fusefat(0) {
  image = folder + "card.img";
  mount_point = folder + "card/";
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    skip_reason = "no /dev/fuse to mount a FAT card through fusefat";
    return;
  }
  if (!command_found("fusefat") || !command_found("mkfs.vfat")) {
    skip_reason = "fusefat or mkfs.vfat (Debian packages fusefat and dosfstools) is not installed";
    return;
  }
  // FAT16; fusefat cannot mount a FAT16 image smaller than about 16 MiB.
  const std::string make = std::string(tool_path) + " mkfs.vfat -C -F 16 '" + image + "' " +
                           std::to_string(megabytes * 1024) + " >/dev/null 2>&1";
  if (system(make.c_str()) != 0) {
    skip_reason = "mkfs.vfat could not make the card image";
    return;
  }
  make_dir(mount_point);
  put_back();
}

FatCard::~FatCard() {
  // Out of the card before it goes, so that nothing holds it.
  if (chdir("/") != 0) {
  }
  if (fusefat) {
    unmount(mount_point);
    end_process(fusefat, SIGTERM, 2000);
    fusefat = 0;
  }
  unmount(mount_point);
  rmdir(mount_point.c_str());
}

void FatCard::pull_out() {
  end_process(fusefat, SIGKILL, 0);
  fusefat = 0;
}

bool FatCard::put_back() {
  if (fusefat) pull_out();
  unmount(mount_point);
  skip_reason.clear();
  fusefat = start_fusefat(image, mount_point, image + ".log", &skip_reason);
  return mounted();
}

std::string FatCard::check() {
  // fusefat keeps part of the table in memory until it ends: the image is
  // whole only once it is unmounted. The working directory leaves the card
  // meanwhile and comes back to it.
  char here[4096];
  const std::string cwd = getcwd(here, sizeof here) ? here : "/";
  if (chdir("/") != 0) {
  }
  unmount(mount_point);
  end_process(fusefat, SIGTERM, 5000);
  fusefat = 0;
  const std::string report = image + ".fsck";
  const int status = system((std::string(tool_path) + " fsck.vfat -n '" + image + "' >'" + report + "' 2>&1").c_str());
  put_back();
  if (chdir(cwd.c_str()) != 0) {
  }
  return status == 0 ? std::string() : read_file(report);
}
