// What the console and a desktop share of the platform layer, both being
// Linux: the screen pointer, the hand-over to another program and the
// card's statistics.
#include "platform/platform.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/statfs.h>
#include <unistd.h>

SDL_Surface* screen = NULL;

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
