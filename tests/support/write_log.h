// The log of every write a card received, as device-mapper's log-writes
// target keeps it on its log device (see KernelCard::log_every_write), read
// on the host and replayed onto a copy of the card as it was: the card as a
// power cut after any one of those writes would have left it.
//
// The log image: a super block in sector 0 (magic, version, number of
// entries, sector size; little-endian), then each entry from a sector
// boundary: a header sector (first sector written, sectors written, flags,
// length of a mark's name, which follows the header's 32 bytes) and the
// sectors of the bytes written.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

const uint64_t LOGGED_FLUSH = 1;
const uint64_t LOGGED_FUA = 2;
const uint64_t LOGGED_DISCARD = 4;
const uint64_t LOGGED_MARK = 8;
const uint64_t LOGGED_METADATA = 16;

struct LoggedWrite {
  uint64_t sector;  // the first sector of the card written
  uint64_t sectors; // sectors written: none for a flush, a discard or a mark
  uint64_t flags;
  size_t data;      // where its bytes start in WriteLog::data
  std::string mark; // a mark's name
};

struct WriteLog {
  uint32_t sector_size;
  std::vector<LoggedWrite> entries; // in the log's order
  std::string data;                 // the bytes of every write, one after the other
};

// Reads a log image; false, with why, when it is not one, when it ends
// before its last entry or when fewer entries were read than its super
// block counts.
bool read_write_log(const std::string& log_image, WriteLog* log, std::string* why);
// The entry of the first mark of that name, -1 when the log has none.
long logged_mark(const WriteLog& log, const std::string& name);
// Whether the entry puts bytes on the card.
bool writes_bytes(const LoggedWrite& w);
// Puts the entry's bytes onto a card image held in memory (a discard, a
// flush or a mark changes nothing).
void apply_logged_write(const WriteLog& log, const LoggedWrite& w, std::string* image);
