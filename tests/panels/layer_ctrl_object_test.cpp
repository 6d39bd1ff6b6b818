// The layer panel of the panel windows: what its strip shows of the current
// layer, the edits its inputs make, its layouts by width, its settings key,
// and that it leaves its picture and the application when it goes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../sgui/layer_pic.h"
#include "app_fixture.h"
#include "base/settings/config_file.h"
#include "base/settings/layout_config.h"
#include "../platform/gui/vcl/vcl_test_util.h"
#include "panels/controls/s_group.h"
#include "panels/layer/layer_ctrl1_object.h"
#include "picture/blend_mode_names.h"
#include "picture/layer_edit.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/resources.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"

namespace {

using namespace paint;

class LayerCtrlObjectTest : public kvtest::app_panel_fixture {
protected:
  void TearDown() override {
    panels.clear();
    app_panel_fixture::TearDown();
  }
  // bg (bottom), a folder "grp" holding "in", and "top"; opened in a view.
  Pic* open_folders() {
    Pic* p = kvtest::build_pic(64, 64, {"bg", "]", "in", "[grp", "top"}).release();
    app->add_picture(p);
    app->open_view(p, false);
    return p;
  }
  TLayerCtrl1Object* make_panel(const std::string& prefix = "", int width = 178) {
    panels.push_back(std::make_unique<TLayerCtrl1Object>(prefix));
    TLayerCtrl1Object* o = panels.back().get();
    o->panel->SetParent(form);
    o->panel->SetBounds(0, 0, width, 300);
    return o;
  }
  void set_english(bool on) { get_mode_flags()->ui_language_english = on; }

