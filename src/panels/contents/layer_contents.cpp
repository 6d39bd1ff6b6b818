// The layer family's contents: the layer panel, the channel panel, the ruler
// panel, the navigator (view and buttons) and the layer view.
#include "app/app_access.h"
#include "picture/pic.h"
#include "panels/channel/channel_ctrl1_object.h"
#include "panels/contents/control_content.h"
#include "panels/contents/panel_contents.h"
#include "panels/layer/layer_ctrl1_object.h"
#include "panels/navi/navi_panel_object.h"
#include "panels/navi/view_ctrls.h"
#include "panels/ruler/ruler_ctrl_object.h"

namespace paint {

namespace {

// The layer panel keeps its thumbnail size with its window's settings.
class c_layer_content : public c_object_content<TLayerCtrl1Object> {
public:
  c_layer_content(TWinControl* parent, const std::string& name) : c_object_content(parent, name) {
    object.SetPicture(get_active_pic());
  }
  void save_config(c_config_file* store) override {
    if (object.panel_alive()) object.SaveConfig(store);
  }
  void load_config(c_config_file* store) override {
    if (object.panel_alive()) object.LoadConfig(store);
  }
  SIZE needed_size() override { return object.NeededSize(); }
};

// The navigator's strip: its sliders show caption and value beside the
// buttons; its height is its own.
class c_navi_panel_content : public c_object_content<TNaviPanelObject> {
public:
  explicit c_navi_panel_content(TWinControl* parent) : c_object_content(parent) {}
  SIZE needed_size() override { return object.NeededSize(); }
};

// The navigator's view: a strip of the picture at the least, to click in.
class c_navi_view_content : public c_control_content {
public:
  explicit c_navi_view_content(TControl* view) : c_control_content(view) {}
  SIZE needed_size() override { return SIZE{0, kLeastPreviewHeight}; }

private:
  static constexpr int kLeastPreviewHeight = 24;
};

}  // namespace

panel_content_ptr make_layer_content(TWinControl* parent, const std::string& name, bool) {
  return std::make_unique<c_layer_content>(parent, name);
}

panel_content_ptr make_channel_content(TWinControl* parent, const std::string&, bool) {
  auto content = std::make_unique<c_object_content<TChannelCtrl1Object>>(parent);
  content->object.SetPicture(get_active_pic());
  return content;
}

panel_content_ptr make_ruler_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_object_content<TRulerCtrlObject>>(parent);
}

panel_content_ptr make_navi_panel_content(TWinControl* parent, const std::string&, bool) {
  // The zoom and rotation strip; the view itself is the navi_view content.
  return std::make_unique<c_navi_panel_content>(parent);
}

panel_content_ptr make_navi_view_content(TWinControl* parent, const std::string&, bool) {
  auto* navigator = new TNaviCtrl(parent);
  navigator->SetParent(parent);
  return std::make_unique<c_navi_view_content>(navigator);
}

panel_content_ptr make_layer_view_content(TWinControl* parent, const std::string&, bool) {
  auto* view = new TLayerViewCtrl(parent);
  view->SetParent(parent);
  return std::make_unique<c_control_content>(view);
}

}  // namespace paint
