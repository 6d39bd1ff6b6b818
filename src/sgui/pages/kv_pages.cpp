/*
 * Runs a main window's page area: tabs on a strip, panels at the sides and the current tab's page
 * in the space left over. Adding a tab only records it as current and places its page hidden; the
 * idle handler's ShowCurrent later makes the page visible, while selecting or removing a tab does
 * so at once. Two pieces of state go together: current_tab decides which page shows, and
 * current_view is what the application is told, which can still be the earlier view while a
 * built-in page is current. LayoutStrip sizes the tabs, Layout places everything else.
 */
#include "sgui/pages/kv_pages.h"

#include <algorithm>

#include "base/settings/config_file.h"
#include "base/settings/ui_config.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/debug.h"
#include "platform/gui/window.h"
#include "sgui/delete_later.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/layout_page/layout_ctrl.h"
#include "sgui/pages/start_ctrl.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"

namespace sgui {

namespace {

// Initial height of the strip, and also the side of the square panel buttons on it.
constexpr int kStripHeight = 18;
// A stored start-page index in this range opens the start page.
constexpr int kStartIndexLast = 99;

// Builds the settings key for one window: key(2, "start") gives "main_form[2].start".
std::string key(int number, const char* name) { return "main_form[" + std::to_string(number) + "]." + name; }

void tell_active_view(paint::c_view* view) {
  if (paint::c_sgui_host* h = paint::get_sgui_host()) h->set_active_view(view);
}

// Whether a change of these pages' current tab is the application's: the
// active view is what the active window shows, so the pages of another window
// keep their change to themselves until that window is activated.
bool in_active_window(const TKVPages* pages) {
  // With no active main window there is no other window whose view could be overwritten, so the
  // change counts as the application's.
  const TKorvelPaintForm* active = paint::get_active_main_form();
  return !active || active->pages == pages;
}

// Window updates of a control held back while it is rearranged, then one
// repaint.
class c_update_lock {
public:
  // Windows lets only one window be locked at a time, so the call can fail. The result is kept so
  // that the destructor does not release a lock this object never got.
  explicit c_update_lock(TWinControl* c) : control_(c), locked_(c->HandleAllocated() && LockWindowUpdate(c->Handle())) {}
  ~c_update_lock() {
    if (!locked_) return;
    LockWindowUpdate(nullptr);
    control_->Update();
  }
  c_update_lock(const c_update_lock&) = delete;
  c_update_lock& operator=(const c_update_lock&) = delete;

private:
  TWinControl* control_;
  bool locked_;
};

}  // namespace

// Leaves the budget and the done flag untouched; the refresh runs whole in each idle step.
void TKVPages::c_idle_handler2::run(int&, bool&) {
  if (pages) pages->ShowCurrent();
}

TKVPages::TKVPages(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  erase_background = false;
  // The strip has to exist before CreateSidePanels, which puts the panels' buttons on it. The idle
  // handler is registered last, when all that ShowCurrent works on is in place.
  tab_strip = new TKVTabs(this);
  tab_strip->SetParent(this);
  tab_strip->SetBounds(0, 0, Width(), kStripHeight);
  CreateSidePanels();
  paint::add_idle_handler(&idle_handler);
}

TKVPages::~TKVPages() {
  // Unregistered first, so that no idle step reaches pages that are being taken apart.
  paint::remove_idle_handler(&idle_handler);
  // A view's window belongs to its view: take it out before the children go.
  // (Closed tabs hold no window.)
  for (TKVTab* tab : tabs)
    if (tab->view && tab->page_control && tab->page_control->Parent() == this) {
      tab->page_control->Hide();
      tab->page_control->SetParent(nullptr);
    }
}

// The pages own the tab and the strip is its parent. It is not yet in tabs; the caller adds it
// once its fields are filled in.
TKVTab* TKVPages::NewTab() {
  auto* tab = new TKVTab(this, this);
  tab->SetParent(tab_strip);
  return tab;
}

void TKVPages::AddViewTab(paint::c_view* view) {
  TKVTab* tab = NewTab();
  tab->view = view;
  paint::c_sgui_host* host = paint::get_sgui_host();
  if (TControl* window = host ? host->view_window(view) : nullptr) {
    // Hidden on purpose: ShowCurrent takes a visible page as already shown and would return before
    // hiding the other pages.
    window->Hide();
    window->SetParent(this);
    tab->page_control = window;
  }
  tabs.push_back(tab);
  // The caption first, so that the strip gives the tab its width.
  tab->UpdateCaption();
  LayoutStrip();
  current_tab = tab;
  current_view = view;
  Layout();
}

// Takes over the control, which RemoveTab later hands on for deletion. current_view is left alone,
// so the view before this page stays the application's.
void TKVPages::AddPageTab(const std::string& caption, TControl* control, int page_id) {
  TKVTab* tab = NewTab();
  tab->caption = caption;
  tab->page_id = page_id;
  if (control) {
    control->Hide();
    control->SetParent(this);
    tab->page_control = control;
  }
  tabs.push_back(tab);
  LayoutStrip();
  current_tab = tab;
  Layout();
}

void TKVPages::OpenPage(int page_id) {
  if (page_id != kStartPageId && page_id != kLayoutPageId) return;
  // Keeps each built-in page to one tab. An open page is not brought to the front here.
  if (FindPageTab(page_id) >= 0) return;
  const bool english = paint::ui_language_english();
  if (page_id == kStartPageId)
    AddPageTab(english ? "start" : "スタート", new TStartCtrl(nullptr), page_id);
  else
    AddPageTab(english ? "layout" : "レイアウト", new TLayoutCtrl(nullptr), page_id);
}

int TKVPages::FindPageTab(int page_id) const {
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i]->page_id == page_id) return int(i);
  return -1;
}

