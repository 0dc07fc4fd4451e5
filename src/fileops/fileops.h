// The tools that change the file system, each with its dialog. Each returns
// 1 when the file system changed, 0 otherwise.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string>

constexpr int COPY_CHUNK = 4096;

int paste_copy_dialog();
int paste_move_dialog();
int delete_dialog(int32_t entry);
int new_folder_dialog();
int rename_dialog(int32_t entry);

// Whether anything, of any kind, is at path (a link counts, even a broken
// one): what a rename or a copy would replace.
bool path_exists(const std::string& path);
// Copies the bytes of a regular file. A new name is created and written;
// an existing file (or the file a link leads to) is replaced only once the
// whole copy is on the card. Returns 1 when every byte reached the card;
// otherwise nothing is left of what it wrote, an existing file keeps its
// bytes, and it returns 0.
int copy_file(const std::string& source, const std::string& destination);

// A file being written whole before it takes its name.
struct FileWrite {
  std::string name;    // the name the finished file takes
  std::string partial; // the name it is written under until then; empty when written under name
  int fd;              // open for writing
};
// Rules of begin_file_write.
constexpr unsigned WRITE_NEW_NAME_IN_PLACE = 1; // a name nothing has is created and written directly
constexpr unsigned WRITE_OVER_OTHER_LINKS = 2;  // a link that leads to no file is replaced (else refused)
// Starts writing the file that path names. An existing file, or the file a
// link leads to, is written as a new file beside it (a name of its own,
// created exclusively) that replaces it at the end; a folder, a pipe or a
// device is never replaced. Returns false when nothing could be created.
bool begin_file_write(const std::string& path, unsigned rules, FileWrite* w);
bool write_file_bytes(FileWrite* w, const char* data, size_t size);
// Ends the write: when ok and the bytes reach the card, the file takes its
// name (replacing the old one) and true is returned; otherwise what was
// written is removed, the old file stays as it was, and false is returned.
bool end_file_write(FileWrite* w, bool ok);
