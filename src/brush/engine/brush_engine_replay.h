// The drawing recorder plays its logged strokes back through this adapter, so
// the picture library never calls up into the brush engine. Start-up adds it
// to the services after the engine:
//
//   services.add(std::make_unique<BrushEngine>());
//   services.add<c_anime_replay_engine>(std::make_unique<c_brush_engine_replay>());
#pragma once

#include "picture/anime_logger.h"

namespace paint {

// Forwards every call to the process's brush engine; nothing without one.
class c_brush_engine_replay : public c_anime_replay_engine {
public:
  void begin_paint(Pic* picture, void* object, uint16_t id) override;
  void end_paint() override;
  void stroke_begin(double x, double y, double pressure, double time) override;
  void stroke_move(double x, double y, double pressure, double time) override;
  void stroke_end(double x, double y, double pressure, double time) override;
};

}  // namespace paint