TKVTab* TKVPages::FindViewTab(paint::c_view* view) const {
  if (!view) return nullptr;
  for (TKVTab* t : tabs)
    if (t->view == view) return t;
  return nullptr;
}

void TKVPages::SelectTab(TKVTab* tab, bool notify_on_null) { MakeCurrent(tab, notify_on_null, true); }

// A view tab sets its view; a page tab sets null with notify_on_null and otherwise leaves
// current_view as it was; a null tab always sets null. The tell flag only decides whether the host
// hears of it, while current_view changes either way.
void TKVPages::MakeCurrent(TKVTab* tab, bool notify_on_null, bool tell) {
  auto set_view = [&](paint::c_view* view) {
    current_view = view;
    if (tell) tell_active_view(view);
  };
  if (!tab) {
    current_tab = nullptr;
    set_view(nullptr);
  } else {
    current_tab = tab;
    if (tab->view)
      set_view(tab->view);
    else if (notify_on_null)
      set_view(nullptr);
  }
  ShowCurrent();
  Layout();
}

void TKVPages::RemoveTab(TKVTab* tab) {
  auto it = std::find(tabs.begin(), tabs.end(), tab);
  if (it == tabs.end()) return;
  const bool tell = in_active_window(this);
  if (tab == current_tab) {
    // The neighbour is looked up by position, so this has to happen while the tab is still in the
    // vector. Passing true means that landing on a page tab clears the view, which may belong to
    // the tab being closed.
    MakeCurrent(NeighbourTab(tab), true, tell);
  } else if (tab->view && tab->view == current_view && !(current_tab && current_tab->view)) {
    // Here a page tab is current, but current_view still names the closing tab's view. It is
    // cleared so that it cannot outlive that view.
    current_view = nullptr;
    if (tell) tell_active_view(nullptr);
  }
  // Searched again because MakeCurrent calls out to the host in between, so the earlier iterator
  // is not relied on.
  tabs.erase(std::find(tabs.begin(), tabs.end(), tab));
  tab->Hide();
  tab->SetParent(nullptr);
  if (TControl* page = tab->page_control) {
    page->Hide();
    page->SetParent(nullptr);
    // Only a built-in page is deleted from here, and only after it has left its parent; a view's
    // window is just detached.
    if (!tab->view) paint::delete_control_later(page);
  }
  // The closed tab waits here to be deleted with the pages; a view's window
  // goes with its view, before that, so the tab keeps neither.
  tab->page_control = nullptr;
  tab->view = nullptr;
  closed_tabs.push_back(tab);
  LayoutStrip();
  ShowCurrent();
  if (tabs.empty()) Invalidate();
}

