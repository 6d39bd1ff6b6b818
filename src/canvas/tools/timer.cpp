#include "canvas/tools/timer.h"

#include "brush/engine/brush_engine.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint {

c_timer::c_timer() : carrier(std::make_unique<TTimerObj>(this)) {
  timer = std::make_unique<TTimer>(nullptr);
  TTimerObj* c = carrier.get();
  timer->OnTimer = [c](TObject* sender) { c->on_timer(sender); };
  timer->SetInterval(50);
  timer->SetEnabled(true);
}

c_timer::~c_timer() {
  // The timer first: no tick may reach a carrier that is gone.
  timer.reset();
  carrier.reset();
}

void c_timer::TTimerObj::on_timer(TObject*) { owner->tick(); }

void c_airbrush_timer::tick() {
  if (BrushEngine* engine = get_brush_engine()) engine->timer_tick();
}

}  // namespace paint
