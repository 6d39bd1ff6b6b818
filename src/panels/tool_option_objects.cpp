#include "panels/tool_option_objects.h"

#include "platform/gui/vcl/stdctrls.h"
#include "sgui/panel2.h"

namespace paint {

TToolOptionObject::TToolOptionObject() : panel_(new sgui::TPanel2(nullptr)), panel_alive_(panel_) {}

TToolOptionObject::~TToolOptionObject() {
  if (panel_alive_.Alive()) delete panel_;
}

std::unique_ptr<c_tool_option_object> make_tool_option_object(tool_option_kind kind) {
  switch (kind) {
    case tool_option_kind::empty: return std::make_unique<TToolOptionObject>();
    case tool_option_kind::brush: return std::make_unique<TCBrushTool1Object>();
    case tool_option_kind::magic_wand: return std::make_unique<TCMagicWandToolObject>();
    case tool_option_kind::bucket: return std::make_unique<TBucketToolObject>();
    case tool_option_kind::lasso: return std::make_unique<TLassoToolObject>();
    case tool_option_kind::shape: return std::make_unique<TShapeToolObject>();
    case tool_option_kind::vector: return std::make_unique<TVectorToolObject>();
    case tool_option_kind::spuit: return std::make_unique<TSpuitToolObject>();
    case tool_option_kind::gradation: return std::make_unique<TGradationToolObject>();
  }
  return nullptr;
}

}  // namespace paint
