// The line format of the settings files: a file is read only when it is a
// plain file and only up to its bound, and a line counts by its first two
// words.
#include "settings/lines.h"

#include "platform/platform.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A blank of the C locale (the program never sets another): space, tab,
// the line ends and the feeds. Bytes above 0x7F are no blanks.
bool is_blank(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

} // namespace

bool read_settings_file(const char* path, SettingsFile* file) {
  file->bytes.clear();
  file->next = 0;
  file->cut = false;
  // The open may not wait: a named pipe with nobody at its other end would
  // hold the program forever. Regular files ignore O_NONBLOCK.
  int fd = platform_open(path, O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  // One byte past the bound tells a file that goes on from one that ends
  // there; a read error ends the file where it stopped, as it ended fgets.
  // Read a piece at a time, a small file costs only its own bytes.
  const size_t wanted = static_cast<size_t>(SETTINGS_FILE_BYTES) + 1;
  char piece[4096];
  while (file->bytes.size() < wanted) {
    const size_t left = wanted - file->bytes.size();
    ssize_t n = read(fd, piece, left < sizeof piece ? left : sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    file->bytes.append(piece, static_cast<size_t>(n));
  }
  close(fd);
  if (file->bytes.size() == wanted) {
    // Only whole lines count: the one the bound cuts is not read at all,
    // neither its pieces before the bound.
    file->cut = true;
    const size_t end = file->bytes.rfind('\n', static_cast<size_t>(SETTINGS_FILE_BYTES) - 1);
    file->bytes.resize(end == std::string::npos ? 0 : end + 1);
  }
  return true;
}

bool next_settings_line(SettingsFile* file, char* line) {
  const size_t left = file->bytes.size() - file->next;
  if (left == 0) return false;
  size_t length = left < static_cast<size_t>(SETTINGS_LINE_BYTES - 1) ? left : SETTINGS_LINE_BYTES - 1;
  const char* start = file->bytes.data() + file->next;
  if (const void* end = memchr(start, '\n', length))
    length = static_cast<size_t>(static_cast<const char*>(end) - start) + 1;
  memcpy(line, start, length);
  line[length] = '\0';
  file->next += length;
  return true;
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
