// The console's buttons, numbered as its joystick driver numbers them: the
// eight directions of the stick, START and SELECT, the shoulders, the four
// face buttons, the volume and the stick's click. A desktop translates its
// keys into these numbers; scripts and the settings name them.
#pragma once

#include <SDL.h>

enum Button {
  BUTTON_UP = 0,
  BUTTON_UP_LEFT = 1,
  BUTTON_LEFT = 2,
  BUTTON_DOWN_LEFT = 3,
  BUTTON_DOWN = 4,
  BUTTON_DOWN_RIGHT = 5,
  BUTTON_RIGHT = 6,
  BUTTON_UP_RIGHT = 7,
  BUTTON_START = 8,
  BUTTON_SELECT = 9,
  BUTTON_L = 10,
  BUTTON_R = 11,
  BUTTON_A = 12,
  BUTTON_B = 13,
  BUTTON_Y = 14,
  BUTTON_X = 15,
  BUTTON_VOLUME_UP = 16,
  BUTTON_VOLUME_DOWN = 17,
  BUTTON_CLICK = 18,
  BUTTON_COUNT = 19,
  NO_BUTTON = -1 // where a button may be shown or given, none
};

// The joystick event of a button pressed (down) or released, as the
// console's driver delivers it: the desktop's keys and the script player
// make their buttons' events with it.
SDL_Event button_event(int button, bool down);

// The word of a button in scripts ("up", "down-left", "start", "a", "vol+",
// "click"...); "" for a number that is no button.
const char* button_name(int button);
// The button a word names (a name above, or its number); NO_BUTTON for none.
int button_named(const char* word);
