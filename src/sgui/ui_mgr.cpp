/*
 * Keeps the list of open main windows and routes views, save questions, closing and deletion
 * through it. A view arrives through add_view, which picks or makes a window and gives it a tab.
 * Closing runs the other way: the question first, then the tab leaves, then an emptied window
 * moves from open_forms to closed_forms, and the host ends the view. Windows are only hidden at
 * that point, and idle deletes them later. The active window, the menu window, the pending number
 * and the exit answer are variables shared by the manager's methods and the free functions, and
 * creating or destroying the manager resets them.
 */
#include "sgui/ui_mgr.h"

#include <algorithm>

#include "base/edition.h"
#include "base/files/file_names.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_registry.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/command_line.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/menu_form.h"
#include "sgui/modal_guard.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/pages/picture_caption.h"
#include "sgui/sgui_host.h"

namespace paint {

namespace {

using sgui::TKorvelPaintForm;
using sgui::TKVPages;
using sgui::TKVTab;

// The single-window option: the canvas lives in main window 0, which stays.
constexpr int kSingleWindowParam = 30580;
constexpr int kLastFormNumber = 9999;

// The manager and the process-wide state beside it.
c_ui_mgr* ui_mgr = nullptr;
TKorvelPaintForm* active_main_form = nullptr;
// One-shot request, where -1 means none; add_view resets it when it uses it.
int pending_window_number = -1;
sgui::TMenuForm* menu_form = nullptr;
// Set once every question of an exit has been answered, so that a further close query passes
// without asking again; a new manager clears it.
bool save_confirmed = false;

c_sgui_host* host() { return get_sgui_host(); }

// Gives null for a null view, which is what a page tab holds, so callers can pass any tab's view.
Pic* picture_of(c_view* view) {
  c_sgui_host* h = host();
  return h && view ? h->view_picture(view) : nullptr;
}

bool single_window() { return get_param_bool(kSingleWindowParam); }

std::string visible_key(int number) { return "main_form[" + std::to_string(number) + "].visible"; }

// How many tabs of the pages show a view of the picture.
int count_picture_tabs(const TKVPages* pages, CPicture* picture) {
  return int(std::count_if(pages->tabs.begin(), pages->tabs.end(),
                           [&](TKVTab* t) { return t->view && picture_of(t->view) == picture; }));
}

// Closing the picture asks whether to save it: it has unsaved changes and
// the question is not turned off for it.
bool asks_to_save(CPicture* picture) {
  return picture && picture->confirm_save_changes && !is_picture_unmodified(picture);
}

// The menu window's close: the whole program's.
void hook_menu_form(sgui::TMenuForm* form) {
  // The query runs before the close, so placements are stored while the windows still exist, even
  // if the user then cancels. Both handlers read ui_mgr when they fire and do nothing once it is
  // null.
  form->OnCloseQuery = [](TObject*, bool& can_close) {
    if (!ui_mgr) return;
    ui_mgr->save_config(get_layout_config_file());
    ui_mgr->query_save_all(can_close);
  };
  form->OnClose = [](TObject*, TCloseAction&) {
    if (ui_mgr) ui_mgr->close_all_forms();
  };
}

}  // namespace

// --- c_ui_mgr ----------------------------------------------------------------

c_ui_mgr::~c_ui_mgr() {
  // Empties the two waiting lists first; the loop below covers only the windows that are still
  // open.
  idle();
  // The windows still open go too: they hold the pages, whose tabs refer to
  // views and services that end after the manager.
  while (!open_forms.empty()) {
    TKorvelPaintForm* f = open_forms.back();
    open_forms.pop_back();
    delete f;
  }
  // This holds during destroy_ui_mgr because the pointer is cleared only after the delete.
  // Clearing it earlier would leave the menu window undeleted.
  if (this == ui_mgr) {
    delete menu_form;
    menu_form = nullptr;
    active_main_form = nullptr;
  }
}

TKorvelPaintForm* c_ui_mgr::create_main_form(int number) {
  // Only open windows count as taken: with 0, 1 and 3 open the new one becomes 2, and the number
  // of a window waiting in closed_forms is free again. A number given by the caller is not checked
  // for duplicates, so add_view calls find_form first.
  if (number < 0) {
    number = 0;
    while (number <= kLastFormNumber && find_form(number)) ++number;
  }
  auto* form = new TKorvelPaintForm(nullptr);
  form->window_index = number;
  form->CreateMenu();
  // The window is active and listed before its layout loads and it shows, so code reached from
  // those calls can already find it.
  active_main_form = form;
  open_forms.push_back(form);
  form->LoadLayout();
  form->Show();
  form->RegisterHandler();
  return form;
}

TKorvelPaintForm* c_ui_mgr::find_form(int number) const {
  for (TKorvelPaintForm* f : open_forms)
    if (f->window_index == number) return f;
  return nullptr;
}

void c_ui_mgr::set_active_main_form(TKorvelPaintForm* form) {
  // Choosing the same window again sends nothing to the host. A null form leaves no window active
  // and the host's current view unchanged.
  if (form == active_main_form) return;
  active_main_form = form;
  if (form && form->pages)
    if (c_sgui_host* h = host()) h->set_active_view(form->pages->current_view);
}

void c_ui_mgr::add_view(c_view* view) {
  TKorvelPaintForm* form = nullptr;
  if (pending_window_number == -1) {
    form = active_main_form ? active_main_form : create_main_form(-1);
  } else {
    const int number = pending_window_number;
    // Cleared before a window is looked up or made, so the request serves one view only. With 5
    // pending and no window 5, window 5 is made; the next view goes to the active window again.
    pending_window_number = -1;
    form = find_form(number);
    if (!form) form = create_main_form(number);
  }
  form->pages->AddViewTab(view);
}

TKorvelPaintForm* c_ui_mgr::find_form_of_view(c_view* view) const {
  for (TKorvelPaintForm* f : open_forms)
    if (f->pages && f->pages->FindViewTab(view)) return f;
  return nullptr;
}

TKVTab* c_ui_mgr::find_picture_tab(CPicture* picture) const {
  if (!picture) return nullptr;
  for (TKorvelPaintForm* f : open_forms)
    if (TKVTab* t = f->FindPictureTab(picture)) return t;
  return nullptr;
}

// Number 0 has this role only while the single-window parameter is on, and the parameter is read
// afresh on each call.
bool c_ui_mgr::keeps_window_open(const TKorvelPaintForm* form) const {
  return single_window() && form->window_index == 0;
}

void c_ui_mgr::close_form_for_deletion(TKorvelPaintForm* form) {
  auto it = std::find(open_forms.begin(), open_forms.end(), form);
  // A window that has already been closed is no longer in open_forms, so a second call ends here.
  // Without this it would enter closed_forms twice and be deleted twice.
  if (it == open_forms.end()) return;
  open_forms.erase(it);
  closed_forms.push_back(form);
  form->Hide();
  form->is_open = false;
  if (active_main_form == form) active_main_form = nullptr;
}

void c_ui_mgr::close_view(c_view* view) {
  bool ok = true;
  Pic* picture = picture_of(view);
  c_sgui_host* h = host();
  // Counted while the view still exists, so 1 means this is the last one. With two views of the
  // picture nothing is asked, since the other keeps it open.
  if (h && h->count_views_of_picture(picture) == 1) {
    ask_save(picture, ok);
    if (!ok) return;
  }
  // Looked up after the question, because the message box runs a message loop in which windows and
  // tabs can change.
  TKorvelPaintForm* form = find_form_of_view(view);
  if (!form) return;
  form->pages->RemoveTab(form->pages->FindViewTab(view));
  if (form->pages->tabs.empty() && !keeps_window_open(form)) close_form_for_deletion(form);
  // Comes last, when no tab refers to the view any more.
  if (h) h->close_view(view);
}

void c_ui_mgr::query_save_form(TKorvelPaintForm* form, bool& ok) {
  if (!form || !form->pages) return;
  TKVPages* pages = form->pages;
  // A picture with several tabs in this window is handled once, at its first tab.
  std::vector<CPicture*> asked;
  // A copy: selecting a tab must not disturb the walk.
  const std::vector<TKVTab*> tabs = pages->tabs;
  for (TKVTab* tab : tabs) {
    Pic* picture = picture_of(tab->view);
    if (!picture || std::find(asked.begin(), asked.end(), picture) != asked.end()) continue;
    asked.push_back(picture);
    int everywhere = 0;
    for (TKorvelPaintForm* f : open_forms) everywhere += count_picture_tabs(f->pages, picture);
    // Compares this window's tabs with those of all open windows. A picture with two tabs here and
    // one elsewhere gives 2 against 3 and is skipped, because it stays open after this window
    // closes.
    if (count_picture_tabs(pages, picture) != everywhere) continue;
    if (!asks_to_save(picture)) continue;
    // Brings the picture into sight, so the user can see what the question is about.
    pages->SelectTab(tab, false);
    ask_save(picture, ok);
    if (!ok) return;
  }
}

// Asks nothing: whoever calls this must have run query_save_form or query_save_all before, or
// unsaved changes are lost.
void c_ui_mgr::close_form(TKorvelPaintForm* form) {
  if (!form) return;
  c_sgui_host* h = host();
  if (TKVPages* pages = form->pages) {
    while (!pages->tabs.empty()) {
      TKVTab* tab = pages->tabs.back();
      // Read before RemoveTab, after which the tab may no longer be used.
      c_view* view = tab->view;
      pages->RemoveTab(tab);
      if (view && h) h->close_view(view);
    }
  }
  if (!keeps_window_open(form)) close_form_for_deletion(form);
  // close_form_for_deletion has already done this for a closed window; here it also covers window
  // 0 when that is kept open.
  if (active_main_form == form) active_main_form = nullptr;
  // With the last window gone, the hidden state of the side panels ends too.
  if (open_forms.empty() && h && h->side_panels_hidden()) h->show_panels();
}

void c_ui_mgr::close_all_forms() {
  c_layout_config* layout = get_layout_config_file();
  // Recorded before the loop below, which takes out the very tabs being looked for.
  for (int number : {1, 2}) {
    TKorvelPaintForm* f = find_form(number);
    const bool with_page = f && f->is_open &&
                           (f->pages->FindPageTab(sgui::kStartPageId) >= 0 ||
                            f->pages->FindPageTab(sgui::kLayoutPageId) >= 0);
    config_set_int(layout, visible_key(number), with_page ? 1 : 0);
  }
  // A copy, since close_form erases from open_forms. The windows close newest first.
  const std::vector<TKorvelPaintForm*> forms = open_forms;
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) close_form(*it);
  if (TForm* main = Application->MainForm) main->Close();
}

