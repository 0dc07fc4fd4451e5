/*
 * Turns a log image into a list of entries plus one string with all their bytes, and copies single
 * entries from there onto a card image in memory. Each entry keeps only an offset into that
 * string, so it must be applied with the WriteLog it was read into. logged_mark gives an index
 * into the entries, which tells a caller how far to replay.
 */
#include "support/write_log.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uint64_t LOG_MAGIC = 0x6A736677736872ULL;
const uint64_t LOG_VERSION = 1;
// The header of an entry: four 64-bit numbers.
const size_t ENTRY_HEADER = 32;
// The largest sector a block device has.
const uint64_t MAX_SECTOR_BYTES = 65536;

uint64_t little_endian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | p[i];
  return v;
}

// pread may return less than asked, so it is repeated from where it stopped; an error or the end
// of the file fails the whole read.
bool read_at(int fd, uint64_t at, size_t size, std::string* to) {
  to->resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t got = pread(fd, &(*to)[done], size - done, static_cast<off_t>(at + done));
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

} // namespace

// Clears the log first; after a failure it may still hold the entries read until then.
bool read_write_log(const std::string& log_image, WriteLog* log, std::string* why) {
  log->entries.clear();
  log->data.clear();
  const int fd = open(log_image.c_str(), O_RDONLY);
  if (fd < 0) {
    *why = "the log image cannot be opened";
    return false;
  }
  std::string sector;
  bool ok = read_at(fd, 0, 28, &sector);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(sector.data());
  if (!ok || little_endian(s, 8) != LOG_MAGIC || little_endian(s + 8, 8) != LOG_VERSION) {
    close(fd);
    *why = "the log image holds no log (no super block)";
    return false;
  }
  const uint64_t count = little_endian(s + 16, 8);
  log->sector_size = static_cast<uint32_t>(little_endian(s + 24, 4));
  const uint64_t size = log->sector_size;
  // The lower bound also refuses 0, which would pass the test for a multiple of 512 and be a
  // divisor below.
  if (size < ENTRY_HEADER + 1 || size % 512 != 0 || size > MAX_SECTOR_BYTES) {
    close(fd);
    *why = "the log's sector size is not one of a card";
    return false;
  }
  // The image's own size bounds what an entry may claim to carry.
  struct stat st;
  const uint64_t image_bytes = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  uint64_t at = size;
  for (uint64_t i = 0; ok && i < count; i++) {
    ok = read_at(fd, at, static_cast<size_t>(size), &sector);
    if (!ok) break;
    // Taken anew for each entry, as the resize in read_at may move the buffer.
    s = reinterpret_cast<const unsigned char*>(sector.data());
    LoggedWrite w;
    w.sector = little_endian(s, 8);
    w.sectors = little_endian(s + 8, 8);
    w.flags = little_endian(s + 16, 8);
    const uint64_t mark_length = little_endian(s + 24, 8);
    w.data = log->data.size();
    if (w.flags & LOGGED_MARK) {
      // The name cannot run past its header sector: with 512-byte sectors, at most 480 bytes.
      const size_t n = static_cast<size_t>(mark_length < size - ENTRY_HEADER ? mark_length : size - ENTRY_HEADER);
      w.mark.assign(sector, ENTRY_HEADER, n);
      w.mark.resize(strnlen(w.mark.c_str(), n));
    }
    at += size;
    // A discard names sectors but carries none of their bytes.
    if (w.sectors && !(w.flags & LOGGED_DISCARD)) {
      // Dividing what is left avoids a product that could overflow: at byte 1024 of a 4096-byte
      // image, 512-byte sectors leave room for 6.
      ok = at <= image_bytes && w.sectors <= (image_bytes - at) / size;
      if (!ok) break;
      std::string bytes;
      ok = read_at(fd, at, static_cast<size_t>(w.sectors * size), &bytes);
      log->data += bytes;
      at += w.sectors * size;
    }
    log->entries.push_back(w);
  }
  close(fd);
  if (!ok) {
    *why = "the log image ends before its last entry";
    return false;
  }
  // Every entry the super block counts, none dropped on the way.
  if (log->entries.size() != count) {
    *why = "read " + std::to_string(log->entries.size()) + " entries of the " + std::to_string(count) +
           " the log's super block counts";
    return false;
  }
  return true;
}

long logged_mark(const WriteLog& log, const std::string& name) {
  for (size_t i = 0; i < log.entries.size(); i++)
    if ((log.entries[i].flags & LOGGED_MARK) && log.entries[i].mark == name) return static_cast<long>(i);
  return -1;
}

bool writes_bytes(const LoggedWrite& w) { return w.sectors > 0 && !(w.flags & (LOGGED_DISCARD | LOGGED_MARK)); }

void apply_logged_write(const WriteLog& log, const LoggedWrite& w, std::string* image) {
  if (!writes_bytes(w)) return;
  const uint64_t at = w.sector * log.sector_size, size = w.sectors * log.sector_size;
  if (at >= image->size()) return;
  // Cuts a write at the image's end, so the image never grows: 1024 bytes at 1536 of a 2048-byte
  // image copy only 512.
  const uint64_t n = size < image->size() - at ? size : image->size() - at;
  memcpy(&(*image)[static_cast<size_t>(at)], log.data.data() + w.data, static_cast<size_t>(n));
}
