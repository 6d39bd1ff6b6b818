// The engine a drawing recorder's log plays through (see anime_logger.h).
// Filled in the program by c_brush_engine_replay (brush/engine/brush_engine_replay.h),
// added by c_app0::create_services (app/paint_app.cpp).
#pragma once

#include <cstdint>

namespace paint {

class Pic;

// What playing a log drives: the brush engine's paint operations and stroke
// samples. The brush engine lives above the picture, so it adds its
// implementation to the services; without one, logged paint is skipped.
class c_anime_replay_engine {
public:
  virtual ~c_anime_replay_engine() = default;
  virtual void begin_paint(Pic* picture, void* object, uint16_t id) = 0;
  virtual void end_paint() = 0;
  virtual void stroke_begin(double x, double y, double pressure, double time) = 0;
  virtual void stroke_move(double x, double y, double pressure, double time) = 0;
  virtual void stroke_end(double x, double y, double pressure, double time) = 0;
};

// The replay engine among the services, or null.
c_anime_replay_engine* get_anime_replay_engine();

}  // namespace paint