void c_ui_mgr::query_save_all(bool& ok) {
  if (save_confirmed) return;
  c_sgui_host* h = host();
  // The notebook's page is kept by storing it, never asked about: going to
  // the page it is on saves it, with its web image and thumbnail, and closes
  // it, so no question about it follows.
  if (h && h->active_picture())
    if (const int page = h->notebook_page(); page >= 0) h->notebook_go_to_page(page);
  const std::vector<Pic*> pictures = h ? h->open_pictures() : std::vector<Pic*>{};
  for (Pic* picture : pictures) {
    if (asks_to_save(picture))
      if (TKVTab* tab = find_picture_tab(picture)) tab->pages->SelectTab(tab, false);
    ask_save(picture, ok);
    if (!ok) return;
  }
  save_confirmed = true;
}

// Only ever clears ok, so the caller sets it to true beforehand. A picture that needs no question
// leaves it as it was.
void c_ui_mgr::ask_save(CPicture* picture, bool& ok) {
  if (!asks_to_save(picture)) return;
  c_modal_topmost modal;
  const std::string caption = get_picture_caption(picture, true);
  const std::string text = ui_language_english() ? "Save changes to \"" + caption + "\" before closing?"
                                                 : caption + " は更新されています。保存しますか？";
  Pic* pic = dynamic_cast<Pic*>(picture);
  const int answer = Application->MessageBox(text, edition().english_title, MB_YESNOCANCEL | MB_ICONWARNING);
  // The box's loop ran what was queued meanwhile: a second close of the
  // picture may have asked and closed it. An answer about a closed picture
  // is stale: it saves nothing, and the close that asked goes no further.
  c_sgui_host* h = host();
  const std::vector<Pic*> open = h ? h->open_pictures() : std::vector<Pic*>{};
  // The pointer is only compared, not followed, because the picture may be gone. A null pic or a
  // missing host also ends here, so h is valid in the switch below.
  if (std::find(open.begin(), open.end(), pic) == open.end()) {
    ok = false;
    return;
  }
  switch (answer) {
    case IDYES:
      if (!pic || !h->save_picture(pic)) ok = false;
      break;
    case IDNO:
      break;
    // Cancel and any other answer, such as a box that failed to open, stop the close.
    default:
      ok = false;
      break;
  }
}

