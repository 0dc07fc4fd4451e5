// The directory scan: reads the current folder into the entry table,
// describes every entry (kind, icon, size, date and time) and orders them.
#include "model/entries.h"

#include "core/browsing.h"
#include "core/settings_record.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/associations.h"

#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

EntryTable entries;
int32_t display_order[ENTRY_CAPACITY];

EntryKind kind_of_mode(uint32_t mode) {
  const mode_t type = static_cast<mode_t>(mode);
  if (S_ISREG(type)) return kind_file;
  if (S_ISDIR(type)) return kind_folder;
  if (S_ISLNK(type)) return kind_link;
  if (S_ISCHR(type)) return kind_char_device;
  if (S_ISBLK(type)) return kind_block_device;
  if (S_ISFIFO(type)) return kind_fifo;
  if (S_ISSOCK(type)) return kind_socket;
  return kind_other;
}

const Message column_messages[] = {MSG_SIZE, MSG_DATE, MSG_TIME};
TABLE_HOLDS_ONE_ROW_EACH(column_messages, SECOND_COLUMN_COUNT);

Message column_message(uint8_t column_2) {
  return column_messages[column_2 < SECOND_COLUMN_COUNT ? column_2 : static_cast<uint8_t>(COLUMN_TIME)];
}

namespace {

// Name endings with an icon of their own, in lower case. A name ends with
// one when its last three bytes are the ending in lower case, in upper case,
// or with only the first letter upper case.
struct TypeEnding {
  char ending[4];
  uint8_t icon;
};
const TypeEnding type_endings[] = {
    {"gpe", icon_program}, {"gpu", icon_utility}, {"wav", icon_audio}, {"mp3", icon_audio}, {"ogg", icon_audio},
    {"avi", icon_video},   {"mpg", icon_video},   {"ogm", icon_video}, {"bmp", icon_image}, {"jpg", icon_image},
    {"png", icon_image},   {"txt", icon_text},    {"rtf", icon_text},  {"odt", icon_text},
};

bool ends_in_form(const char* tail, const char* lower) {
  // The endings of the table are ASCII letters and digits: toupper of the C
  // locale gives their upper case.
  char upper[3];
  for (int i = 0; i < 3; i++) upper[i] = static_cast<char>(toupper(static_cast<unsigned char>(lower[i])));
  bool rest_lower = tail[1] == lower[1] && tail[2] == lower[2];
  bool rest_upper = tail[1] == upper[1] && tail[2] == upper[2];
  if (tail[0] == lower[0]) return rest_lower;
  if (tail[0] == upper[0]) return rest_lower || rest_upper;
  return false;
}

uint8_t file_icon(const std::string& name) {
  if (name.size() <= 4) return icon_generic;
  const char* tail = name.c_str() + name.size() - 3;
  uint8_t icon = icon_generic;
  for (size_t k = 0; k < count_of(type_endings); k++) {
    if (ends_in_form(tail, type_endings[k].ending)) {
      icon = type_endings[k].icon;
      break;
    }
  }
  for (int i = 0; i < associations.count; i++)
    if (strcmp(tail, associations.extension[i]) == 0) icon = icon_associated;
  return icon;
}

// Two decimal digits of v, 0 to 99 (tm fields of a date and a time).
void put_two_digits(char* at, int v) {
  at[0] = static_cast<char>('0' + v / 10);
  at[1] = static_cast<char>('0' + v % 10);
}

// Fills the description of entry i, whose name is set, from its status with
// links followed: the status of folder + name, where folder is empty when
// the program works inside the scanned folder (path holds the full path
// otherwise).
void describe_entry(const std::string& folder, std::string* path, int i) {
  entries.kind[i] = kind_other;
  entries.icon[i] = icon_generic;
  entries.size[i] = 0;
  entries.date_text[i][0] = '\0';
  entries.time_text[i][0] = '\0';
  struct stat status;
  const char* name = entries.name[i].c_str();
  if (!folder.empty()) {
    *path = folder;
    *path += entries.name[i];
    name = path->c_str();
  }
  if (stat(name, &status) != 0) return;

  // A size beyond what 32 bits hold (a sparse file, a card of another
  // file system) shows as the largest they hold rather than wrapping. The
  // folder's total goes on adding sizes modulo 2^32, as it always has.
  const unsigned long long size = status.st_size > 0 ? static_cast<unsigned long long>(status.st_size) : 0;
  entries.size[i] = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
  entries.total_size += static_cast<uint32_t>(size);
  entries.kind[i] = kind_of_mode(status.st_mode);
  switch (entries.kind[i]) {
  case kind_file:
    entries.file_count++;
    if (entries.name_length[i] > entries.longest_file_name) entries.longest_file_name = entries.name_length[i];
    entries.icon[i] = file_icon(entries.name[i]);
    break;
  case kind_folder:
    if (i == SELF_ENTRY) {
      entries.icon[i] = icon_self;
    } else if (i == PARENT_ENTRY) {
      entries.icon[i] = icon_parent;
    } else {
      entries.icon[i] = icon_folder;
      entries.folder_count++;
    }
    break;
  default: entries.icon[i] = icon_generic; break;
  }

  time_t modified = status.st_mtime;
  struct tm local;
  if (!localtime_r(&modified, &local)) return;
  int first = settings.date_format ? local.tm_mday : local.tm_mon + 1;
  int second = settings.date_format ? local.tm_mon + 1 : local.tm_mday;
  int year = local.tm_year + 1900;
  // Written digit by digit: snprintf cost more than the status read itself.
  // Month, day, hour, minute and second always take two digits; a year
  // outside 0..9999 takes the formatted way (cut to the field's 10 bytes).
  char* date = entries.date_text[i];
  if (year >= 0 && year <= 9999) {
    put_two_digits(date, first);
    date[2] = ' ';
    put_two_digits(date + 3, second);
    date[5] = ' ';
    put_two_digits(date + 6, year / 100);
    put_two_digits(date + 8, year % 100);
    date[10] = '\0';
  } else {
    char text[64];
    snprintf(text, sizeof text, "%02d %02d %04d", first, second, year);
    snprintf(date, sizeof entries.date_text[i], "%.10s", text);
  }
  char* clock = entries.time_text[i];
  put_two_digits(clock, local.tm_hour);
  clock[2] = ':';
  put_two_digits(clock + 3, local.tm_min);
  clock[5] = ':';
  put_two_digits(clock + 6, local.tm_sec);
  clock[8] = '\0';
}

void add_entry(const std::string& folder, std::string* path, const char* name) {
  int i = entries.count;
  entries.name[i] = name;
  entries.name_length[i] = static_cast<int32_t>(entries.name[i].size());
  describe_entry(folder, path, i);
  entries.count++;
}

// Starts a new listing, empty.
void reset_table() {
  entries.listing++;
  entries.longest_file_name = 0;
  entries.count = 0;
  entries.file_count = 0;
  entries.folder_count = 0;
  entries.total_size = 0;
}

} // namespace

