#include "support/button_event.h"

#include "core/frame.h"

SDL_Event button_event(int button, bool down) {
  SDL_Event made;
  made.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  made.jbutton.type = made.type;
  made.jbutton.which = 0;
  made.jbutton.button = static_cast<Uint8>(button);
  made.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return made;
}

void hold_opening_press(int button) { event_record = button_event(button, true); }
