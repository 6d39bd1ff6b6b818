// The manager of the program's main document windows.
//
// It opens the windows with their numbers, knows the active one, puts every
// new view into a tab of the right window, closes views and windows with the
// save prompt, saves and loads their layouts, shows and hides their side panels
// together, and deletes closed windows and detached controls at a safe moment:
// nothing is deleted inside its own event. Closed windows and handed-over
// controls wait in lists until idle() (the end of each idle step of the
// application) deletes them, last first.
//
// Start-up (create_ui_mgr), in this order:
//  1. with the single-window option (parameter 30580) on, or a layout
//     "main_form[0].start" other than −1, main window 0 is made;
//  2. with the option off the menu window is made and shown;
//  3. every command-line argument, as its long path, is opened by the
//     application, and then the active window takes the focus;
//  4. unless this is the notebook edition, main windows 1 and 2 are made again
//     when their layout ".visible" says they were open at exit.
//
// In single-window mode window 0 stays open when its last tab closes, and
// closing it closes the program. In multi-window mode a window closes with its
// last tab, and the menu window's close closes the program.
//
// The manager owns its windows: open ones are deleted with it, closed ones at
// the next idle step.
#pragma once

#include <string>
#include <vector>

#include "sgui/app_message.h"

class TControl;

namespace sgui {
class TKorvelPaintForm;
class TMenuForm;
class TKVTab;
}  // namespace sgui

namespace paint {

class CPicture;
class Pic;
class c_config_file;
class c_view;

class c_ui_mgr {
public:
  c_ui_mgr() = default;
  // Deletes the handed-over controls, the closed windows, the open windows and
  // the menu window.
  virtual ~c_ui_mgr();
  c_ui_mgr(const c_ui_mgr&) = delete;
  c_ui_mgr& operator=(const c_ui_mgr&) = delete;

  std::vector<sgui::TKorvelPaintForm*> open_forms;    // creation order
  std::vector<sgui::TKorvelPaintForm*> closed_forms;  // waiting for deletion
  int view_counter = 0;
  std::vector<TControl*> deletion_list;  // detached controls waiting for deletion

  // The serial number of the next view.
  int next_view_number() { return view_counter++; }

  // A new main window with the number (−1: the smallest free one of 0 … 9999,
  // 10000 when all are taken), made active, its layout loaded, shown.
  sgui::TKorvelPaintForm* create_main_form(int number);
  sgui::TKorvelPaintForm* find_form(int number) const;
  // Makes the window active and tells the application its current view.
  void set_active_main_form(sgui::TKorvelPaintForm* form);
  // A new view goes into a tab of the active window, or of the window a script
  // asked for (pending window number); a missing window is made.
  void add_view(c_view* view);
  sgui::TKorvelPaintForm* find_form_of_view(c_view* view) const;
  // The first tab, in window order, showing a view of the picture.
  sgui::TKVTab* find_picture_tab(CPicture* picture) const;

  // Closes a view: asks to save its picture when this is its last view, takes
  // its tab out, closes a window left without tabs (not window 0 in
  // single-window mode) and hands the view to the application.
  void close_view(c_view* view);
  // Closes a window with all its tabs and views.
  void close_form(sgui::TKorvelPaintForm* form);
  // The program's close: remembers whether windows 1 and 2 held a built-in
  // page, closes every window, then the hidden main form.
  void close_all_forms();
  // The save prompt for every picture shown only in this window; ok is cleared
  // by the first Cancel or failed save.
  void query_save_form(sgui::TKorvelPaintForm* form, bool& ok);
  // The save prompt for every open picture, once per exit; the notebook's
  // current page is stored first (when a picture is current), not asked about.
  void query_save_all(bool& ok);
  // The save prompt for one picture with unsaved changes whose question is
  // not turned off (confirm_save_changes): Yes saves (a failed save clears
  // ok), Cancel clears ok, No leaves it.
  void ask_save(CPicture* picture, bool& ok);

  // Selects the tab after the current one in the window of the current view.
  void next_tab();
  void save_config(c_config_file* store);
  void load_config(c_config_file* store);
  void show_panels();
  void hide_panels();
  // Deletes, last first, the handed-over controls, then the closed windows.
  void idle();

  // Takes a detached control for deletion at the next idle step
  // (delete_control_later, delete_later.h, hands controls over).
  void defer_delete(TControl* control);

private:
  void close_form_for_deletion(sgui::TKorvelPaintForm* form);
  bool keeps_window_open(const sgui::TKorvelPaintForm* form) const;
};

// Closing a tab from its close button, run in the next idle step: a view tab
// closes its view (with the save prompt; Cancel keeps it), a page tab leaves
// its pages.
class c_am_close_tab : public c_app_message {
public:
  explicit c_am_close_tab(sgui::TKVTab* tab) : tab(tab) {}
  void run() override;
  sgui::TKVTab* tab;
};

// The manager, or null outside its lifetime.
c_ui_mgr* get_ui_mgr();
// Makes the manager and runs the start-up above; deletes it.
void create_ui_mgr();
void destroy_ui_mgr();
// Runs the manager's idle step, when it exists.
void ui_mgr_idle();

// Process-wide state beside the manager.
sgui::TKorvelPaintForm* get_active_main_form();
sgui::TMenuForm* get_menu_form();
// When not −1, the next view opens in the window of that number (scripts).
void set_pending_window_number(int number);

bool has_active_main_form();
// Whether the active window has a tab with the page id.
bool is_page_open(int page_id);
void open_page(int page_id);
void ui_add_view(c_view* view);
// Closes the application's current view, when the manager exists.
void close_active_view();
void set_main_form_caption(const std::string& text);
// The cursor of the main window that shows the view.
void set_view_form_cursor(c_view* view, int cursor);
void new_main_form();
// Flips the active window's tab strip and stores its placement.
void toggle_tab_bar();
bool is_tab_bar_visible(sgui::TKorvelPaintForm* form);
c_view* get_main_form_view(sgui::TKorvelPaintForm* form);
// Selects the first tab, in window order, showing a view of the picture.
void activate_picture_tab(CPicture* picture);

}  // namespace paint
