#include "tools/brush_shape_text.h"

#include "base/ids/cmd_ids.h"

namespace paint {

namespace {

constexpr int kPolyline = cmd::tool_shape_polyline, kCurve = cmd::tool_shape_curve;

}  // namespace

std::string brush_shape_name(int id) {
  if (id == kPolyline) return "連続直線";
  if (id == kCurve) return "曲線";
  return {};
}

std::string brush_shape_hint(int id) { return id == kPolyline || id == kCurve ? "Ctrl+クリック 描画" : ""; }

}  // namespace paint
