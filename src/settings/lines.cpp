// The line format of the settings files: a file is opened only when it is a
// plain file, and a line counts by its first two words.
#include "settings/lines.h"

#include "platform/platform.h"

#include <ctype.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A blank of the C locale (the program never sets another): space, tab,
// the line ends and the feeds. Bytes above 0x7F are no blanks.
bool is_blank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

FILE* open_settings_file(const char* path) {
  // The open may not wait: a named pipe with nobody at its other end would
  // hold the program forever. Regular files ignore O_NONBLOCK.
  int fd = platform_open(path, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) return NULL;
  struct stat st;
  FILE* file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "r") : NULL;
  if (!file) close(fd);
  return file;
}

int first_two_words(const char* line, std::string* first, std::string* second) {
  std::string* words[2] = {first, second};
  first->clear();
  second->clear();
  int found = 0;
  const char* p = line;
  while (found < 2) {
    while (*p && is_blank(*p)) p++;
    if (!*p) break;
    const char* start = p;
    while (*p && !is_blank(*p)) p++;
    words[found++]->assign(start, static_cast<size_t>(p - start));
  }
  while (*p && is_blank(*p)) p++;
  return found == 2 && *p ? 3 : found;
}
