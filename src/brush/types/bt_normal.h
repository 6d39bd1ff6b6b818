// The normal brush (type id 1): the framework's stroke walk and the dab.
#pragma once

#include "brush/types/brush_type.h"

namespace paint {

// The normal brush: the framework's stroke walk with the dab, unchanged.
class c_bt_normal : public c_brush_type {
public:
  c_bt_normal() : c_brush_type(1) {}
};

}  // namespace paint
