#include "sgui/korvel_paint_form.h"

#include <string>

#include "base/layout_config.h"
#include "base/param_registry.h"
#include "picture/pic.h"
#include "picture/plugin_notify.h"
#include "sgui/main_menu_maker.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/placement.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"

namespace sgui {

namespace {

std::string kvform_prefix(int n) { return "kvform[" + std::to_string(n) + "]"; }
std::string main_form_prefix(int n) { return "main_form[" + std::to_string(n) + "]"; }

// The single-window option: window 0 holds the canvas and stands for the
// program.
constexpr int kSingleWindowParam = 30580;


}  // namespace

TKorvelPaintForm::TKorvelPaintForm(TComponent* owner) : TForm(owner) {
  SetCaption("KorvelPaintForm");
  SetClientWidth(648);
  SetClientHeight(428);
  single_window = paint::get_param_bool(kSingleWindowParam);
  pages = new TKVPages(this);
  pages->SetParent(this);
  pages->SetAlign(alClient);
  OnActivate = [this](TObject*) {
    if (paint::c_ui_mgr* m = paint::get_ui_mgr()) m->set_active_main_form(this);
    // A plug-in's popup closes as soon as a document window comes forward.
    paint::host_hide_popups();
  };
  OnCloseQuery = [this](TObject*, bool& can_close) { QueryClose(can_close); };
  OnClose = [this](TObject*, TCloseAction&) { Closed(); };
  paint::forward_window_keys(this);
}

void TKorvelPaintForm::CreateMenu() {
  if (!single_window) return;
  if (paint::c_main_menu_maker* maker = paint::get_main_menu_maker()) maker->create_menu(this, window_index);
}

void TKorvelPaintForm::RegisterHandler() {}

void TKorvelPaintForm::LoadLayout() {
  paint::c_config_file* layout = paint::get_layout_config_file();
  if (!layout) return;
  load_placement(*layout, this, kvform_prefix(window_index), ".left", ".top", ".width", ".height");
  pages->LoadConfig(layout, window_index);
}

void TKorvelPaintForm::SaveLayout() {
  paint::c_config_file* layout = paint::get_layout_config_file();
  if (placement_enabled && layout)
    save_placement(*layout, this, kvform_prefix(window_index), ".left", ".top", ".width", ".height");
}

void TKorvelPaintForm::SavePlacement(paint::c_config_file* settings) {
  if (!placement_enabled || !settings) return;
  save_placement(*settings, this, main_form_prefix(window_index), ".form_left", ".form_top", ".form_width",
                 ".form_height");
  pages->SaveConfig(settings, window_index);
}

void TKorvelPaintForm::LoadConfig(paint::c_config_file* settings) {
  if (!settings) return;
  load_placement(*settings, this, main_form_prefix(window_index), ".form_left", ".form_top", ".form_width",
                 ".form_height");
  pages->LoadConfig(settings, window_index);
}

void TKorvelPaintForm::ShowPanels() { pages->ShowPanels(); }

void TKorvelPaintForm::HidePanels() { pages->HidePanels(); }

TKVTab* TKorvelPaintForm::FindViewTab(paint::c_view* view) const { return pages->FindViewTab(view); }

TKVTab* TKorvelPaintForm::FindPictureTab(paint::CPicture* picture) const {
  paint::c_sgui_host* host = paint::get_sgui_host();
  if (!picture || !host) return nullptr;
  for (TKVTab* t : pages->tabs)
    if (t->view && host->view_picture(t->view) == picture) return t;
  return nullptr;
}

void TKorvelPaintForm::QueryClose(bool& can_close) {
  paint::c_ui_mgr* m = paint::get_ui_mgr();
  if (!m) return;
  m->save_config(paint::get_layout_config_file());
  if (single_window && window_index == 0)
    m->query_save_all(can_close);
  else
    m->query_save_form(this, can_close);
}

void TKorvelPaintForm::Closed() {
  paint::c_ui_mgr* m = paint::get_ui_mgr();
  if (!m) return;
  if (single_window && window_index == 0)
    m->close_all_forms();
  else
    m->close_form(this);
}

}  // namespace sgui
