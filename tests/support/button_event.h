// A button's event as the platform layer delivers it to the frame loops,
// and the press that opened a dialog or a screen, still the current event
// when its first frame reads the event record.
#pragma once

#include <SDL.h>

// The joystick event of a button pressed (down) or released, field for
// field as the platform layer makes the events of its script steps and of
// the desktop's keys.
SDL_Event button_event(int button, bool down);
// Makes the press of button the current event, as the screen that opened a
// dialog leaves it.
void hold_opening_press(int button);
