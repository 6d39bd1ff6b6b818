#include "panels/tool_option_objects.h"

#include "platform/gui/vcl/stdctrls.h"
#include "sgui/panel2.h"

namespace paint {

TToolOptionObject::TToolOptionObject() : panel_(new sgui::TPanel2(nullptr)), panel_alive_(panel_) {}

TToolOptionObject::~TToolOptionObject() {
  if (panel_alive_.Alive()) delete panel_;
}

}  // namespace paint
