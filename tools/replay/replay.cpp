// vorpex-replay [--card FOLDER] SCRIPT: runs the real program on SDL's dummy video driver
// with button events read from a script, one command a line:
//   press BUTTON | release BUTTON | tap BUTTON | hold BUTTON FRAMES
//   wait FRAMES
//   shot FILE.png | advance MILLISECONDS | end
// BUTTON is a number or one of up, up-left, left, down-left, down,
// down-right, right, up-right, start, select, l, r, a, b, y, x, vol+, vol-,
// click. "#" starts a comment. The program runs in the current folder, as
// the console's menu would start it from its own folder; --card puts the
// card somewhere else than where this build expects it.
#include "app/program.h"
#include "platform/platform.h"
#include "platform/script.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const button_names[] = {"up",    "up-left", "left", "down-left", "down", "down-right", "right",
                                    "up-right", "start", "select", "l",      "r",    "a",          "b",
                                    "y",     "x",       "vol+", "vol-",      "click"};

int button_of(const std::string& word) {
  for (int b = 0; b < 19; b++)
    if (word == button_names[b]) return b;
  char* end = nullptr;
  long n = strtol(word.c_str(), &end, 10);
  if (!word.empty() && *end == '\0' && n >= 0 && n < 19) return static_cast<int>(n);
  return -1;
}

bool read_script(const char* path) {
  std::ifstream in(path);
  if (!in) {
    fprintf(stderr, "vorpex-replay: cannot read %s\n", path);
    return false;
  }
  std::string line;
  int number = 0;
  bool ended = false;
  while (std::getline(in, line)) {
    number++;
    std::string::size_type hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string command, arg;
    long count = 0;
    if (!(words >> command)) continue;
    words >> arg;
    words >> count;
    int button = button_of(arg);
    long value = strtol(arg.c_str(), nullptr, 10);
    if ((command == "press" || command == "release" || command == "tap" || command == "hold") && button < 0) {
      fprintf(stderr, "vorpex-replay: %s:%d: unknown button '%s'\n", path, number, arg.c_str());
      return false;
    }
    if (command == "press") script_press(button);
    else if (command == "release") script_release(button);
    else if (command == "tap") script_tap(button);
    else if (command == "hold") script_tap(button, static_cast<int>(count));
    else if (command == "wait") script_idle(static_cast<int>(value));
    else if (command == "shot") script_save_png(arg);
    else if (command == "advance") script_advance_ms(static_cast<uint32_t>(value));
    else if (command == "end") {
      script_end();
      ended = true;
    } else {
      fprintf(stderr, "vorpex-replay: %s:%d: unknown command '%s'\n", path, number, command.c_str());
      return false;
    }
  }
  if (!ended) script_end();
  return true;
}

} // namespace

int main(int argc, char** argv) {
  std::string card;
  if (argc == 4 && strcmp(argv[1], "--card") == 0) {
    card = argv[2];
    if (card.empty() || card.back() != '/') card += '/';
    platform_set_card_root(card.c_str());
  } else if (argc != 2) {
    fprintf(stderr, "usage: vorpex-replay [--card FOLDER] SCRIPT\n");
    return 2;
  }
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  script_clear();
  if (!read_script(argv[argc - 1])) return 2;
  script_set_idle_limit(100000);
  return run_program();
}
