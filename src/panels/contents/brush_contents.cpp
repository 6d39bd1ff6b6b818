// The brush family's contents: the brush panel, the brush-set panel, the
// brush image and texture pickers, and panel window 1's all-in-one panel.
#include "app/paint_app.h"
#include "panels/brush/brush_bitmap_ctrl.h"
#include "panels/brush/brush_ctrl1_object.h"
#include "panels/brush/brush_ctrl2_object.h"
#include "panels/brush/brush_set_ctrl.h"
#include "panels/brush/simple_panel.h"
#include "panels/brush/texture_ctrl.h"
#include "panels/contents/panel_contents.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint {

namespace {

// The brush panel. The standalone brush window keys its section flags without
// a prefix, any other window by its name. In a tab a folded section leaves
// the window's height alone.
class c_brush_panel_content : public c_panel_content {
public:
  c_brush_panel_content(TWinControl* parent, const std::string& name, bool in_tab)
      : ctrl_(name == "brush_form" ? std::string() : name) {
    ctrl_.resize_parent = !in_tab;
    ctrl_.panel->SetParent(parent);
    ctrl_.Arrange(false);
  }
  TControl* control() override { return ctrl_.panel; }
  void save_config(c_config_file* store) override { ctrl_.SaveConfig(store); }
  void load_config(c_config_file* store) override { ctrl_.LoadConfig(store); }
  void receive_notice(const std::string& name, void*) override {
    if (name == "texture_folder_changed")
      if (CApp* app = get_app()) ctrl_.SetTextureFolder(app->texture_folder);
  }
  void layout() override { ctrl_.Arrange(false); }
  // Its height follows its open sections, which it gives the window itself.
  SIZE needed_size() override { return SIZE{ctrl_.NeededWidth(), 0}; }

private:
  TBrushCtrl1Object ctrl_;
};

class c_brush_set_content : public c_panel_content {
public:
  explicit c_brush_set_content(TWinControl* parent) { ctrl_.panel->SetParent(parent); }
  TControl* control() override { return ctrl_.panel; }
  // The slots of the changed set show its brushes again; a renamed set's row
  // draws its new name.
  void receive_notice(const std::string& name, void* data) override {
    if (name == "brush_set changed") ctrl_.brush_set->BrushSetChanged(static_cast<c_brush_set*>(data));
    else if (name == "brush_set name changed") ctrl_.set_list->Refresh();
  }
  void layout() override { ctrl_.Arrange(); }

private:
  TBrushCtrl2Object ctrl_;
};

// The tip picker shows the application's bitmap folder, now and whenever a
// picker or the brush panel chooses another.
class c_brush_bitmap_content : public c_panel_content {
public:
  explicit c_brush_bitmap_content(TWinControl* parent) : picker_(new TBrushBitmapCtrl2(nullptr)) {
    picker_->SetParent(parent);
    ShowFolder();
  }
  TControl* control() override { return picker_; }
  void receive_notice(const std::string& name, void*) override {
    if (name == "bitmap_folder_changed") ShowFolder();
  }

private:
  void ShowFolder() {
    if (CApp* app = get_app()) picker_->SetFolder(app->bitmap_folder);
  }
  TBrushBitmapCtrl2* picker_;  // the window owns it
};

// The texture picker starts on the top folder and then shows the folder any
// picker (or the brush panel) chooses.
class c_texture_bitmap_content : public c_panel_content {
public:
  explicit c_texture_bitmap_content(TWinControl* parent) : picker_(new TTextureCtrl2(nullptr)) {
    picker_->SetParent(parent);
  }
  TControl* control() override { return picker_; }
  void receive_notice(const std::string& name, void*) override {
    if (name == "texture_folder_changed")
      if (CApp* app = get_app()) picker_->SetFolder(app->texture_folder);
  }

private:
  TTextureCtrl2* picker_;  // the window owns it
};

// Panel window 1's all-in-one panel, the one the window commands show and
// hide parts of.
class c_simple_panel_content : public c_panel_content {
public:
  explicit c_simple_panel_content(TWinControl* parent) : panel_(new TSimplePanel1(nullptr)) {
    panel_->SetParent(parent);
    set_simple_panel(panel_);
  }
  TControl* control() override { return get_simple_panel() == panel_ ? panel_ : nullptr; }
  void save_config(c_config_file* store) override {
    if (control()) panel_->SaveConfig(store);
  }
  void load_config(c_config_file* store) override {
    if (control()) panel_->LoadConfig(store);
  }

private:
  TSimplePanel1* panel_;  // the window owns it
};

}  // namespace

panel_content_ptr make_brush_content(TWinControl* parent, const std::string& name, bool in_tab) {
  return std::make_unique<c_brush_panel_content>(parent, name, in_tab);
}

panel_content_ptr make_brush_set_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_brush_set_content>(parent);
}

panel_content_ptr make_brush_bitmap_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_brush_bitmap_content>(parent);
}

panel_content_ptr make_texture_bitmap_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_texture_bitmap_content>(parent);
}

panel_content_ptr make_simple_panel_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_simple_panel_content>(parent);
}

}  // namespace paint
