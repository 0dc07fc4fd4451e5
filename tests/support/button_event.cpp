/*
 * Overwrites the shared event_record directly, without queuing a script step.
 */
#include "support/button_event.h"

#include "core/frame.h"

void hold_opening_press(Button button) { event_record = button_event(button, true); }
