// The page area of a main window: a tab strip along the top, the side panels
// docked left and right, and between them the page of the current tab.
//
// A tab shows a view of a picture (its page is the view's canvas window) or a
// built-in page: the start page (id cmd::window_start_page) or the layout page
// (id cmd::window_layout_page). A tab's close button only posts a message: the
// tab is closed in the next idle step, never inside its own button's event.
// Removed tabs are kept, hidden, until the pages go; the page of a removed
// built-in tab is handed to the UI manager, which deletes it in its next idle
// step. A view's window stays with its view.
//
// Each idle step the pages refresh their tab captions (the picture's name,
// size and resolution, " *" for unsaved changes and a memory warning) and show
// the current tab's page.
//
// Layout state (layout settings of the window, N its number):
//   "main_form[N].tab_visible", ".show_tabs_always", ".start" (the start page's
//   tab index, −1 for none).
#pragma once

#include <string>
#include <vector>

#include "base/ids/cmd_ids.h"
#include "sgui/ports/idle_handler.h"
#include "sgui/widgets/kv_button.h"
#include "sgui/win_control2.h"

namespace paint {
class c_config_file;
class c_view;
}  // namespace paint

namespace sgui {

class TKVPages;
class TKVTab;
class TKVPanel2;

// Built-in page ids.
inline constexpr int kStartPageId = paint::cmd::window_start_page;
inline constexpr int kLayoutPageId = paint::cmd::window_layout_page;

// The strip the tabs and panel buttons sit on; it paints nothing itself.
class TKVTabs : public TWinControl2 {
public:
  explicit TKVTabs(TComponent* owner);
  void Draw() override;
};

// The close button on a tab.
class TCloseButton : public TKVButton {
public:
  TCloseButton(TComponent* owner, TKVTab* tab);

  TKVTab* tab;
  bool active = false;  // the tab's active flag as last drawn

  void Draw() override;
  // Posts the closing of its tab (c_am_close_tab).
  void Click() override;
};

class TKVTab : public TWinControl2 {
public:
  TKVTab(TComponent* owner, TKVPages* pages);

  paint::c_view* view = nullptr;  // null for a built-in page
  TKVPages* pages;
  TControl* page_control = nullptr;  // the view's window or the built-in page
  std::string caption;
  bool active = false;
  int page_id = 0;  // kStartPageId, kLayoutPageId, or 0 for a view tab
  TCloseButton* close_button = nullptr;
  int close_button_size = 10;

  // Active follows the pages' current tab; a view tab's caption follows its
  // picture (get_tab_caption). Repaints only what changed.
  void UpdateCaption();

  void Draw() override;
  void Resized() override;
  void LButtonDown(int x, int y, int keys) override;
};

class TKVPages : public TWinControl2 {
public:
  explicit TKVPages(TComponent* owner);
  ~TKVPages() override;

  // The idle step's refresh of the pages (ShowCurrent).
  class c_idle_handler2 : public paint::c_idle_handler {
  public:
    explicit c_idle_handler2(TKVPages* owner) : pages(owner) {}
    void run(int& budget, bool& done) override;
    TKVPages* pages;
  };

  TKVTabs* tab_strip = nullptr;
  std::vector<TKVTab*> tabs;  // strip order
  TKVTab* current_tab = nullptr;
  // The current tab's view (a page tab's keeps the view before it unless it
  // told "none"): what the application is told on selection, and when the
  // window is activated.
  paint::c_view* current_view = nullptr;
  c_idle_handler2 idle_handler{this};
  std::vector<TKVTab*> closed_tabs;        // out of the strip, deleted with the pages
  std::vector<TKVPanel2*> side_panels;     // creation order
  int tab_visible = 1;                     // the tab strip is wanted
  bool panels_shown = true;                // false while the Tab key hides the panels
  bool show_tabs_always = true;            // the strip stays while the panels are hidden

  // A new current tab for the view (its window becomes the page, hidden until
  // shown); the application is not told.
  void AddViewTab(paint::c_view* view);
  // A new current tab for a built-in page.
  void AddPageTab(const std::string& caption, TControl* control, int page_id);
  // Opens the start or the layout page unless a tab has it already; other ids
  // do nothing.
  void OpenPage(int page_id);
  // Index of the first tab with the page id, or −1.
  int FindPageTab(int page_id) const;
  // The first tab showing the view, or null.
  TKVTab* FindViewTab(paint::c_view* view) const;
  // Makes the tab current. A view tab's view becomes the application's current
  // view; a page tab tells the application "none" only when notify_on_null is
  // set; null clears the current tab and tells "none".
  void SelectTab(TKVTab* tab, bool notify_on_null);
  // Takes the tab out of the strip (the current one hands over to its
  // neighbour) and keeps it with the closed tabs. Only the active window's
  // pages tell the application of the change; another window's keep its
  // active view, which the active window shows.
  void RemoveTab(TKVTab* tab);
  // The tab to the right, the one to the left for the last, null for the only.
  TKVTab* NeighbourTab(TKVTab* tab) const;
  // The tab to the right, wrapping to the first.
  TKVTab* NextTab(TKVTab* tab) const;
  // How many tabs show a view.
  int CountViewTabs() const;
  // The size of a page area whose page is at least page large: the tab strip
  // above it and beside it every side panel that shows with the panels.
  SIZE LeastSize(SIZE page) const;
  // The Tab key: side panels (and with them maybe the strip) shown or hidden.
  void ShowPanels();
  void HidePanels();
  // Refreshes the captions, erases the background only without tabs, and
  // shows the current tab's page with the other pages hidden.
  void ShowCurrent();
  // Strip, side panels and the current page placed in the client area.
  void Layout();
  // Panel buttons and tabs placed along the strip.
  void LayoutStrip();

  void SaveConfig(paint::c_config_file* store, int number);
  // The saved state; with "start" in 0 … 99 (0 when the key is missing) the
  // start page opens as a new last tab.
  void LoadConfig(paint::c_config_file* store, int number);

  void Draw() override;
  void Resized() override;

private:
  TKVTab* NewTab();
  // SelectTab, with the application told only when tell is set.
  void MakeCurrent(TKVTab* tab, bool notify_on_null, bool tell);
  // The side panels of the window and their buttons on the strip.
  void CreateSidePanels();
  void PlacePanelButtons(int& left_edge);
  void PlaceSidePanels(int top, int area_height, int& left, int& right);
  void UpdatePanelLayouts();
  void SavePanelConfig(paint::c_config_file* store, int number);
  void LoadPanelConfig(paint::c_config_file* store, int number);
};

}  // namespace sgui
