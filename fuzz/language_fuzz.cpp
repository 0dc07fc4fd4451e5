// The language reader: any bytes as lng/fz.lng. Every message must come out
// as one word with its "_" turned into blanks, and every screen must draw
// whatever the messages are: the notice boxes, the dialogs with each footer,
// the browser frame and the settings screen. vorpex-check's findings on the
// same file must each be one line naming a line of the file.
#include "common.h"

#include "check.h"

#include "app/browser.h"
#include "app/program.h"
#include "core/browsing.h"
#include "core/frame.h"
#include "core/settings_record.h"
#include "platform/script.h"
#include "screens/settings_screen.h"
#include "settings/language.h"
#include "settings/lines.h"
#include "ui/dialog.h"
#include "ui/draw.h"

#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_video();
  fuzz_write("lng/fz.lng", data, size);
  load_language("fz");

  // vorpex-check on the same file: one finding a line, each on a line of
  // the file, as many as it counts.
  FuzzText findings;
  fuzz_open_text(&findings);
  CheckCount count = {0, 0};
  check_language_file("lng/fz.lng", findings.file, &count);
  const std::string printed = fuzz_close_text(&findings);
  long file_lines = 1;
  for (size_t k = 0; k < size; k++) file_lines += data[k] == '\n';
  int lines = 0;
  for (size_t at = 0; at < printed.size(); lines++) {
    size_t end = printed.find('\n', at);
    fuzz_require(end != std::string::npos, "every finding ends its line");
    const std::string line = printed.substr(at, end - at);
    fuzz_require(line.compare(0, 11, "lng/fz.lng:") == 0, "a finding begins with the file");
    const long number = strtol(line.c_str() + 11, nullptr, 10);
    fuzz_require(number >= 1 && number <= file_lines, "a finding names a line of the file");
    fuzz_require(line.find(": error: ") != std::string::npos || line.find(": warning: ") != std::string::npos,
                 "a finding is an error or a warning");
    for (char c : line) fuzz_require(static_cast<unsigned char>(c) >= 0x20, "a finding holds no control byte");
    at = end + 1;
  }
  fuzz_require(lines == count.errors + count.warnings, "the summary counts every finding");

  for (int n = 0; n < MESSAGE_COUNT; n++) {
    const char* text = message(static_cast<Message>(n));
    const size_t length = strlen(text);
    fuzz_require(length < SETTINGS_LINE_BYTES, "a message fits in one line");
    fuzz_require(strchr(text, '_') == nullptr, "no '_' is left in a message");
    for (size_t k = 0; k < length; k++)
      fuzz_require(strchr("\t\n\v\f\r", text[k]) == nullptr, "a message holds no white space but blanks");
    show_notice_box(screen, static_cast<Message>(n), n % 2 ? BUTTON_B : NO_BUTTON);
  }

  const DialogFooter footers[] = {FOOTER_NONE, FOOTER_ONE_HINT, FOOTER_KEYBOARD, FOOTER_LAUNCHER};
  // A notice of messages 60 to 63 over each.
  const Message notices[] = {MSG_KEEP_IT, MSG_REPLACE_IT, MSG_UNUSED_62, MSG_CREATE_IN};
  for (int f = 0; f < 4; f++) {
    const char* lines[DIALOG_MAX_LINES];
    for (int k = 0; k < DIALOG_MAX_LINES; k++) lines[k] = message(static_cast<Message>(f * 13 + k));
    Dialog d;
    dialog_open(&d, lines, DIALOG_MAX_LINES, footers[f], footers[f] == FOOTER_KEYBOARD ? 5 : -1, true);
    d.choice = f % 2;
    dialog_draw(&d);
    set_note(notices[f]);
    dialog_draw_notice(&d);
  }
  note_code = NO_MESSAGE;
  for (int tool = 0; tool < TOOL_COUNT; tool++) {
    tool_state.tool = static_cast<Tool>(tool);
    browser_loop.tool_hint = true;
    prompt = tool % 2 ? PROMPT_CHOOSE_PROGRAM : PROMPT_GO_TO_TARGET;
    draw_browser_frame();
  }
  browser_loop.tool_hint = false;
  prompt = PROMPT_NONE;

  // The settings screen: every row drawn with the cursor on it, then left
  // by its last row without saving.
  script_clear();
  script_set_idle_limit(1000);
  script_release(BUTTON_DOWN); // the press that opened the screen ends
  for (int row = 1; row < 12; row++) script_tap(BUTTON_DOWN);
  script_press(settings.button_validate);
  event_record.type = SDL_NOEVENT;
  run_settings_screen();
  fuzz_require(script_pending() == 0, "the settings screen is left by its last row");
  return 0;
}
