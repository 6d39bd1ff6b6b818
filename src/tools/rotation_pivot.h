// The point the rotation tool and the hand's rotation turn the view about,
// shared by all views, in window coordinates. Any x above 10000 means unset:
// the next rotation then starts from the view's centre.
#pragma once

#include "base/point.h"

namespace paint {

extern c_dpoint rotation_pivot;  // (1000000, 1000000) at start: unset
// Set while a pivot gesture runs.
extern bool pivot_active;
// The current press found the pivot unset.
extern bool pivot_was_reset;

inline bool is_pivot_unset() { return rotation_pivot.x > 10000; }
// Every key release calls this: the pivot is forgotten unless a gesture
// holds it.
void reset_pivot_on_key_release();

}  // namespace paint
