// Quitting: two presses of START hand the machine to the menu program,
// started in its own folder with itself as its only argument; when it cannot
// start, the program ends with status 0.
#include "app/program.h"
#include "platform/buttons.h"
#include "platform/script.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int quit_in_child(const TempDir& dir, const std::string& quit_program) {
  pid_t child = fork();
  if (child == 0) {
    start_in(dir, "quit_program: " + quit_program + "\n");
    script_tap(BUTTON_START);
    script_tap(BUTTON_START);
    script_idle(5);
    while (browser_frame()) {
    }
    shut_down();
    SDL_Quit();
    _exit(42); // the hand-over failed
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Shutdown, HandsOverToTheMenuProgramInItsFolder) {
  TempDir dir;
  make_dir(dir.path + "menu");
  const std::string record = dir.path + "record";
  write_file(dir.path + "menu/gp2xmenu", "#!/bin/sh\necho \"$0 $# $(pwd)\" > " + record + "\n");
  chmod((dir.path + "menu/gp2xmenu").c_str(), 0755);
  EXPECT_EQ(quit_in_child(dir, dir.path + "menu/gp2xmenu"), 0);
  EXPECT_EQ(read_file(record), "gp2xmenu 0 " + dir.path + "menu\n");
}

TEST(Shutdown, AMenuProgramThatCannotStartEndsTheProgram) {
  TempDir dir;
  EXPECT_EQ(quit_in_child(dir, dir.path + "nowhere/gp2xmenu"), 42);
}

} // namespace
