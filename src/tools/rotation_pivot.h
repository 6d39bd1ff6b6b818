// The pivot that the pivot rotation tool and the multi-touch style hand turn
// and scale the view about: one window point shared by all views. Any x above
// 10000 means unset, and the next pivot gesture then starts from the view's
// centre. Each pivot gesture leaves the pivot at its release point, so a
// second gesture turns about where the first one ended; the next key release
// outside a gesture forgets it. GUI thread only.
#pragma once

#include "base/math/point.h"

namespace paint {

extern c_dpoint rotation_pivot;  // (1000000, 1000000) at start: unset
// Set while a pivot gesture runs.
extern bool pivot_active;
// The current press found the pivot unset.
extern bool pivot_was_reset;

inline bool is_pivot_unset() { return rotation_pivot.x > 10000; }
// Forgets the pivot: (100000, 100000).
void unset_pivot();
// Every key release calls this: the pivot is forgotten unless a gesture
// holds it.
void reset_pivot_on_key_release();

}  // namespace paint
