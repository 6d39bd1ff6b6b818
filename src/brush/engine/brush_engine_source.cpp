/*
 * Looks the engine up on every call and stores no pointer.
 */
#include "brush/engine/brush_engine_source.h"

#include "brush/engine/brush_engine.h"

namespace paint {

CBrushEngine* c_brush_engine_source::engine() { return get_brush_engine(); }

}  // namespace paint