namespace {

// Fills the table from the open listing of the folder shown.
void fill_table(DIR* dir) {
  const int previous = entries.count;
  reset_table();
  // Each entry's status is read by its name alone from inside the folder,
  // as the program cannot name the open folder in the call (Linux 2.4 has
  // no fstatat): no full path to build, and none to grow past the system's
  // limit. The program goes back to its start directory after; where it
  // cannot go in and back, the full path is used.
  int back = platform_open(".", O_RDONLY | O_DIRECTORY, 0);
  std::string folder = current_path;
  std::string path;
  if (back >= 0 && fchdir(dirfd(dir)) == 0) folder.clear();
  // The folder itself and its parent are always SELF_ENTRY and
  // PARENT_ENTRY, whatever order the file system lists them in.
  add_entry(folder, &path, ".");
  add_entry(folder, &path, "..");
  long left_out = 0;
  while (struct dirent* d = readdir(dir)) {
    if (strcmp(d->d_name, ".") == 0 || strcmp(d->d_name, "..") == 0) continue;
    if (entries.count == ENTRY_CAPACITY) {
      left_out++;
      continue;
    }
    add_entry(folder, &path, d->d_name);
  }
  closedir(dir);
  if (folder.empty() && fchdir(back) != 0) perror("fchdir");
  if (back >= 0) close(back);
  if (left_out > 0)
    printf("dossier %s : %ld noms au-dela de %d ignores\n", current_path.c_str(), left_out, ENTRY_CAPACITY);
  for (int i = entries.count; i < previous; i++) std::string().swap(entries.name[i]);

  for (int i = 0; i < entries.count; i++) entries.mark[i] = MARK_NONE;
  order_entries(settings.sort, entries.count, entries.file_count, FIRST_CONTENT_ENTRY + entries.folder_count);
}

// The folder shown can no longer be read (its card was pulled out, another
// program removed it): the listing keeps only the folder itself and its
// parent, so that the user can read it again or go up.
void list_unreadable_folder() {
  const int previous = entries.count;
  reset_table();
  const char* const names[FIRST_CONTENT_ENTRY] = {".", ".."};
  for (int i = SELF_ENTRY; i < FIRST_CONTENT_ENTRY; i++) {
    entries.name[i] = names[i];
    entries.name_length[i] = static_cast<int32_t>(entries.name[i].size());
    entries.kind[i] = kind_folder;
    entries.icon[i] = i == SELF_ENTRY ? icon_self : icon_parent;
    entries.size[i] = 0;
    entries.date_text[i][0] = '\0';
    entries.time_text[i][0] = '\0';
    entries.mark[i] = MARK_NONE;
    display_order[i] = i;
  }
  entries.count = FIRST_CONTENT_ENTRY;
  for (int i = entries.count; i < previous; i++) std::string().swap(entries.name[i]);
}

DIR* open_folder(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (!dir) printf("impossible d'ouvrir le dossier %s\n", path.c_str());
  return dir;
}

} // namespace

void scan_directory() {
  if (DIR* dir = open_folder(current_path)) fill_table(dir);
  else list_unreadable_folder();
}

bool enter_folder(const std::string& path) {
  DIR* dir = open_folder(path);
  if (!dir) return false;
  current_path = path;
  fill_table(dir);
  return true;
}
