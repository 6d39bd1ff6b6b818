// Hands the process's brush engine to the picture, which holds it only as
// CBrushEngine. Start-up adds it to the services after the engine:
//
//   services.add(std::make_unique<BrushEngine>());
//   services.add<c_cbrush_engine_source>(std::make_unique<c_brush_engine_source>());
#pragma once

#include "picture/ports/cbrush_engine.h"

namespace paint {

class c_brush_engine_source : public c_cbrush_engine_source {
public:
  // get_brush_engine(): null before start-up and after exit.
  CBrushEngine* engine() override;
};

}  // namespace paint
