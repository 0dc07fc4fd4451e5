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

std::string partial_name(const std::string& name, int n) {
  const std::string word = "vorpex-partial-" + format_int(n);
  if (name.size() + 1 + word.size() > NAME_MAX) return word;
  return name + "." + word;
}

namespace {

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

} // namespace

// sync() writes every buffer the kernel holds dirty, but a card with a
// write cache (a card reader, a newer card) may still lose what it has not
// put on its flash when the power goes. Today's Linux has such a card keep
// its cache with a flush, which its vfat sends on every fsync of a file or
// folder, whether anything was left to write or not, and on no sync(): vfat
// has no sync_fs. So after the sync, an fsync of an entry on the card has
// the card keep everything the sync wrote. The console's Linux 2.4 has no
// cache flushes at all, nor cards that need them (a write is on its card
// once it is done): there the fsync writes the entry's inode and the card's
// dirty buffers, which the sync has just written, and changes nothing.
void sync_card(const std::string& place) {
  sync();
  sync_entry(place);
}

void sync_entry(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return;
  // Only files and folders have an entry of their own to write; a pipe is
  // never opened (O_NONBLOCK, should one take the name meanwhile).
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return;
  int fd = platform_open(path.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

void sync_change(const std::string& path) {
  sync_entry(path);
  sync_card(path);
}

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
    // A new name is written under a name of its own too: a power cut in
    // the middle, on a slow card, would otherwise leave the part written
    // under the name (once the kernel had written the file's entry).
    if (errno != ENOENT) return false;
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

// The order that keeps a file whole when the power goes, on the kernels
// the program runs on (the console's Linux 2.4 and today's Linux):
//  1. fsync of the new file under its partial name, then sync of the
//     card: its bytes, its clusters in the allocation table and its entry
//     (with its name) reach the card.
//  2. The old file is opened and held: while it is open, the kernel frees
//     none of its clusters, whatever the rename does to its entry.
//  3. rename onto the name. FAT's rename onto an existing name keeps the
//     old entry's place and makes it the new file's, but writes the new
//     file's first cluster and size into that entry only when the file's
//     inode is written back, up to half a minute later (both kernels).
//  4. fsync of the new file again, through the descriptor kept open: its
//     inode is written, so the entry under the name now points at the new
//     clusters, on the card (Linux 2.4's fsync writes the inode and every
//     dirty buffer of the card; today's writes the sector of the inode's
//     entry and the allocation table).
//  5. The old file is let go: only now are its clusters freed, after
//     nothing on the card points at them any more.
//  6. sync of the card: the partial name's entry, removed by the rename,
//     is removed on the card too, and the old clusters are free there.
// Each sync of the card ends with a flush of its cache (sync_card), so
// that on a card with a write cache too nothing of a step reaches the card
// after the next step's writes.
// Without 2 and 4, the rename freed the old clusters at once and a sync
// wrote the entry still holding the old first cluster and size with those
// clusters free: after a cut, fsck.vfat left the file empty, and
// without fsck the next file written took its clusters. A power cut now
// leaves the old file or the new one under the name (and at most a partial
// file beside it, or clusters of no file, which fsck.vfat gathers into a
// file of its own).
bool end_file_write(FileWrite* w, bool ok) {
  if (fsync(w->fd) != 0) ok = false;
  if (ok && !w->partial.empty()) {
    // The partial name whole on the card too, should the power go now.
    sync_card(w->partial);
    const int old = platform_open(w->name.c_str(), O_RDONLY | O_NONBLOCK, 0);
    const bool renamed = rename(w->partial.c_str(), w->name.c_str()) == 0;
    // The file is complete under its name when these fail: the outcome
    // does not change.
    if (renamed) (void)fsync(w->fd);
    if (old >= 0) close(old);
    if (renamed) sync_card(w->name);
    close(w->fd);
    w->fd = -1;
    if (!renamed && w->made) unlink(w->partial.c_str());
    return renamed;
  }
  if (close(w->fd) != 0) ok = false;
  w->fd = -1;
  const std::string& written = w->partial.empty() ? w->name : w->partial;
  if (!ok) {
    if (w->made) unlink(written.c_str());
    return false;
  }
  // A new file's entry: its long name may lie in a sector of the folder
  // that the file's own fsync does not write.
  sync_card(written);
  return true;
}

bool remove_file_synced(const std::string& path, const std::string& folder) {
  // The file is held open across its unlink: the kernel frees its clusters
  // only when the last user lets it go. So the entry's removal reaches the
  // card first, then the clusters are let go and reach the card free.
  // (O_NONBLOCK: should a pipe have taken the name meanwhile, the open
  // never waits.)
  const int held = platform_open(path.c_str(), O_RDONLY | O_NONBLOCK, 0);
  const bool removed = unlink(path.c_str()) == 0;
  if (removed) sync_card(folder);
  if (held >= 0) close(held);
  if (removed) sync_card(folder);
  return removed;
}
