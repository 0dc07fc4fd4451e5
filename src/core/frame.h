// What every frame loop shares, whichever screen runs it: the video surface
// (screen, which the platform layer keeps), the one event record with its
// hold counter rule, the transient notice and prompt, and the full-update
// flag.
#pragma once

#include "core/message.h"
#include "platform/buttons.h"
#include "platform/platform.h"

#include <SDL.h>
#include <stdint.h>

extern SDL_Event event_record; // last event taken; kept while the queue is empty

extern Message note_code;        // message of the notice shown; NO_MESSAGE none
extern uint32_t note_ticks;      // ticks at which the notice or prompt began (ms)
extern uint8_t full_update_done; // 0: next browser frame pushes the whole screen
// The browser's second-step prompt. It shares note_ticks with the notice: when a dialog ends the notice,
// the prompt's time is over too, and the browser draws it once more before
// it ends.
enum Prompt {
  PROMPT_NONE,
  PROMPT_GO_TO_TARGET,   // cut or copy recorded an entry
  PROMPT_CHOOSE_PROGRAM, // the launch tool recorded a document
  PROMPT_COUNT
};
extern Prompt prompt;
// What a prompt says; NO_MESSAGE for PROMPT_NONE.
Message prompt_message(Prompt shown);

const uint32_t NOTICE_MS = 3000; // how long a notice or prompt shows

// Starts a notice showing message: note_code = message, note_ticks = now.
void set_note(Message message);
// Run once per frame after a notice was drawn: ends it once its time is over.
void expire_note();
// Whether a notice started at note_ticks has run its time (for the prompt).
bool note_time_over();
// Ends the notice at once, whatever time it has left, and the time of the
// prompt with it (which the browser then ends by its own rule).
void end_notice();
// Shows the prompt from now on: its time begins as a notice's does
// (note_ticks = now); the notice's message is left as it is.
void start_prompt(Prompt shown);

// Frames on which the current button-down has been seen. modulus 0 never
// wraps; 256 wraps like an 8-bit counter.
struct HoldCounter {
  uint32_t frames;  // frames of the current press already handled
  uint32_t modulus; // 0 = no wrap, else the count wraps to 0 at this value
};
const uint32_t HOLD_NO_WRAP = 0;
const uint32_t HOLD_WRAPS_AT_256 = 256;
// A counter that has seen the current press for frames frames already: a
// screen that a press opened starts at 1, so that the opening press, still
// held, is no fresh press there; the browser starts at 0.
HoldCounter hold_counter(uint32_t frames, uint32_t modulus);
const int HOLD_NONE = -1;     // no button event in the record
const int HOLD_RELEASED = -2; // a button-up: the counter went back to 0
// Reads the event record for one frame: a button-down gives its button and
// *seen the frames it was seen before (then the counter grows by one); a
// button-up resets the counter and gives HOLD_RELEASED; anything else
// HOLD_NONE.
int hold_next(HoldCounter* counter, uint32_t* seen);
// Once-per-press actions need a fresh press.
inline bool hold_fresh(uint32_t seen) { return seen == 0; }
// Repeating actions: a fresh press, or held longer than repetition_delay.
bool hold_repeats(uint32_t seen);

// A row of a screen's button table names its button: a fixed one, or, with
// button NO_BUTTON, the button a setting holds (settings.button_navigate...);
// and when its action runs: on a fresh press, or also repeating while held.
enum ButtonTiming {
  ON_PRESS,
  REPEATING
};
struct ButtonWhen {
  Button button;      // the fixed button, or NO_BUTTON
  const Button* role; // the setting that holds the button, or NULL
  ButtonTiming timing;
};
// Whether a button-down of button b, seen before on seen frames, sets off
// the action of a row with this button and timing.
bool button_sets_off(const ButtonWhen& when, int b, uint32_t seen);

// Ends one frame of a screen with a loop of its own (a keyboard dialog, the
// launcher, the settings screen), which the caller has drawn: pushes the
// whole screen, takes at most one event into the event record and reads it
// with the hold counter, as hold_next does. The caller then acts on the
// button it returns.
int modal_frame_button(HoldCounter* counter, uint32_t* seen);
