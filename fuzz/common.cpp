/*
 * Gives the fuzz targets one scratch environment per process and a way to stop on a broken
 * promise. fuzz_work_dir builds the folder and enters it, so relative paths, such as those given
 * to fuzz_write, resolve there only after its first call. fuzz_video calls it before starting SDL
 * and loading what drawing needs. Failed writes and broken promises end in abort.
 */
#include "common.h"

#include "app/browser.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/language.h"
#include "shared/files.h"
#include "shared/screen.h"
#include "skins/skin.h"
#include "ui/draw.h"

#include <SDL.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// Empty until the folder exists, which is how fuzz_work_dir knows whether to build it; afterwards
// it ends in "/".
std::string work;

void remove_work() {
  // Removes the folder by its path without the final "/". The size test skips an empty path and a
  // bare "/". abort does not run atexit handlers, so the folder remains after a crash.
  if (work.size() > 1) remove_tree(work.substr(0, work.size() - 1));
}

void write_text(const std::string& path, const std::string& text) {
  fuzz_write(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// A source file that cannot be opened gives an empty string, not an error.
std::string shipped(const char* relative) {
  std::ifstream in(std::string(VORPEX_SOURCE_DIR "/") + relative, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

} // namespace

const std::string& fuzz_work_dir() {
  if (!work.empty()) return work;
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vorpex-fuzz-XXXXXX";
  if (!mkdtemp(&pattern[0]) || chdir(pattern.c_str()) != 0) {
    perror("vorpex fuzz working folder");
    abort();
  }
  work = pattern + "/";
  atexit(remove_work);
  // Diagnostics of the readers go to standard output; the fuzzer reports on
  // standard error.
  if (!getenv("VORPEX_FUZZ_VERBOSE") && !freopen("/dev/null", "w", stdout)) abort();
  start_dir = pattern;
  mkdir("lng", 0777);
  write_text("lng/english.lng", shipped("assets/lng/english.lng"));
  write_text("lng/francais.lng", shipped("assets/lng/francais.lng"));
  mkdir("skin", 0777);
  mkdir("skin/fz", 0777);
  write_text("vorpex.vqa", shipped("assets/vorpex.vqa"));
  const std::string card = work + "card/";
  mkdir(card.c_str(), 0777);
  mkdir((card + "games").c_str(), 0777);
  // Each file holds its own name as content; the endings vary in case, and "x" has none.
  for (const char* name : {"a.txt", "song.mp3", "run.gpe", "tool.gpu", "x", "movie.AVI", "note.Txt"})
    write_text(card + name, name);
  platform_set_card_root(card.c_str());
  current_path = card;
  return work;
}

void fuzz_write(const char* path, const uint8_t* data, size_t size) {
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    perror(path);
    abort();
  }
  // write may take only part of the data, so the loop continues from where it stopped. A result of
  // zero also aborts, which prevents an endless loop.
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written <= 0) {
      perror(path);
      abort();
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  close(fd);
}

void fuzz_video() {
  static bool ready = false;
  if (ready) return;
  fuzz_work_dir();
  // SDL reads this variable when its video starts, so it must be set before the screen opens.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (!open_screen()) {
    fprintf(stderr, "SDL's video or the screen: %s\n", SDL_GetError());
    abort();
  }
  load_settings();
  load_language("english");
  build_glyph_x();
  build_browser_tables();
  load_skin();
  compose_browser_background();
  ready = true;
}

void fuzz_require(bool holds, const char* what) {
  if (holds) return;
  fprintf(stderr, "broken promise: %s\n", what);
  abort();
}

void fuzz_open_text(FuzzText* text) {
  text->bytes = nullptr;
  text->size = 0;
  text->file = open_memstream(&text->bytes, &text->size);
  fuzz_require(text->file != nullptr, "a memory stream opens");
}

std::string fuzz_close_text(FuzzText* text) {
  // Closing brings bytes and size up to date, so it must precede the copy. The buffer then belongs
  // to the caller and is freed here.
  fclose(text->file);
  std::string printed(text->bytes ? text->bytes : "", text->size);
  free(text->bytes);
  return printed;
}
