#include "tools/ctools/command.h"

#include "view/canvas/canvas_view.h"

namespace paint {

c_curve_command::c_curve_command(CanvasView* view_) : view(view_), picture(view_ ? view_->pic : nullptr) {}

// The curve tools fill this in; until then nothing is ever pending.
void c_curve_command::commit() {}

}  // namespace paint
