// A check for the brush tests whose operations write the selection mask.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "picture/pic.h"
#include "raster/surface/mask_summary.h"
#include "raster/surface/paper.h"

namespace paint::test {

// The selection mask's block summary against the mask's bytes: as it stands
// no block it calls uniform is otherwise; brought up to date (as a view pass
// does) every block is what reading it gives. Fails the test where not.
inline void expect_mask_summary_right(Pic& pic, const std::string& what) {
  c_paper* paper = pic.get_paper();
  const c_bitmap<unsigned char>& b = *paper->mask->bitmap;
  auto read = [&](int bx, int by) {
    bool set = false, unset = false;
    for (int y = by * c_mask_summary::side; y < std::min(b.height, (by + 1) * c_mask_summary::side); ++y)
      for (int x = bx * c_mask_summary::side; x < std::min(b.width, (bx + 1) * c_mask_summary::side); ++x)
        set |= b.at(x, y) != 0, unset |= b.at(x, y) != 255;
    return !set ? c_mask_summary::zeros : !unset ? c_mask_summary::full : c_mask_summary::mixed;
  };
  if (const c_mask_summary* s = paper->mask_summary())
    for (int by = 0; by < s->rows(); ++by)
      for (int bx = 0; bx < s->columns(); ++bx)
        if (s->at(bx, by) != c_mask_summary::mixed && s->at(bx, by) != read(bx, by)) {
          ADD_FAILURE() << what << ": block " << bx << "," << by << " called uniform";
          return;
        }
  const c_mask_summary* s = paper->refreshed_mask_summary();
  for (int by = 0; by < s->rows(); ++by)
    for (int bx = 0; bx < s->columns(); ++bx)
      if (s->at(bx, by) != read(bx, by)) {
        ADD_FAILURE() << what << ": block " << bx << "," << by << " after the refresh";
        return;
      }
}

}  // namespace paint::test