void c_ui_mgr::next_tab() {
  // Starts from the host's current view, not from active_main_form.
  c_sgui_host* h = host();
  TKorvelPaintForm* form = h ? find_form_of_view(h->current_view()) : nullptr;
  if (!form) return;
  form->pages->SelectTab(form->pages->NextTab(form->pages->current_tab), false);
}

void c_ui_mgr::save_config(c_config_file* store) {
  for (TKorvelPaintForm* f : open_forms) f->SavePlacement(store);
  if (menu_form) menu_form->SavePlacement(store);
}

void c_ui_mgr::load_config(c_config_file* store) {
  for (TKorvelPaintForm* f : open_forms) f->LoadConfig(store);
  if (menu_form) menu_form->LoadPlacement(store);
}

void c_ui_mgr::show_panels() {
  for (TKorvelPaintForm* f : open_forms) f->ShowPanels();
}

void c_ui_mgr::hide_panels() {
  for (TKorvelPaintForm* f : open_forms) f->HidePanels();
}

void c_ui_mgr::idle() {
  while (!deletion_list.empty()) {
    TControl* c = deletion_list.back();
    // Taken off the list before the delete, so a destructor that hands over another control finds
    // the list consistent, and the loop picks that control up too.
    deletion_list.pop_back();
    delete c;
  }
  while (!closed_forms.empty()) {
    TKorvelPaintForm* f = closed_forms.back();
    closed_forms.pop_back();
    delete f;
  }
}

