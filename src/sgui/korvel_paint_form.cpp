/*
 * A document window that hosts tab pages, keeps its title current in idle time and remembers its
 * place. The place has two homes: LoadLayout and SaveLayout use the layout file, while LoadConfig
 * and SavePlacement use the settings file passed in, together with the pages. Loading works at any
 * time, but saving and the idle work wait for placement_enabled. Closing takes two steps,
 * QueryClose to save and ask, then Closed to act, and in both window 0 of single-window mode
 * stands for the whole program.
 */
#include "sgui/korvel_paint_form.h"

#include <string>

#include "base/edition.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_registry.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "platform/gui/drop.h"
#include "platform/gui/window.h"
#include "sgui/ports/main_menu_maker.h"
#include "sgui/main_title.h"
#include "sgui/main_window_messages.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/pages/picture_caption.h"
#include "sgui/placement.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"

namespace sgui {

namespace {

// The window's index is part of each key: window 2 keeps its left edge as "kvform[2].left" in the
// layout file and as "main_form[2].form_left" in the settings.
std::string kvform_prefix(int n) { return "kvform[" + std::to_string(n) + "]"; }
std::string main_form_prefix(int n) { return "main_form[" + std::to_string(n) + "]"; }

// The single-window option: window 0 holds the canvas and stands for the
// program.
constexpr int kSingleWindowParam = 30580;

// Both lie in the range from WM_APP (0x8000) to 0xBFFF, which Windows leaves to applications, so
// no system message has these numbers.
constexpr unsigned kRecorderAttach = 0x9B01, kRecorderDetach = 0x9B02;

}  // namespace

TKorvelPaintForm::TKorvelPaintForm(TComponent* owner) : TForm(owner) {
  SetCaption("KorvelPaintForm");
  SetClientWidth(648);
  SetClientHeight(428);
  // Read once here; the menu, minimise and close code below goes by this member and not by the
  // parameter.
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
  DragAcceptFiles(Handle(), TRUE);
  paint::forward_window_keys(this);
}

// The "main_form" keys are not written here: the close query wrote them while
// the pages still held their tabs, and by now the UI manager has emptied them.
TKorvelPaintForm::~TKorvelPaintForm() { paint::remove_idle_handler(&title_handler); }

void TKorvelPaintForm::c_idle_handler2::run(int&, bool&) { form->IdleUpdate(); }

// window_index must be set before this call and before any load or save, since it goes into the
// menu and into the keys.
void TKorvelPaintForm::CreateMenu() {
  if (!single_window) return;
  if (paint::c_main_menu_maker* maker = paint::get_main_menu_maker()) maker->create_menu(this, window_index);
}

void TKorvelPaintForm::RegisterHandler() {
  title_handler.kind = 3;
  // The idle list receives the address of a member, which is why the destructor has to take it out
  // again.
  paint::add_idle_handler(&title_handler);
}

void TKorvelPaintForm::IdleUpdate() {
  // This holds back the title as well as the saving.
  if (!placement_enabled) return;
  // However often the window moves between two idle steps, the layout is saved once.
  if (moved) {
    SaveLayout();
    moved = false;
  }
  paint::c_sgui_host* host = paint::get_sgui_host();
  paint::c_main_title title;
  title.english_title = paint::edition().english_title;
  // No pages, no current tab or a tab without a view all give null, and the title is then composed
  // without picture and layer names.
  paint::c_view* view = pages && pages->current_tab ? pages->current_tab->view : nullptr;
  if (view) {
    title.has_view = true;
    paint::Pic* picture = host ? host->view_picture(view) : nullptr;
    title.picture_caption = paint::get_picture_caption(picture, true);
    if (paint::Layer* layer = picture ? picture->get_current_layer() : nullptr) title.layer_name = layer->name;
  }
  if (host) host->main_title_extras(view, title);
  const std::string caption = paint::compose_main_title(title);
  // This runs on every idle step, so the comparison avoids setting the same caption, and redrawing
  // the title bar, over and over.
  if (Caption() != caption) SetCaption(caption);
}

void TKorvelPaintForm::WndProc(TMessage& m) {
  // True ends the message here; false passes it on to the class library, also for messages
  // HandleMessage has already acted on.
  if (!HandleMessage(m)) TForm::WndProc(m);
}

bool TKorvelPaintForm::HandleMessage(TMessage& m) {
  if (handle_shared_window_message(this, m, moved)) return true;
  paint::c_sgui_host* host = paint::get_sgui_host();
  switch (m.Msg) {
    case WM_ERASEBKGND:
      // While a view is shown, the message is answered as done without erasing, which avoids a
      // flash of background before the canvas is painted. Otherwise the normal erase goes ahead.
      if (!host || !host->current_view()) return false;
      m.Result = 1;
      return true;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of this WParam internally, so they are masked off before
      // comparing. Other windows, and window 0 outside single-window mode, minimise on their own.
      if ((m.WParam & 0xFFF0) != SC_MINIMIZE || !single_window || window_index != 0) return false;
      Application->Minimize();
      return true;
    case WM_COPYDATA: {
      const auto* block = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
      // The sender's data is valid just while this message is handled, so it has to be consumed
      // within the call. Without an active picture it is ignored.
      if (host && block && block->lpData && host->active_picture())
        host->paste_image_block(block->lpData, block->cbData);
      return false;
    }
    case kRecorderAttach:
      if (host) host->attach_recorder();
      return false;
    case kRecorderDetach:
      if (host) host->detach_recorder();
      return false;
    default:
      return false;
  }
}

void TKorvelPaintForm::LoadLayout() {
  paint::c_config_file* layout = paint::get_layout_config_file();
  if (!layout) return;
  const std::string prefix = kvform_prefix(window_index);
  bool stored = false;
  // One of the four keys is enough to count as stored; the host's first bounds are asked for when
  // none is present.
  for (const char* suffix : {".left", ".top", ".width", ".height"}) stored |= layout->find(prefix + suffix) != nullptr;
  int left = 0, top = 0, width = 0, height = 0;
  if (paint::c_sgui_host* host = paint::get_sgui_host();
      !stored && host && host->first_main_form_bounds(window_index, left, top, width, height))
    SetBounds(left, top, width, height);
  // The pages first: their docked panels take part of the least size.
  pages->LoadConfig(layout, window_index);
  load_placement(*layout, this, prefix, ".left", ".top", ".width", ".height", pages->LeastSize(kLeastCanvas));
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
  // Unlike SaveLayout, which writes the window's place alone, this stores the pages too.
  pages->SaveConfig(settings, window_index);
}

void TKorvelPaintForm::LoadConfig(paint::c_config_file* settings) {
  if (!settings) return;
  // The same order as in LoadLayout: LeastSize depends on the panels the pages have just loaded.
  pages->LoadConfig(settings, window_index);
  load_placement(*settings, this, main_form_prefix(window_index), ".form_left", ".form_top", ".form_width",
                 ".form_height", pages->LeastSize(kLeastCanvas));
}

void TKorvelPaintForm::ShowPanels() { pages->ShowPanels(); }

void TKorvelPaintForm::HidePanels() { pages->HidePanels(); }

TKVTab* TKorvelPaintForm::FindViewTab(paint::c_view* view) const { return pages->FindViewTab(view); }

TKVTab* TKorvelPaintForm::FindPictureTab(paint::CPicture* picture) const {
  paint::c_sgui_host* host = paint::get_sgui_host();
  // A null picture is refused first, because it would otherwise match a tab whose view yields no
  // picture.
  if (!picture || !host) return nullptr;
  // Tabs without a view are skipped, and when several tabs show the same picture the first one is
  // returned.
  for (TKVTab* t : pages->tabs)
    if (t->view && host->view_picture(t->view) == picture) return t;
  return nullptr;
}

void TKorvelPaintForm::QueryClose(bool& can_close) {
  paint::c_ui_mgr* m = paint::get_ui_mgr();
  if (!m) return;
  // The save comes before the question, so the layout is written even when the user then decides
  // to keep the window open.
  m->save_config(paint::get_layout_config_file());
  if (single_window && window_index == 0)
    m->query_save_all(can_close);
  else
    m->query_save_form(this, can_close);
}

void TKorvelPaintForm::Closed() {
  paint::c_ui_mgr* m = paint::get_ui_mgr();
  if (!m) return;
  // The same condition as in QueryClose, so what is closed is what the user was asked about.
  // Changing one without the other would close windows whose pictures were never offered for
  // saving.
  if (single_window && window_index == 0)
    m->close_all_forms();
  else
    m->close_form(this);
}

}  // namespace sgui
