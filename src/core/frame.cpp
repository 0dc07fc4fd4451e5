// The state every frame loop shares: the screen, the event record and hold
// counter, the notice slot and the full-update flag.
#include "core/frame.h"

#include "core/settings_record.h"
#include "platform/count_of.h"
#include "platform/platform.h"

// Turns one polled event per frame into button actions and times the notice and prompt. A held
// button sends no new event, so its button-down stays in the record and hold_next counts it again
// each frame; button_sets_off judges by that count. Notice and prompt share note_ticks, so
// starting either restarts the time of both.
SDL_Event event_record;
Message note_code = NO_MESSAGE;
uint32_t note_ticks = 0;
uint8_t full_update_done = 0;
Prompt prompt = PROMPT_NONE;

void set_note(Message message) {
  note_code = message;
  note_ticks = platform_ticks();
}

// The limit itself still shows: begun at 1000, a notice is over from 4001.
bool note_time_over() { return platform_ticks() > note_ticks + NOTICE_MS; }

void end_notice() {
  note_code = NO_MESSAGE;
  note_ticks = 0;
}

namespace {

const Message prompt_messages[] = {NO_MESSAGE, MSG_GO_TO_TARGET, MSG_CHOOSE_PROGRAM};
TABLE_HOLDS_ONE_ROW_EACH(prompt_messages, PROMPT_COUNT);

} // namespace

Message prompt_message(Prompt shown) {
  return shown >= 0 && shown < PROMPT_COUNT ? prompt_messages[shown] : NO_MESSAGE;
}

void start_prompt(Prompt shown) {
  prompt = shown;
  note_ticks = platform_ticks();
}

void expire_note() {
  if (note_code != NO_MESSAGE && note_time_over()) note_code = NO_MESSAGE;
}

int hold_next(HoldCounter* counter, uint32_t* seen) {
  if (event_record.type == SDL_JOYBUTTONUP) {
    counter->frames = 0;
    return HOLD_RELEASED;
  }
  if (event_record.type != SDL_JOYBUTTONDOWN) return HOLD_NONE;
  *seen = counter->frames;
  counter->frames++;
  // With modulus 256, the frame that saw 255 wraps the count to 0, so the next one reads as a
  // fresh press.
  if (counter->modulus != 0) counter->frames %= counter->modulus;
  return event_record.jbutton.button;
}

HoldCounter hold_counter(uint32_t frames, uint32_t modulus) {
  HoldCounter counter;
  counter.frames = frames;
  counter.modulus = modulus;
  return counter;
}

bool button_sets_off(const ButtonWhen& when, int b, uint32_t seen) {
  const int button = when.role ? static_cast<int>(*when.role) : static_cast<int>(when.button);
  if (b != button) return false;
  return when.timing == REPEATING ? hold_repeats(seen) : hold_fresh(seen);
}

// With a delay of 20, a held button acts at 0, pauses for 1 to 20, then acts on every frame from
// 21.
bool hold_repeats(uint32_t seen) { return seen == 0 || seen > settings.repetition_delay; }

int modal_frame_button(HoldCounter* counter, uint32_t* seen) {
  platform_update_rect(screen, 0, 0, 0, 0);
  platform_poll_event(&event_record);
  return hold_next(counter, seen);
}
