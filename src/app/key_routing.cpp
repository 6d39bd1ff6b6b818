#include "app/key_routing.h"

#include "tools/key_state.h"

namespace paint {

namespace {

constexpr WORD kShift = 16, kCtrl = 17, kAlt = 18, kSpace = 32;

}  // namespace

void route_key_down(WORD key, TShiftState shift) {
  // A press never clears a flag: the release of that key does.
  if (shift & ssShift) key_state.shift = true;
  if (shift & ssCtrl) key_state.ctrl = true;
  if (shift & ssAlt) key_state.alt = true;
  if (key == kSpace) key_state.space = true;
}

void route_key_up(WORD key, TShiftState) {
  switch (key) {
    case kShift: key_state.shift = false; break;
    case kCtrl: key_state.ctrl = false; break;
    case kAlt: key_state.alt = false; break;
    case kSpace: key_state.space = false; break;
    default: break;
  }
}

}  // namespace paint
