// Files written whole before they take their name: the new bytes go to a
// file of their own beside the one they replace, reach the card, and only
// then take its name.
#pragma once

#include <stddef.h>
#include <string>

// A file being written whole before it takes its name.
struct FileWrite {
  std::string name;    // the name the finished file takes
  std::string partial; // the name it is written under until then; empty when written under name
  int fd;              // open for writing
  bool made;           // the file written was made by the write: removed when it fails
};
// Rules of begin_file_write.
const unsigned WRITE_NEW_NAME_IN_PLACE = 1; // a name nothing has is created and written directly
const unsigned WRITE_OVER_OTHER_LINKS = 2;  // a link that leads to no file is replaced (else refused)
// Starts writing the file that path names. An existing file, or the file a
// link leads to, is written as a new file beside it (a name of its own,
// created exclusively) that replaces it at the end, or in place when the
// folder refuses new files for want of permission; a file that may not be
// written, a folder, a pipe, a device or a link to one of them is never
// replaced. Returns false when nothing could be opened for writing.
bool begin_file_write(const std::string& path, unsigned rules, FileWrite* w);
bool write_file_bytes(FileWrite* w, const char* data, size_t size);
// Ends the write: when ok and the bytes reach the card, the file takes its
// name (replacing the old one) and true is returned; otherwise what was
// written is removed, the old file stays as it was, and false is returned.
bool end_file_write(FileWrite* w, bool ok);
