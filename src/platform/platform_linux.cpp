// What the console and a desktop share of the platform layer, both being
// Linux: the screen pointer, the hand-over to another program and the
// card's statistics.
#include "platform/platform.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <unistd.h>

// mallinfo is the allocator's only count in glibc 2.3; newer ones mark it
// deprecated for its int fields, which hold far more than a picture takes.
#if defined(__GNUC__) && (__GNUC__ > 4 || (__GNUC__ == 4 && __GNUC_MINOR__ >= 2))
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif

SDL_Surface* screen = NULL;

long long platform_cpu_time() {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return (static_cast<long long>(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
         usage.ru_stime.tv_usec;
}

long platform_heap_in_use() {
  const struct mallinfo counts = mallinfo();
  return static_cast<long>(static_cast<unsigned>(counts.uordblks)) + static_cast<unsigned>(counts.hblkhd);
}

int platform_open(const char* path, int flags, unsigned mode) {
  int fd = open(path, flags, static_cast<mode_t>(mode));
  if (fd >= 0) (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

void platform_exec(const char* dir, const char* path, char* const argv[]) {
  int back = platform_open(".", O_RDONLY | O_DIRECTORY, 0);
  if (dir && *dir && chdir(dir) != 0) {
    if (back >= 0) close(back);
    return;
  }
  fflush(stdout);
  execv(path, argv);
  // Still here: the start failed. Files beside the program are named
  // relative to the start directory, so go back there.
  if (back >= 0) {
    if (fchdir(back) != 0) perror("fchdir");
    close(back);
  }
}

int platform_card_space(uint64_t* block_size, uint64_t* free_blocks, uint64_t* total_blocks) {
  struct statfs fs;
  if (statfs(platform_card_root(), &fs) != 0) return 0;
  *block_size = static_cast<uint64_t>(fs.f_bsize);
  *free_blocks = static_cast<uint64_t>(fs.f_bfree);
  *total_blocks = static_cast<uint64_t>(fs.f_blocks);
  return 1;
}