  std::vector<std::unique_ptr<TLayerCtrl1Object>> panels;
};

TEST_F(LayerCtrlObjectTest, WithoutAPictureEverythingThatEditsIsDisabled) {
  TLayerCtrl1Object* o = make_panel();
  o->UpdateState();
  for (TControl* c : {static_cast<TControl*>(o->blend_list), static_cast<TControl*>(o->opacity_slider),
                      static_cast<TControl*>(o->lock_alpha_box), static_cast<TControl*>(o->group_box),
                      static_cast<TControl*>(o->menu_button), static_cast<TControl*>(o->new_layer_button),
                      static_cast<TControl*>(o->delete_layer_button)})
    EXPECT_FALSE(c->Enabled());
  o->LayerMenuPopup();
  EXPECT_FALSE(o->delete_layer_item->Enabled());
  EXPECT_FALSE(o->merge_down_item->Enabled());
  EXPECT_FALSE(o->new_layer_item->Enabled());
  EXPECT_TRUE(o->new_vector_layer_item->Enabled());
  EXPECT_TRUE(o->option_item->Enabled());
  // No handler writes anything without a picture.
  o->OpacityChanged();
  o->LockAlphaChanged();
  o->BlendItemClicked(o->pass_item);

  // The panel follows the application's current picture.
  Pic* p = open_folders();
  EXPECT_EQ(o->picture, p);
  o->UpdateState();
  EXPECT_TRUE(o->blend_list->Enabled());
  EXPECT_TRUE(o->new_layer_button->Enabled());
  o->LayerMenuPopup();
  EXPECT_TRUE(o->new_layer_item->Enabled());
  EXPECT_FALSE(o->merge_down_item->Enabled());  // the bottom layer is current
}

TEST_F(LayerCtrlObjectTest, AnOpacityDragRecordsOneUndoEntryWithTheTruncatedValue) {
  TLayerCtrl1Object* o = make_panel();
  Pic* p = open_folders();
  Layer* layer = p->get_current_layer();
  const int records = p->undo_stack.size();
  const int commands_seen = p->command_id;
  for (double v = 255; v >= 128.5; v -= 9.5) {
    o->opacity_slider->SetValue(v);
    o->OpacityChanged();
  }
  o->opacity_slider->SetValue(128.7);
  o->OpacityChanged();
  EXPECT_EQ(layer->opacity, 128);
  EXPECT_EQ(p->undo_stack.size(), records + 1);
  EXPECT_EQ(p->command_id, commands_seen);  // the marker is reset after each edit
}

TEST_F(LayerCtrlObjectTest, ThePassEntryIsForFoldersAndNamedByTheLanguage) {
  Pic* p = open_folders();
  Layer* folder = p->get_layer(3);
  folder->pass_through = 1;
  for (bool english : {true, false}) {
    set_english(english);
    TLayerCtrl1Object* o = make_panel();
    o->SetPicture(p);
    ASSERT_NE(o->pass_item, nullptr);
    EXPECT_EQ(o->pass_item->Caption(), english ? "pass" : "通過");
    o->RefreshFromLayer(folder);
    EXPECT_EQ(o->blend_list->selected_caption, english ? "pass" : "通過");
    p->set_current_layer(folder);
    o->BlendMenuPopup(o->blend_list->popup_menu);
    EXPECT_TRUE(o->pass_item->Visible());
    p->set_current_layer(p->get_layer(4));
    o->BlendMenuPopup(o->blend_list->popup_menu);
    EXPECT_FALSE(o->pass_item->Visible());
    EXPECT_EQ(o->blend_list->selected_caption, english ? "normal" : "通常");  // followed "top"
    // Another sender is not the list's menu: nothing changes.
    p->set_current_layer(folder);
    o->BlendMenuPopup(o->layer_menu);
    EXPECT_FALSE(o->pass_item->Visible());
  }
  set_english(false);
}

// The layer menu's captions in either language, as the panel names them
// (its English visible-only entry has no closing parenthesis), each entry's
// command, and the strip's captions.
TEST_F(LayerCtrlObjectTest, TheLayerMenuAndStripCaptionsInEitherLanguage) {
  const std::vector<std::string> english = {"new layer", "new vector layer", "duplicate layer", "duplicate folder",
                                            "duplicate folder(visible layer only", "delete layer", "merge down",
                                            "-", "option"};
  const std::vector<std::string> japanese = {"新規ﾚｲﾔｰ", "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "ﾚｲﾔｰを複製",
                                             "フォルダを複製", "フォルダを複製(表示ﾚｲﾔｰのみ)", "ﾚｲﾔｰを削除",
                                             "下のﾚｲﾔｰと結合", "-", "ﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ"};
  for (bool in_english : {true, false}) {
    set_english(in_english);
    TLayerCtrl1Object* o = make_panel();
    std::vector<std::string> captions;
    for (int i = 0; i < o->layer_menu->Items()->Count(); ++i) captions.push_back(o->layer_menu->Items()->Items(i)->Caption());
    EXPECT_EQ(captions, in_english ? english : japanese);
    EXPECT_EQ(o->opacity_slider->Caption(), in_english ? "opacity" : "不透明度");
    EXPECT_EQ(o->lock_alpha_box->Caption(), in_english ? "lock alpha" : "透明保護");
    EXPECT_EQ(o->group_box->Caption(), in_english ? "group" : "ｸﾞﾙｰﾌﾟ化");
  }
  set_english(false);
}

// The five buttons show the pictures built into the program, with no icon
// folder beside it.
TEST_F(LayerCtrlObjectTest, TheButtonsShowTheirBuiltInPictures) {
  ASSERT_FALSE(std::filesystem::exists(dir.path() + "/icon"));
  TLayerCtrl1Object* o = make_panel();
  const std::pair<TSpeedButton*, const char*> buttons[] = {{o->new_layer_button, "new_layer"},
                                                            {o->delete_layer_button, "del_layer"},
                                                            {o->new_folder_button, "new_folder"},
                                                            {o->move_up_button, "layer_move_up_icon"},
                                                            {o->move_down_button, "layer_move_down_icon"}};
  for (const auto& [button, name] : buttons) {
    TBitmap want;
    ASSERT_TRUE(vcl::load_resource_bitmap(name, want)) << name;
    TBitmap* glyph = button->Glyph();
    ASSERT_EQ(glyph->Width(), 16) << name;
    ASSERT_EQ(glyph->Height(), 16) << name;
    for (int y = 0; y < 16; ++y)
      EXPECT_EQ(std::memcmp(glyph->ScanLine(y), want.ScanLine(y), 16 * 4), 0) << name << " row " << y;
  }
}

TEST_F(LayerCtrlObjectTest, ABlendEntrySetsTheModeAndTicksOnlyItself) {
  TLayerCtrl1Object* o = make_panel();
  Pic* p = open_folders();
  TMenuItem* multiply = nullptr;
  for (TMenuItem* item : o->blend_list->items)
    if (item->Caption() == "乗算") multiply = item;
  ASSERT_NE(multiply, nullptr);
  const int records = p->undo_stack.size();
  multiply->Click();
  EXPECT_EQ(p->get_current_layer()->blend_key, blend_mode_from_name("乗算"));
  EXPECT_EQ(p->undo_stack.size(), records + 1);
  EXPECT_EQ(o->blend_list->selected_caption, "乗算");
  for (TMenuItem* item : o->blend_list->items) EXPECT_EQ(item->Checked(), item == multiply) << item->Caption();
}

TEST_F(LayerCtrlObjectTest, TheStripIsLaidOutByTheWidth) {
  struct row {
    int width;
    int list_x, list_y, list_w, slider_x, slider_y, slider_w;
    int lock_x, lock_y, lock_w, group_x, group_y, group_w;
  };
  // The look keys are unset: every height is 17.
  const row rows[] = {
      {200, 4, 2, 87, 93, 2, 87, 6, 19, 94, 100, 19, 100},
      {160, 6, 4, 132, 3, 21, 137, 6, 38, 73, 80, 38, 69},
      {140, 6, 4, 112, 3, 21, 117, 6, 38, 140, 6, 55, 140},
  };
  for (const row& r : rows) {
    TLayerCtrl1Object* o = make_panel("", r.width);
    SCOPED_TRACE(r.width);
    const auto bounds = [](TControl* c) { return std::vector<int>{c->Left(), c->Top(), c->Width()}; };
    EXPECT_EQ(bounds(o->blend_list), (std::vector<int>{r.list_x, r.list_y, r.list_w}));
    EXPECT_EQ(bounds(o->opacity_slider), (std::vector<int>{r.slider_x, r.slider_y, r.slider_w}));
    EXPECT_EQ(bounds(o->lock_alpha_box), (std::vector<int>{r.lock_x, r.lock_y, r.lock_w}));
    EXPECT_EQ(bounds(o->group_box), (std::vector<int>{r.group_x, r.group_y, r.group_w}));
    EXPECT_EQ(o->menu_button->Left(), r.width - 17);
    // Buttons right to left: delete, new layer, new folder, down, up.
    const int side = o->delete_layer_button->Width();
    EXPECT_EQ(o->delete_layer_button->Left(), r.width - side - 5);
    EXPECT_EQ(o->new_layer_button->Left(), r.width - 2 * side - 10);
    EXPECT_EQ(o->move_up_button->Left(), r.width - 5 * side - 35);
  }
}

TEST_F(LayerCtrlObjectTest, OnlySingleChangeCodesOfTheCurrentLayerUpdateTheStrip) {
  TLayerCtrl1Object* o = make_panel();
  Pic* p = open_folders();
  Layer* layer = p->get_current_layer();
  EXPECT_EQ(o->opacity_slider->GetValue(), 255);
  // Changed behind the panel's back, then announced together: nothing.
  layer->opacity = 60;
  layer->blend_key = blend_mode_from_name("加算");
  o->LayerChanged(layer, 6);
  EXPECT_EQ(o->opacity_slider->GetValue(), 255);
  EXPECT_EQ(o->blend_list->selected_caption, "通常");
  // Announced one by one, through the picture's own edits.
  c_layer_edit(p).set_opacity(layer, 90);
  EXPECT_EQ(o->opacity_slider->GetValue(), 90);
  c_layer_edit(p).set_blend_mode(layer, blend_mode_from_name("スクリーン"), nullptr);
  EXPECT_EQ(o->blend_list->selected_caption, "スクリーン");
  c_layer_edit(p).set_group_prev(layer, 1);
  EXPECT_TRUE(o->group_box->GetChecked());
  c_layer_edit(p).set_preserve_transparency(layer, 1);
  EXPECT_TRUE(o->lock_alpha_box->GetChecked());
  // Another layer's change leaves the strip alone.
  c_layer_edit(p).set_opacity(p->get_layer(4), 10);
  EXPECT_EQ(o->opacity_slider->GetValue(), 90);
}

TEST_F(LayerCtrlObjectTest, TheThumbnailSizeKeyTakesThePrefix) {
  for (const std::string& prefix : {std::string(), std::string("custom1")}) {
    const std::string key = prefix.empty() ? "layer_thumbnail_size" : "custom1.layer_thumbnail_size";
    TLayerCtrl1Object* o = make_panel(prefix);
    c_config_file store;
    o->SaveConfig(&store);
    EXPECT_EQ(store.get_int(key, -1), 40) << key;
    store.set_int(key, 64);
    o->LoadConfig(&store);
    if (get_layout_config_file()) { EXPECT_EQ(config_get_int(get_layout_config_file(), key, -1), 64); }
  }
}

// A group header of the panel layouts: ground and frame even without a caption.
TEST_F(LayerCtrlObjectTest, AGroupHeaderDrawsItsGroundAndFrameWithoutACaption) {
  auto* header = new s_group(form);
  header->SetParent(form);
  header->SetBounds(10, 10, 80, 24);
  header->background = TColor(RGB(200, 210, 220));
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  const HWND h = form->Handle();
  EXPECT_EQ(kvtest::pixel(h, 10, 10), RGB(90, 90, 90));
  EXPECT_EQ(kvtest::pixel(h, 89, 33), RGB(90, 90, 90));
  EXPECT_EQ(kvtest::pixel(h, 40, 20), RGB(200, 210, 220));
}

// A panel destroyed while its picture and the application live has left
// the picture's and the application's listeners, so layer edits and a change
// of picture reach nothing of it.
TEST_F(LayerCtrlObjectTest, ADestroyedPanelHearsNothing) {
  c_app_listeners* app_listeners = get_app_listeners();
  ASSERT_NE(app_listeners, nullptr);
  const std::size_t app_before = app_listeners->size();
  Pic* p = open_folders();
  TLayerCtrl1Object* o = make_panel();
  o->SetPicture(p);  // as the window that makes it does
  const PicListener* its = &o->picture_listener;
  EXPECT_TRUE(kvtest::listens(p, its));
  EXPECT_GT(app_listeners->size(), app_before);
  panels.clear();
  ASSERT_FALSE(kvtest::listens(p, its));
  ASSERT_EQ(app_listeners->size(), app_before);
  c_layer_edit(p).set_opacity(p->get_current_layer(), 20);
  p->set_current_layer(p->get_layer(4));
  Pic* q = open_folders();  // the application's current picture changes
  EXPECT_NE(q, p);
}

}  // namespace
