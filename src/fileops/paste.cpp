// Paste of a recorded entry: the copy of a file's bytes and the move of a
// file or folder by rename, each confirmed in its dialog, with the overwrite
// confirmation when the name is taken.
#include "fileops/fileops.h"

#include "core/browsing.h"
#include "core/file_write.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/language.h"
#include "ui/dialog.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

bool path_exists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

bool same_entry(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {

// Both paths name the same file (through a linked folder, say): a copy of a
// file onto itself is refused.
bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// The copy and move dialogs share their lines; the notice tells the failure.
int paste_dialog(Message title, Message failure, bool move) {
  const ToolState& t = tool_state;
  const std::string source = t.clip_dir + t.clip_name;
  const std::string destination = current_path + t.clip_name;
  const char* lines[] = {message(title),         t.clip_name.c_str(),  message(MSG_IN_FOLDER), t.clip_dir.c_str(),
                         message(MSG_TO_FOLDER), current_path.c_str(), message(MSG_NO),        message(MSG_YES)};
  Dialog d;
  dialog_open(&d, lines, static_cast<int>(count_of(lines)), FOOTER_ONE_HINT, NO_STRIP, true);
  for (;;) {
    if (dialog_wait(&d, static_cast<Button>(settings.button_validate)) == 0) return 0;
    if (!move && same_file(source, destination)) {
      set_note(failure);
      continue;
    }
    if (path_exists(destination)) {
      int replace = confirm_overwrite(destination.c_str(), t.clip_name.c_str());
      if (replace != 1) return 0;
      dialog_compose(&d); // the confirmation drew on the shared canvas
    }
    bool done = move ? rename(source.c_str(), destination.c_str()) == 0 : copy_file(source, destination) == 1;
    // A move is on the card before it is reported done (the copy's file
    // write syncs its own).
    if (done && move) sync_change(destination);
    if (done) return 1;
    set_note(failure);
  }
}

} // namespace

int copy_file(const std::string& source, const std::string& destination) {
  // The open may not wait: a named pipe with nobody at its other end would
  // hold the program forever. Regular files ignore O_NONBLOCK. (What is
  // written is always a file of its own, never a pipe in its place.)
  int in = platform_open(source.c_str(), O_RDONLY | O_NONBLOCK, 0);
  if (in < 0) return 0;
  struct stat status;
  if (fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(in);
    return 0;
  }
  FileWrite out;
  if (!begin_file_write(destination, WRITE_OVER_OTHER_LINKS, &out)) {
    close(in);
    return 0;
  }
  char* buffer = static_cast<char*>(malloc(COPY_CHUNK_BYTES));
  bool ok = buffer != NULL;
  while (ok) {
    ssize_t got = read(in, buffer, COPY_CHUNK_BYTES);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ok = false;
    if (got <= 0) break;
    ok = write_file_bytes(&out, buffer, static_cast<size_t>(got));
  }
  free(buffer);
  close(in);
  return end_file_write(&out, ok) ? 1 : 0;
}

int paste_copy_dialog() { return paste_dialog(MSG_TOOL_COPY, MSG_COPY_FAILED, false); }
int paste_move_dialog() { return paste_dialog(MSG_TOOL_CUT, MSG_MOVE_FAILED, true); }
