/*
 * Switches both bevels off at construction, so a new panel starts without either edge.
 */
#include "sgui/panel2.h"

namespace sgui {

TPanel2::TPanel2(TComponent* owner) : TPanel(owner) {
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
}

}  // namespace sgui