// With tabs A, B, C, closing B gives C and closing C gives B. A tab not in the strip gives null.
TKVTab* TKVPages::NeighbourTab(TKVTab* tab) const {
  auto it = std::find(tabs.begin(), tabs.end(), tab);
  if (it == tabs.end() || tabs.size() == 1) return nullptr;
  return it + 1 == tabs.end() ? *(it - 1) : *(it + 1);
}

// A null or unknown tab also gives the first one, and a lone tab gives itself.
TKVTab* TKVPages::NextTab(TKVTab* tab) const {
  if (tabs.empty()) return nullptr;
  auto it = std::find(tabs.begin(), tabs.end(), tab);
  if (it == tabs.end() || it + 1 == tabs.end()) return tabs.front();
  return *(it + 1);
}

int TKVPages::CountViewTabs() const {
  return int(std::count_if(tabs.begin(), tabs.end(), [](const TKVTab* t) { return t->view != nullptr; }));
}

// Tests the panels' own wanted state, not panels_shown, so the size still suffices when hidden
// panels return. With an 18 high strip and three wanted panels of 150, a page of 160 x 1 needs 610
// x 19.
SIZE TKVPages::LeastSize(SIZE page) const {
  SIZE least = page;
  if (tab_strip && tab_visible) least.cy += tab_strip->Height();
  for (const TKVPanel2* p : side_panels)
    if (p->visible) least.cx += p->Width();
  return least;
}

void TKVPages::ShowPanels() {
  if (tab_strip) panels_shown = true;
  Layout();
}

void TKVPages::HidePanels() {
  if (tab_strip) panels_shown = false;
  Layout();
}

void TKVPages::ShowCurrent() {
  erase_background = tabs.empty();
  bool caption_changed = false;
  for (TKVTab* t : tabs) {
    const std::string before = t->caption;
    t->UpdateCaption();
    caption_changed |= t->caption != before;
  }
  // A caption that grew (" *", the memory warning) needs a wider tab.
  if (caption_changed) LayoutStrip();
  TControl* page = current_tab ? current_tab->page_control : nullptr;
  // The usual way out: once the current page is visible, an idle step costs no more than the
  // caption check.
  if (!page || page->Visible()) return;
  // The new page is shown before the old ones are hidden; the lock keeps the steps in between off
  // the screen.
  c_update_lock lock(this);
  page->Show();
  for (TKVTab* t : tabs)
    if (t != current_tab && t->page_control) t->page_control->Hide();
}

// The strip takes its height off the top only while visible, then the panels narrow left and
// right, and the page gets the rest. In a 1000 x 700 client area with an 18 high strip and 150
// wide panels, one left and two right, the page is 550 x 682 at (150, 18).
void TKVPages::Layout() {
  const int w = ClientWidth(), h = ClientHeight();
  const bool strip_visible = (panels_shown || show_tabs_always) && tab_visible;
  int top = 0;
  if (tab_strip) {
    tab_strip->SetBounds(0, 0, w, tab_strip->Height());
    tab_strip->SetVisible(strip_visible);
    if (strip_visible) top = tab_strip->Height();
  }
  const int area_height = h - top;
  int left = 0, right = w;
  PlaceSidePanels(top, area_height, left, right);
  if (current_tab && current_tab->page_control)
    current_tab->page_control->SetBounds(left, top, right - left, area_height);
}

void TKVPages::LayoutStrip() {
  if (!tab_strip) return;
  c_update_lock lock(this);
  int x = 0;
  PlacePanelButtons(x);
  for (TKVTab* t : tabs) {
    // With the 10 wide close button this adds 28: a caption 100 wide makes a tab of 128. That
    // covers the 4 before the text, the button with its margin of 2, and a gap of 12 between them.
    const int extra = t->close_button ? t->close_button->Width() + 18 : 16;
    const int w = Canvas()->TextWidth(t->caption) + extra;
    t->SetBounds(x, 0, w, tab_strip->Height());
    x += w;
  }
}

