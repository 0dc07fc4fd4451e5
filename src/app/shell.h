// Shared state of every screen: the video surface, the one event record with
// its hold counter rule, the transient notice, the full-update flag, the
// browser's view and tool state, and the start-up and frame loop.
#pragma once

#include <SDL.h>
#include <stdint.h>
#include <string>

extern SDL_Surface* screen;   // 320x240 16-bit surface every screen draws into
extern SDL_Event event_record; // last event taken; kept while the queue is empty

extern uint8_t note_code;   // 0 none; meaning depends on the screen that set it
extern uint32_t note_ticks; // ticks at which the notice or prompt began (ms)
extern uint8_t full_update_done; // 0: next browser frame pushes the whole screen

constexpr uint32_t NOTICE_MS = 3000; // how long a notice or prompt shows

// Starts a notice: note_code = code, note_ticks = now.
void set_note(uint8_t code);
// Run once per frame after a notice was drawn: ends it once its time is over.
void expire_note();
// Whether a notice started at note_ticks has run its time (for the prompt).
bool note_time_over();

// Frames on which the current button-down has been seen. modulus 0 never
// wraps; 256 wraps like an 8-bit counter.
struct HoldCounter {
  uint32_t frames;  // frames of the current press already handled
  uint32_t modulus; // 0 = no wrap, else the count wraps to 0 at this value
};
constexpr int HOLD_NONE = -1;     // no button event in the record
constexpr int HOLD_RELEASED = -2; // a button-up: the counter went back to 0
// Reads the event record for one frame: a button-down gives its button and
// *seen the frames it was seen before (then the counter grows by one); a
// button-up resets the counter and gives HOLD_RELEASED; anything else
// HOLD_NONE.
int hold_next(HoldCounter* counter, uint32_t* seen);
// Once-per-press actions need a fresh press.
inline bool hold_fresh(uint32_t seen) { return seen == 0; }
// Repeating actions: a fresh press, or held longer than repetition_delay.
bool hold_repeats(uint32_t seen);

struct BrowserView {
  int32_t cursor;        // list position under the cursor
  uint8_t cursor_y;      // y of the cursor bar: 36 + 12 x (cursor - first_visible)
  int32_t first_visible; // list position in the top row
  uint32_t name_offset;  // characters skipped at the start of every name
  uint8_t hthumb_x;      // x of the horizontal bar: 3 + name_offset
  uint8_t vthumb_y;      // y of the vertical thumb
  int32_t vthumb_pos;    // exact thumb y, 16.16 fixed point
  int32_t vthumb_step;   // thumb movement per scrolled row, 16.16
};
extern BrowserView browser_view;

struct ToolState {
  uint8_t tool;            // 0 explore .. 6 new folder
  uint8_t clip_pending;    // 1: the tool waits for its second step
  std::string clip_dir;    // cut/copy: folder of the recording; launch: document path
  std::string clip_name;   // cut/copy: name of the recorded entry
  uint8_t clip_is_folder;  // cut: 1 when the recorded entry is a folder
};
extern ToolState tool_state;

extern std::string current_path; // folder shown, always ending in "/"
extern std::string start_dir;    // working directory at start-up

// The browser loop's own values.
struct BrowserLoop {
  bool tool_hint;     // tool name shown while the change-tool button is held
  uint8_t prompt;     // 0, 1 (message 68) or 2 (message 69)
  bool quit;          // the user confirmed quitting
  HoldCounter hold;   // the browser's hold counter (starts at 0, never wraps)
};
extern BrowserLoop browser_loop;

// Start-up steps 1 to 17 (everything before the first frame).
void start_up();
// One turn of the browser loop: draw, push, poll, handle. Returns false once
// the user has confirmed quitting.
bool browser_frame();
// Hands the machine to the menu program; returns only if that failed.
void shut_down();
// The program: start-up, frames until quitting, shutdown.
int run_program();
