/*
 * Turns numeric control ids into panel contents and offers this as a service. create_control takes
 * the brush parameter range first and sends the remaining ids through a switch, finishing the
 * setup of some controls before it returns them. The controls made in the switch get no owner, so
 * the caller has to take charge of them. An id that matches nothing gives null, which the caller
 * must expect.
 */
#include "panels/panel_ctrls.h"

#include <memory>

#include "base/services.h"
#include "panels/brush/bitmap_selects.h"
#include "panels/brush/brush_param_control.h"
#include "panels/brush/brush_set_panel.h"
#include "panels/brush/simple_panel.h"
#include "panels/color/page_ctrl_col.h"
#include "panels/brush/brush_param_meta.h"
#include "panels/color/color_sliders.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "panels/layer_panel.h"
#include "panels/navi/navi_rows.h"
#include "panels/navi/view_ctrls.h"
#include "panels/tool_options/tool_option_panel.h"
#include "panels/tool_panel.h"
#include "panels/widgets/brush_sample_list.h"
#include "panels/widgets/brush_text_list.h"
#include "panels/widgets/named_color_list.h"
#include "platform/core/paths.h"

namespace paint {

TControl* c_panel_ctrls::create_control(int id) {
  // The range stands for parameters 0 to 254: id 2060 asks for parameter 12, while 2303 falls
  // through to the switch and gives null.
  if (id >= 2048 && id <= 2302) return create_brush_param_control(id - 2048);
  switch (id) {
    case 2575: return new TBrushBitmapSelect(nullptr);
    case 2576: return new TTextureBitmapSelect(nullptr);
    case 2580: return new TBrushSampleList(nullptr);
    case 2581: {
      auto* list = new TBrushTextList(nullptr);
      list->LoadFromFile(get_kv_dir() + "/config/brushtext.txt");
      return list;
    }
    case 3841: return new THSVControl(nullptr);
    case 3842: {
      auto* list = new TNamedColorList(nullptr);
      list->LoadFromFile(get_kv_dir() + "/config/col.txt");
      return list;
    }
    case 3843: return new THSVSliders(nullptr);
    case 3844: return new TRGBControl(nullptr);
    case 3845: {
      auto* swatch = new TSwatchControl(nullptr);
      swatch->Arrange();
      return swatch;
    }
    case 7682: return new TBrushSetPanel(nullptr);
    case 7683: return new s_page_ctrl_col(nullptr);
    case 7684: return new TSimplePanel1B(nullptr);
    case 4098: return new TLayerPanel1(nullptr);
    case 4099: return new TLayerPanel2(nullptr);
    case 4353: {
      auto* navigator = new TNaviCtrl(nullptr);
      // TNaviCtrl sets no height in its constructor, whereas the zoom and rotation rows set their
      // own 20, so the navigator gets its height here.
      navigator->SetHeight(130);
      return navigator;
    }
    case 4354: return new TNaviScaleCtrl(nullptr);
    case 4355: return new TNaviRotCtrl(nullptr);
    case 7685: return new TToolPanel(nullptr);
    case 7686: return new TToolOptionPanel(nullptr);
    default: return nullptr;
  }
}

std::string c_panel_ctrls::brush_param_label(int param) { return get_brush_param_label(param); }

void add_panel_ctrl_maker(c_services& services) {
  // Registered under the interface type, so users ask for c_panel_ctrl_maker and need not know
  // this class.
  services.add<c_panel_ctrl_maker>(std::make_unique<c_panel_ctrls>());
}

}  // namespace paint