void TKVPages::SaveConfig(paint::c_config_file* store, int number) {
  if (!store) return;
  SavePanelConfig(store, number);
  store->set_int(key(number, "tab_visible"), tab_visible);
  store->set_int(key(number, "show_tabs_always"), show_tabs_always ? 1 : 0);
  // Stored as a tab index, but LoadConfig only uses it to tell open from not open: −1 falls
  // outside its range and leaves the page closed.
  store->set_int(key(number, "start"), FindPageTab(kStartPageId));
}

void TKVPages::LoadConfig(paint::c_config_file* store, int number) {
  paint::dputs("load");
  if (store) {
    LoadPanelConfig(store, number);
    tab_visible = store->get_int(key(number, "tab_visible"), tab_visible);
    show_tabs_always = store->get_int(key(number, "show_tabs_always"), show_tabs_always ? 1 : 0) != 0;
    const int start = store->get_int(key(number, "start"), 0);
    if (start >= 0 && start <= kStartIndexLast) OpenPage(kStartPageId);
  }
  LayoutStrip();
  Layout();
}

void TKVPages::Draw() {
  // With tabs present the current page fills the area, so only the empty area is painted.
  if (!tabs.empty()) return;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(RECT{0, 0, Width(), Height()});
}

void TKVPages::Resized() {
  LayoutStrip();
  UpdatePanelLayouts();
  Layout();
}

// --- side panels ---------------------------------------------------------------

void TKVPages::CreateSidePanels() {
  // Side 1 docks left and 3 docks right. Creation order is also docking order: the earlier panel
  // on a side lies nearer the window's edge.
  struct spec {
    int kind, side;
    bool shown;
  };
  // Kind 0 left and shown, 1 right shown, 2 left hidden, 3 right shown.
  for (const spec& s : {spec{0, 1, true}, spec{1, 3, true}, spec{2, 1, false}, spec{3, 3, true}}) {
    auto* p = new TKVPanel2(this);
    p->kind = s.kind;
    p->side = s.side;
    p->pages = this;
    p->visible = s.shown;
    p->SetParent(this);
    p->SetVisible(s.shown);
    p->SetWidth(paint::get_ui_config_int("panel" + std::to_string(s.kind) + "_width", 150));
    p->button->SetParent(tab_strip);
    p->button->SetBounds(0, 0, kStripHeight, kStripHeight);
    side_panels.push_back(p);
  }
}

// On return x is where the first tab starts. With 18 wide buttons, the two left ones move x from 0
// to 36; on a strip 1000 wide the right ones land at 982 and 964. A hidden panel's button keeps
// its place.
void TKVPages::PlacePanelButtons(int& x) {
  int right = tab_strip->Width();
  for (TKVPanel2* p : side_panels) {
    const int size = p->button->Width();
    if (p->side == 1) {
      p->button->SetBounds(x, 0, size, size);
      x += size;
    } else {
      right -= size;
      p->button->SetBounds(right, 0, size, size);
    }
  }
}

void TKVPages::PlaceSidePanels(int top, int height, int& left, int& right) {
  for (TKVPanel2* p : side_panels) {
    // visible is the panel's own wanted state, kept apart from the control's visibility, so hiding
    // all panels for a while does not lose it. show_always overrides that hiding, but not a panel
    // that is switched off.
    const bool shown = (panels_shown || p->show_always) && p->visible;
    p->SetVisible(shown);
    if (!shown) continue;
    const int w = p->Width();
    if (p->side == 1) {
      // left and right close in on each other with each panel, and what lies between them on
      // return is the page's. A panel that is not shown takes no room.
      p->SetBounds(left, top, w, height);
      left += w;
    } else {
      p->SetBounds(right - w, top, w, height);
      right -= w;
    }
  }
}

void TKVPages::UpdatePanelLayouts() {
  for (TKVPanel2* p : side_panels) p->UpdateLayout();
}

void TKVPages::SavePanelConfig(paint::c_config_file* store, int number) {
  for (TKVPanel2* p : side_panels) p->SaveConfig(store, number);
}

void TKVPages::LoadPanelConfig(paint::c_config_file* store, int number) {
  for (TKVPanel2* p : side_panels) p->LoadConfig(store, number);
}

}  // namespace sgui
