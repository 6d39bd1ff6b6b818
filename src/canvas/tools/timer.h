// A timer of the class library that ticks every 50 ms on the GUI thread from
// construction to destruction, calling tick. The airbrush repeats its dab on
// each tick while a stroke is held.
#pragma once

#include <memory>

#include "platform/gui/vcl/classes.h"

class TTimer;

namespace paint {

class c_ctools;

class c_timer {
public:
  c_timer();
  virtual ~c_timer();
  c_timer(const c_timer&) = delete;
  c_timer& operator=(const c_timer&) = delete;

  virtual void tick() {}

  // The object whose event method is the timer's OnTimer handler.
  class TTimerObj : public TObject {
  public:
    explicit TTimerObj(c_timer* owner) : owner(owner) {}
    void on_timer(TObject* sender);
    c_timer* owner;
  };

  std::unique_ptr<TTimer> timer;
  std::unique_ptr<TTimerObj> carrier;
};

class c_airbrush_timer : public c_timer {
public:
  explicit c_airbrush_timer(c_ctools* owner) : owner(owner) {}
  // BrushEngine::timer_tick.
  void tick() override;
  c_ctools* owner;
};

}  // namespace paint
