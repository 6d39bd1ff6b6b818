// Stroke stamps: which stroke painted a work-surface pixel, so that the line
// eraser can remove one stroke.
//
// While marking is on, each dab writes the stroke's stamp into the stamp byte of
// the pixels it covers; the line-erase kernel erases only pixels whose stamp is
// the target. The brush engine writes these values on the GUI thread, never
// while dab rows run; the kernels only read them.
#pragma once

#include <cstdint>

namespace paint {

struct c_stroke_stamps {
  int32_t counter = 1;   // the current stroke's stamp, 1 … 254
  int32_t target = -2;   // −2 none, −1 not chosen yet, else the stamp to erase
  bool marking = false;  // the running stroke marks its pixels
};

// The process-wide stamps shared by the engine, the brush types and the kernels.
extern c_stroke_stamps stroke_stamps;

}  // namespace paint