void c_ui_mgr::defer_delete(TControl* control) {
  if (control) deletion_list.push_back(control);
}

// --- c_am_close_tab ------------------------------------------------------------

void c_am_close_tab::run() {
  if (!ui_mgr || !tab) return;
  // The tab's window may have closed it since the click: then there is nothing
  // left to do, and the tab may be gone.
  bool shown = false;
  for (TKorvelPaintForm* f : ui_mgr->open_forms)
    shown = shown || std::find(f->pages->tabs.begin(), f->pages->tabs.end(), tab) != f->pages->tabs.end();
  // Until here the tab's address was only compared; from here on it is known to exist and can be
  // read.
  if (!shown) return;
  if (tab->view)
    ui_mgr->close_view(tab->view);
  else
    tab->pages->RemoveTab(tab);
}

// --- free functions ------------------------------------------------------------

c_ui_mgr* get_ui_mgr() { return ui_mgr; }

void create_ui_mgr() {
  // Makes a repeated call start afresh instead of leaking the earlier manager and its windows.
  destroy_ui_mgr();
  ui_mgr = new c_ui_mgr;
  save_confirmed = false;
  pending_window_number = -1;
  const bool single = single_window();
  c_layout_config* layout = get_layout_config_file();
  // No window is open yet, so -1 yields number 0. A missing start key reads as -1 and makes no
  // window.
  if (single || config_get_int(layout, "main_form[0].start", -1) != -1) ui_mgr->create_main_form(-1);
  if (!single) {
    menu_form = new sgui::TMenuForm(nullptr);
    hook_menu_form(menu_form);
    menu_form->CreateMenu();
    menu_form->RestorePlacement();
    menu_form->Show();
  }
  const int count = ParamCount();
  // Starts at 1 because argument 0 is the program's own path.
  for (int i = 1; i <= count; ++i) {
    // The plug-in's debug switch (read as the program starts) names no file.
    if (ParamStr(i) == "debug_kv_plus") continue;
    if (c_sgui_host* h = host()) h->open_file(get_long_path(ParamStr(i)));
  }
  if (count > 0 && active_main_form) active_main_form->SetFocus();
  if (!paint::edition().notebook_mode)
    for (int number : {1, 2})
      if (config_get_int(layout, visible_key(number), 0) != 0) ui_mgr->create_main_form(-1);
}

