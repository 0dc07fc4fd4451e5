// A button's event as the platform layer delivers it to the frame loops,
// and the press that opened a dialog or a screen, still the current event
// when its first frame reads the event record.
#pragma once

// button_event, the event itself, is the platform layer's own.
#include "platform/buttons.h"

// Makes the press of button the current event, as the screen that opened a
// dialog leaves it.
void hold_opening_press(Button button);
