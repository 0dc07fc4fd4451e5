/*
 * Makes repeatable input for the measurements and compares results with what was expected. The
 * entry table is filled in memory, while the folder and file makers write real data to disk.
 * Random content comes from a std::mt19937 seeded by the caller, so one seed repeats one sequence
 * of draws, and adding or moving a draw changes everything after it. Folder and file names are
 * joined by plain concatenation, so folder arguments must end in "/".
 */
#include "bench_support.h"

#include "model/entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <utility>

void fill_random_table(uint32_t seed) {
  std::mt19937 random(seed);
  // A pool of 400 names of 1 to 24 bytes over a few letters: about twenty
  // entries share each name, and names often share long beginnings.
  static const char letters[] = "aAbBzZ0_.";
  std::vector<std::string> pool;
  for (int k = 0; k < 400; k++) {
    int length = 1 + static_cast<int>(random() % 24);
    std::string name;
    for (int c = 0; c < length; c++) name += letters[random() % (sizeof letters - 1)];
    pool.push_back(name);
  }
  // The repeats are weights: of ten slots five are files, two are folders, and the other three
  // kinds have one each.
  const EntryKind kinds[] = {kind_file,   kind_file,   kind_file,  kind_file, kind_file,
                             kind_folder, kind_folder, kind_other, kind_fifo, kind_link};
  entries.count = 0;
  entries.file_count = 0;
  entries.folder_count = 0;
  for (int i = 0; i < ENTRY_CAPACITY; i++) {
    EntryKind kind = kinds[random() % 10];
    // The first two rows are "." and "..", folders whatever was drawn. They are left out of
    // folder_count below, so the caller adds 2 when it orders the table.
    if (i < 2) kind = kind_folder;
    entries.name[i] = i == 0 ? std::string(".") : i == 1 ? std::string("..") : pool[random() % pool.size()];
    entries.name_length[i] = static_cast<int32_t>(entries.name[i].size());
    entries.kind[i] = kind;
    // Sizes run from 0 to 63, so a full table has many ties for a sort by size to settle.
    entries.size[i] = static_cast<uint32_t>(random() % 64);
    entries.mark[i] = MARK_NONE;
    if (kind == kind_file) entries.file_count++;
    if (kind == kind_folder && i >= 2) entries.folder_count++;
    entries.count++;
  }
}

// The table must have been ordered before this call. Only as many positions as expected holds are
// compared, so an empty list gives -1.
int first_difference(const std::vector<int32_t>& expected) {
  for (int p = 0; p < static_cast<int>(expected.size()); p++)
    if (display_order[p] != expected[p]) return p;
  return -1;
}

std::string make_temp_folder(const std::string& base) {
  std::string pattern = base;
  if (pattern.empty()) pattern = "/tmp";
  if (pattern.back() != '/') pattern += '/';
  pattern += "vorpex-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so it needs a writable buffer with its own terminating
  // zero.
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  if (!mkdtemp(text.data())) return std::string();
  return std::string(text.data()) + "/";
}

bool write_text(const std::string& path, const std::string& text) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  // close comes first in the condition so that the descriptor is released even when the write
  // failed or was short.
  return close(fd) == 0 && ok;
}

bool make_folder_of_files(const std::string& folder, int count, uint32_t seed) {
  // An existing folder makes this fail, so new files don't mix with older ones.
  if (mkdir(folder.c_str(), 0755) != 0) return false;
  std::mt19937 random(seed);
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-";
  static const char* const endings[] = {".txt", ".png", ".mp3", ".gpe", ".dat", ".ogg", ".zip", ".jpg"};
  for (int k = 0; k < count; k++) {
    int length = 5 + static_cast<int>(random() % 56); // 5 to 60 bytes
    // Random letters, then five digits of the number that keep the names
    // apart, then an ending now and then.
    const char* ending = random() % 2 ? endings[random() % 8] : "";
    // With length 9 and ".txt" no letters remain and the name is "00012.txt". With length 8 the
    // result is -1, so the ending is dropped and three letters precede the digits.
    int letters_wanted = length - 5 - static_cast<int>(strlen(ending));
    if (letters_wanted < 0) {
      ending = "";
      letters_wanted = length - 5;
    }
    std::string name;
    for (int c = 0; c < letters_wanted; c++) name += letters[random() % (sizeof letters - 1)];
    if (!name.empty() && name[0] == ' ') name[0] = 'x';
    char number[16];
    // The number stays at five digits for k below 100000; beyond that, names could pass 60 bytes.
    snprintf(number, sizeof number, "%05d", k);
    name += number;
    name += ending;
    // About two thirds of the files are empty; the others get 0 to 1999 bytes.
    std::string bytes(random() % 3 == 0 ? random() % 2000 : 0, 'v');
    if (!write_text(folder + name, bytes)) return false;
  }
  return true;
}

bool make_folder_of_first_names(const std::string& folder, const std::string& from, int count) {
  if (mkdir(folder.c_str(), 0755) != 0) return false;
  std::vector<std::string> names;
  if (DIR* d = opendir(from.c_str())) {
    while (struct dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  // readdir gives names in no particular order, so they are sorted before the first count are
  // taken.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
  if (static_cast<int>(names.size()) < count) return false;
  for (int k = 0; k < count; k++) {
    struct stat status;
    if (stat((from + names[k]).c_str(), &status) != 0) return false;
    // Only the size is carried over: the new file is filled with 'v', whatever the source holds.
    if (!write_text(folder + names[k], std::string(static_cast<size_t>(status.st_size), 'v'))) return false;
  }
  return true;
}

bool write_random_file(const std::string& path, uint64_t bytes, uint32_t seed) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::mt19937 random(seed);
  std::vector<uint32_t> block(65536 / 4);
  bool ok = true;
  for (uint64_t done = 0; ok && done < bytes;) {
    for (uint32_t& w : block) w = random();
    // The last block may be partial: 3146962 bytes make 48 blocks of 65536 and one of 1234. Zero
    // bytes skip the loop and leave an empty file.
    size_t part = bytes - done < 65536 ? static_cast<size_t>(bytes - done) : 65536;
    ok = write(fd, block.data(), part) == static_cast<ssize_t>(part);
    done += part;
  }
  if (fsync(fd) != 0) ok = false;
  return close(fd) == 0 && ok;
}

bool same_bytes(const std::string& a, const std::string& b) {
  int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC);
  int fb = open(b.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = fa >= 0 && fb >= 0;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  while (same) {
    ssize_t ga = read(fa, ba.data(), ba.size());
    // The second file is asked for as many bytes as the first gave. At the end of the first, one
    // more byte is requested, so a longer second file counts as different.
    ssize_t gb = ga > 0 ? read(fb, bb.data(), static_cast<size_t>(ga)) : read(fb, bb.data(), 1);
    if (ga < 0 || gb != (ga > 0 ? ga : 0)) same = false;
    else if (ga == 0) break;
    else if (memcmp(ba.data(), bb.data(), static_cast<size_t>(ga)) != 0) same = false;
  }
  if (fa >= 0) close(fa);
  if (fb >= 0) close(fb);
  return same;
}
