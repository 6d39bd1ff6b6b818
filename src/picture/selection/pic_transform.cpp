// The rotating transform source of the picture's selection.
#include "picture/pic.h"
#include "picture/trans_object.h"

namespace paint {

void Pic::start_transform() {
  if (!has_selection) return;
  // The picture holds one source at a time; a new one replaces the old.
  auto* source = new c_trans_object(this);
  delete transform_source;
  transform_source = source;
}

}  // namespace paint