void destroy_ui_mgr() {
  c_ui_mgr* m = ui_mgr;
  if (!m) return;
  // ui_mgr still points to the manager during the delete, since its destructor compares itself
  // with it and the windows being destroyed may ask for it.
  delete m;
  ui_mgr = nullptr;
  active_main_form = nullptr;
  pending_window_number = -1;
}

void ui_mgr_idle() {
  if (ui_mgr) ui_mgr->idle();
}

TKorvelPaintForm* get_active_main_form() { return active_main_form; }
sgui::TMenuForm* get_menu_form() { return menu_form; }
void set_pending_window_number(int number) { pending_window_number = number; }

bool has_active_main_form() { return active_main_form != nullptr; }

bool is_page_open(int page_id) {
  return active_main_form && active_main_form->pages && active_main_form->pages->FindPageTab(page_id) >= 0;
}

void open_page(int page_id) {
  if (active_main_form && active_main_form->pages) active_main_form->pages->OpenPage(page_id);
}

void ui_add_view(c_view* view) {
  if (ui_mgr) ui_mgr->add_view(view);
}

void close_active_view() {
  c_sgui_host* h = host();
  if (ui_mgr && h) ui_mgr->close_view(h->current_view());
}

void set_main_form_caption(const std::string& text) {
  if (active_main_form) active_main_form->SetCaption(text);
}

void set_view_form_cursor(c_view* view, int cursor) {
  if (!ui_mgr) return;
  if (TKorvelPaintForm* f = ui_mgr->find_form_of_view(view)) f->SetCursor(TCursor(cursor));
}

void new_main_form() {
  if (ui_mgr) ui_mgr->create_main_form(-1);
}

void toggle_tab_bar() {
  TKorvelPaintForm* f = active_main_form;
  if (!f || !f->pages) return;
  f->pages->tab_visible = !f->pages->tab_visible;
  // Lays the pages out again, as the strip's space has been taken or freed.
  f->pages->Resized();
  f->SavePlacement(get_layout_config_file());
}

bool is_tab_bar_visible(TKorvelPaintForm* form) { return form && form->pages && form->pages->tab_visible; }

c_view* get_main_form_view(TKorvelPaintForm* form) {
  return form && form->pages ? form->pages->current_view : nullptr;
}

void activate_picture_tab(CPicture* picture) {
  if (!ui_mgr) return;
  if (TKVTab* t = ui_mgr->find_picture_tab(picture)) t->pages->SelectTab(t, false);
}

}  // namespace paint
