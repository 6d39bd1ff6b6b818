/* A game-pad library for the tests: pad 0 answers with the state the test
   last set through fixture_set_pad. Built once with every function and once
   without "get_state". */
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

static int connected = 1;
static int16_t left_x, left_y, right_x, right_y;
static uint16_t buttons;

EXPORT void fixture_set_pad(int is_connected, int16_t lx, int16_t ly, int16_t rx, int16_t ry, uint16_t b) {
  connected = is_connected;
  left_x = lx;
  left_y = ly;
  right_x = rx;
  right_y = ry;
  buttons = b;
}

#ifndef FIXTURE_NO_STATE
EXPORT int get_state(int index) { return index == 0 && connected ? 0 : 1; }
#endif
EXPORT int16_t get_thumb_lx(void) { return left_x; }
EXPORT int16_t get_thumb_ly(void) { return left_y; }
EXPORT int16_t get_thumb_rx(void) { return right_x; }
EXPORT int16_t get_thumb_ry(void) { return right_y; }
EXPORT uint16_t get_buttons(void) { return buttons; }
