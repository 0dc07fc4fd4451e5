/*
 * Caps the address space of forked children, so that a test can watch an allocation fail without
 * starving the test process. The cap is tried first in a child that reports through its exit code
 * alone, and a test that is not the first in its process is run again by a fresh start of the same
 * program. A test therefore asks whether a limit is usable, then whether it must move, and only
 * then sets the limit, in a child.
 */
#include "support/memory_limit.h"

#include "platform/script.h"
#include "support/fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether a limit set in a process holds: a child limited to what it has
// mapped plus 16 MiB cannot map 64 MiB more. The emulator of the ARM run
// keeps such limits to itself, however it was started.
bool limit_holds() {
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!limit_memory_to_now_plus(16 << 20)) _exit(2);
    void* more = mmap(nullptr, 64 << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    _exit(more == MAP_FAILED ? 0 : 1);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::string memory_limit_unusable() {
#if defined(__SANITIZE_ADDRESS__)
  return "AddressSanitizer reserves address space beyond any limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return "AddressSanitizer reserves address space beyond any limit";
#endif
#endif
  if (!limit_holds()) return "an address-space limit is not enforced here (qemu-user passes none on)";
  return "";
}

// The running test is counted too, so 1 means that nothing ran before it; the new process starts
// one test and does not move again.
bool needs_a_process_of_its_own() { return tests_started() > 1; }

bool passes_in_a_process_of_its_own() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
  fflush(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    execl("/proc/self/exe", "vorpex_tests", filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool limit_memory_to_now_plus(long long extra) {
  long long pages = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (!statm) return false;
  if (fscanf(statm, "%lld", &pages) != 1) pages = 0;
  fclose(statm);
  if (pages <= 0) return false;
  struct rlimit limit;
  // With 4096-byte pages, 10000 mapped pages and 16 MiB extra give 40960000 + 16777216 = 57737216
  // bytes. The hard limit drops as well, so an ordinary process cannot raise it again: call this
  // in a child.
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + extra);
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

bool write_plain_png(const std::string& path, int side, int r, int g, int b) {
  SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, side, side, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  if (!picture) return false;
  SDL_FillRect(picture, nullptr, SDL_MapRGB(picture->format, Uint8(r), Uint8(g), Uint8(b)));
  const bool written = save_surface_png(picture, path);
  SDL_FreeSurface(picture);
  return written;
}
