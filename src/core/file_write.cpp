// Files written whole before they take their name: the copy onto an existing
// file and the settings file. The new bytes go to a file of their own beside
// the one they replace, reach the card, and only then take its name, so that
// a copy or a save cut off half way (a full card, a source that can no
// longer be read, the battery) leaves the old file as it was. Only in a
// folder that refuses new files is a file written in place.
#include "core/file_write.h"

#include "core/text.h"
#include "platform/platform.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

const int PARTIAL_TRIES = 1000;

// The name a file has while it is being written: its own name and a word
// that says what it is, so that a user who finds one after a power cut
// knows it can go. A name too long to take the word gets the word alone.
std::string partial_name(const std::string& name, int n) {
  const std::string word = "vorpex-partial-" + format_int(n);
  if (name.size() + 1 + word.size() > NAME_MAX) return word;
  return name + "." + word;
}

// The rename is an entry of the folder: syncing the folder puts it on the
// card too. The file is complete under its name already when this fails,
// so the outcome does not change.
void sync_folder(const std::string& folder) {
  int fd = platform_open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

} // namespace

bool begin_file_write(const std::string& path, unsigned rules, FileWrite* w) {
  w->name = path;
  w->partial.clear();
  w->fd = -1;
  w->made = false;
  struct stat status;
  bool keep_mode = false;
  mode_t mode = 0;
  if (lstat(path.c_str(), &status) != 0) {
    // Anything but "no such entry" (a file where a folder should be, a
    // name too long) leaves nowhere to write.
    if (errno != ENOENT) return false;
    if (rules & WRITE_NEW_NAME_IN_PLACE) {
      w->fd = platform_open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      w->made = w->fd >= 0;
      return w->made;
    }
  } else if (S_ISLNK(status.st_mode)) {
    struct stat target;
    if (stat(path.c_str(), &target) == 0) {
      // A link to a file: the file is replaced and the link keeps leading
      // to it, as writing through the link would. A link to a folder, a
      // pipe or a device is refused, as writing through it would be.
      if (!S_ISREG(target.st_mode)) return false;
      char* real = realpath(path.c_str(), NULL);
      if (!real) return false;
      w->name = real;
      free(real);
      keep_mode = true;
      mode = target.st_mode;
    } else if (!(rules & WRITE_OVER_OTHER_LINKS)) {
      return false;
    }
    // A link that leads nowhere is replaced itself: it is never followed
    // to make a file somewhere else.
  } else if (S_ISREG(status.st_mode)) {
    keep_mode = true;
    mode = status.st_mode;
  } else {
    return false; // a folder, a pipe, a device: nothing a file may replace
  }
  // A file its owner made read-only is not replaced: writing it is refused,
  // and so is the file that would take its place.
  if (keep_mode && access(w->name.c_str(), W_OK) != 0) return false;
  const std::string folder = folder_of(w->name);
  const std::string name = w->name.substr(folder.size());
  for (int n = 1; n <= PARTIAL_TRIES && w->fd < 0; n++) {
    w->partial = folder + partial_name(name, n);
    w->fd = platform_open(w->partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (w->fd < 0 && errno != EEXIST) break;
  }
  if (w->fd < 0) {
    // A folder that refuses new files may still let its files be written:
    // the file is then written in place, as nothing else can be. A full
    // card or any other refusal writes nothing.
    if (!keep_mode || errno != EACCES) return false;
    w->partial.clear();
    w->fd = platform_open(w->name.c_str(), O_WRONLY | O_TRUNC, 0);
    return w->fd >= 0;
  }
  w->made = true;
  // The replaced file's permissions stay, as they did when it was written
  // in place. A card that keeps no permissions refuses, which changes
  // nothing.
  if (keep_mode) (void)fchmod(w->fd, mode & 0777);
  return true;
}

bool write_file_bytes(FileWrite* w, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = write(w->fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool end_file_write(FileWrite* w, bool ok) {
  // The card may be switched off right after: the bytes must be on it
  // before the file takes its name.
  if (fsync(w->fd) != 0) ok = false;
  if (close(w->fd) != 0) ok = false;
  w->fd = -1;
  const std::string& written = w->partial.empty() ? w->name : w->partial;
  if (ok && !w->partial.empty() && rename(w->partial.c_str(), w->name.c_str()) != 0) ok = false;
  if (!ok) {
    if (w->made) unlink(written.c_str());
    return false;
  }
  if (!w->partial.empty()) sync_folder(folder_of(w->name));
  return true;
}
