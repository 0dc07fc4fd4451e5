// Files written whole before they take their name: the new bytes go to a
// file of their own beside the one they replace, reach the card, and only
// then take its name.
#pragma once

#include <stddef.h>
#include <string>

// Tries of a partial name (numbers 1 to PARTIAL_TRIES) before giving up.
const int PARTIAL_TRIES = 1000;
// The name a file has while it is being written (or an entry while it is
// renamed in two steps): its own name and a word that says what it is, so
// that a user who finds one after a power cut knows what it was. A name too
// long to take the word gets the word alone.
std::string partial_name(const std::string& name, int n);

// A file being written whole before it takes its name.
struct FileWrite {
  std::string name;    // the name the finished file takes
  std::string partial; // the name it is written under until then; empty when written under name
  int fd;              // open for writing
  bool made;           // the file written was made by the write: removed when it fails
};
// Rules of begin_file_write.
const unsigned WRITE_OVER_OTHER_LINKS = 2; // a link that leads to no file is replaced (else refused)
// Starts writing the file that path names. A new name, an existing file, or
// the file a link leads to, is written as a new file beside it (a name of its own,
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
// Changes of the card's folders made to reach the card before the program
// reports them done. On FAT an entry's first cluster and size are written
// with the entry's own inode, which fsync of the entry writes; its name, and
// the removal of an old one, are in its folder, which fsync of the folder
// does not write on Linux's vfat (it writes the allocation table alone, so
// that a deleted file's entry stayed on the card with its clusters free):
// only a sync of the card writes them. So the entry goes first (a moved
// file is then whole under its new name before its old name goes), then
// the card. Failures change no outcome: the change is made; only its way
// to the card is not sure.
// sync_card writes everything the kernel holds for the card and then has
// the card itself keep it, should it hold writes in a cache of its own:
// place is a file or folder on that card.
void sync_card(const std::string& place);
void sync_entry(const std::string& path);
// sync_entry, then sync_card.
void sync_change(const std::string& path);
// Removes the file at path and puts its removal on the card before it
// returns true: first the folder's entry, then the file's clusters, free.
// Unlinked and freed at once, a sync could write the allocation table free
// before the entry was marked deleted, and a power cut between the two
// would leave an entry on free clusters, which fsck.vfat cuts to an empty
// file. folder is the one that holds it, synced in its place (the file's
// name leads nowhere once it is removed). False when the file could not be
// removed; nothing changed then.
bool remove_file_synced(const std::string& path, const std::string& folder);
