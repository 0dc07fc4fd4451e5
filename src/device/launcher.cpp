// The launcher dialogs: what is going to be started, a clock from 66 to 300
// MHz (200 to begin with), and the start itself, which replaces this process.
// A failed start sets the clock back, shows a notice and keeps the dialog.
#include "device/launcher.h"

#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "core/text.h"
#include "device/clock.h"
#include "model/entries.h"
#include "platform/count_of.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "settings/language.h"
#include "ui/dialog.h"

#include <stdio.h>

#include <string>

namespace {

// The clock a program starts at, MHz: from LAUNCH_CLOCK_START, stepped one
// at a time, from the highest round to the lowest and back.
const int LAUNCH_CLOCK_START = 200;
const int LAUNCH_CLOCK_LOWEST = 66;
const int LAUNCH_CLOCK_HIGHEST = 300;
// The two choices end every dialog; the clock line comes right before them.
const int LINES_AFTER_CLOCK = 2;

std::string clock_line(int mhz) {
  std::string line = message(MSG_CPU_CLOCK);
  line += ' ';
  line += format_int(mhz);
  line += "MHz";
  return line;
}

struct Launch {
  const char* dir;     // folder to start in
  const char* path;    // program to run
  const char* args[2]; // its arguments; NULL after the last
};

// Starts the program at the clock chosen; comes back only when it could not
// be started, with the notice of it and the clock of the setting.
void launch_at(const Launch& launch, int mhz) {
  set_cpu_clock(static_cast<uint32_t>(mhz));
  // The program gets its arguments as writable strings.
  std::string args[2];
  char* argv[3];
  int argc = 0;
  for (; argc < 2 && launch.args[argc] != NULL; argc++) {
    args[argc] = launch.args[argc];
    argv[argc] = &args[argc][0];
  }
  argv[argc] = NULL;
  platform_exec(launch.dir, launch.path, argv);
  set_cpu_clock(static_cast<uint32_t>(settings.speed));
  set_note(MSG_START_FAILED);
}

enum LauncherAction {
  CLOCK_UP,
  CLOCK_DOWN,
  MOVE_CHOICE,
  CONFIRM
};
struct LauncherButton {
  ButtonWhen when;
  LauncherAction action;
};
// The launcher's buttons, in the order their actions run: the clock steps
// while held, the rest acts once a press.
const LauncherButton launcher_buttons[] = {
    {{BUTTON_RIGHT, NULL, REPEATING}, CLOCK_UP},
    {{BUTTON_LEFT, NULL, REPEATING}, CLOCK_DOWN},
    {{BUTTON_DOWN, NULL, ON_PRESS}, MOVE_CHOICE},
    {{BUTTON_UP, NULL, ON_PRESS}, MOVE_CHOICE},
    {{NO_BUTTON, &settings.button_validate, ON_PRESS}, CONFIRM},
};

// Runs a launcher dialog of n lines; its clock line (NULL in lines) comes
// right before the two choices. Returns only when the user cancels.
void run_launcher(const char** lines, int n, const Launch& launch) {
  const int clock_index = n - 1 - LINES_AFTER_CLOCK;
  int mhz = LAUNCH_CLOCK_START;
  // The layout counts the clock line as it reads at the start.
  std::string clock = clock_line(mhz);
  lines[clock_index] = clock.c_str();
  Dialog d;
  dialog_open(&d, lines, n, FOOTER_LAUNCHER, NO_STRIP, true);
  HoldCounter hold = hold_counter(1, HOLD_WRAPS_AT_256);
  for (;;) {
    clock = clock_line(mhz);
    d.lines[clock_index] = clock.c_str();
    dialog_draw(&d);
    dialog_draw_notice(&d);
    uint32_t h = 0;
    int b = modal_frame_button(&hold, &h);
    if (b < 0) continue;
    for (size_t r = 0; r < count_of(launcher_buttons); r++) {
      if (!button_sets_off(launcher_buttons[r].when, b, h)) continue;
      switch (launcher_buttons[r].action) {
      case CLOCK_UP: mhz = mhz == LAUNCH_CLOCK_HIGHEST ? LAUNCH_CLOCK_LOWEST : mhz + 1; break;
      case CLOCK_DOWN: mhz = mhz == LAUNCH_CLOCK_LOWEST ? LAUNCH_CLOCK_HIGHEST : mhz - 1; break;
      case MOVE_CHOICE: dialog_move_choice(&d, b); break;
      case CONFIRM:
        if (d.choice == 1) return;
        launch_at(launch, mhz);
        break;
      }
    }
  }
}

} // namespace

void launch_program_dialog(int32_t e) {
  const std::string name = entries.name[e];
  const std::string folder = current_path;
  const char* lines[] = {message(MSG_RUN_PROGRAM), name.c_str(),   message(MSG_IN_FOLDER), folder.c_str(), NULL,
                         message(MSG_YES),         message(MSG_NO)};
  const Launch launch = {folder.c_str(), name.c_str(), {name.c_str(), NULL}};
  run_launcher(lines, static_cast<int>(count_of(lines)), launch);
}

void open_with_dialog(int32_t e) {
  const std::string name = entries.name[e];
  const std::string folder = current_path;
  const std::string document = tool_state.clip_dir;
  const std::string program = folder + name;
  const std::string command = name + " " + document;
  const char* lines[] = {message(MSG_TOOL_LAUNCH),
                         document.c_str(),
                         message(MSG_WITH_PROGRAM),
                         program.c_str(),
                         message(MSG_COMMAND),
                         command.c_str(),
                         NULL,
                         message(MSG_YES),
                         message(MSG_NO)};
  const Launch launch = {folder.c_str(), name.c_str(), {name.c_str(), document.c_str()}};
  run_launcher(lines, static_cast<int>(count_of(lines)), launch);
}

void open_associated_dialog(const char* name, const char* program) {
  const std::string document = current_path + name;
  // The associated program starts in its own folder, as a program started
  // from the browser does: console programs find their data beside them. A
  // relative program path names a file beside this program, so it is made
  // whole before the folder changes.
  const std::string path = path_from_start_dir(program);
  const std::string program_dir = path.substr(0, path.rfind('/') + 1);
  const char* lines[] = {message(MSG_TOOL_LAUNCH), document.c_str(), message(MSG_WITH_PROGRAM), program, NULL,
                         message(MSG_YES),         message(MSG_NO)};
  const Launch launch = {program_dir.c_str(), path.c_str(), {program, document.c_str()}};
  run_launcher(lines, static_cast<int>(count_of(lines)), launch);
}
