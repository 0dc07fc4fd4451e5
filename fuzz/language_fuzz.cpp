// The language reader: any bytes as lng/fz.lng. Every message must come out
// as one word with its "_" turned into blanks, and every screen must draw
// whatever the messages are: the notice boxes, the dialogs with each footer,
// the browser frame and the settings screen. vorpex-check's judgement of the
// same file must report exactly the drawn messages the reader left unset.
#include "common.h"

#include "check.h"

#include "app/browser.h"
#include "app/shell.h"
#include "platform/script.h"
#include "settings/config.h"
#include "settings/language.h"
#include "settings/settings_screen.h"
#include "ui/dialog.h"
#include "ui/draw.h"
#include "ui/text_room.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_video();
  fuzz_write("lng/fz.lng", data, size);
  load_language("fz");

  char* findings = nullptr;
  size_t findings_size = 0;
  FILE* out = open_memstream(&findings, &findings_size);
  fuzz_require(out != nullptr, "a memory stream opens");
  CheckCount count = {0, 0};
  check_language_file("lng/fz.lng", out, &count);
  fclose(out);
  int unset_reported = 0, unset = 0;
  for (const char* at = findings; (at = strstr(at, " is not set")) != nullptr; at++) unset_reported++;
  free(findings);
  for (int n = 0; n < MESSAGE_COUNT; n++) unset += message_is_drawn(n) && !message_is_set(n);
  fuzz_require(unset_reported == unset, "the checker reports the drawn messages the reader left unset");
  fuzz_require(count.errors >= unset, "every unset message is an error");

  for (int n = 0; n < MESSAGE_COUNT; n++) {
    const char* text = message(n);
    const size_t length = strlen(text);
    fuzz_require(length < SETTINGS_LINE_BYTES, "a message fits in one line");
    fuzz_require(strchr(text, '_') == nullptr, "no '_' is left in a message");
    for (size_t k = 0; k < length; k++)
      fuzz_require(strchr("\t\n\v\f\r", text[k]) == nullptr, "a message holds no white space but blanks");
    show_notice_box(screen, n, n % 2 ? BUTTON_B : 0);
  }

  const DialogFooter footers[] = {FOOTER_NONE, FOOTER_ONE_HINT, FOOTER_KEYBOARD, FOOTER_LAUNCHER};
  for (int f = 0; f < 4; f++) {
    const char* lines[DIALOG_MAX_LINES];
    for (int k = 0; k < DIALOG_MAX_LINES; k++) lines[k] = message(f * 13 + k);
    Dialog d;
    dialog_open(&d, lines, DIALOG_MAX_LINES, footers[f], footers[f] == FOOTER_KEYBOARD ? 5 : -1, true);
    d.choice = f % 2;
    dialog_draw(&d);
    set_note(1);
    d.notice_messages[1] = 60 + f;
    dialog_draw_notice(&d);
  }
  note_code = 0;
  for (uint8_t tool = 0; tool < 7; tool++) {
    tool_state.tool = tool;
    browser_loop.tool_hint = true;
    browser_loop.prompt = static_cast<uint8_t>(1 + tool % 2);
    draw_browser_frame();
  }
  browser_loop.tool_hint = false;
  browser_loop.prompt = 0;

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
