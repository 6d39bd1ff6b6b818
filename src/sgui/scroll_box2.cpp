/*
 * Painting is suppressed by an override that ignores its device context.
 */
#include "sgui/scroll_box2.h"

namespace sgui {

TScrollBox2::TScrollBox2(TComponent* owner) : TScrollBox(owner) {}

void TScrollBox2::PaintWindow(HDC) {}

}  // namespace sgui
