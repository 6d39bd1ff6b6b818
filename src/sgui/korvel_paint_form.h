// The main document window, as far as the window framework needs it: its
// window number, its page area (filling the client area), whether it is open,
// and its placement keys in the layout settings.
//
// Its activation makes it the UI manager's active window. Its close query saves
// every window's layout and asks to save the pictures shown only here (in
// single-window mode window 0 asks about every picture); its close hands it to
// the UI manager (window 0 in single-window mode closes the program).
//
// Two key families, both in the layout settings, the number in decimal:
//  - "kvform[N]" + ".left" / ".top" / ".width" / ".height": read when the window
//    is made (LoadLayout) and written after it moved (SaveLayout);
//  - "main_form[N]" + ".form_left" / ".form_top" / ".form_width" /
//    ".form_height": written at close query (SavePlacement) and
//    read when a saved layout is loaded (LoadConfig).
// Each reader uses the window's current value as the default of each key and
// fits what it read to the screens (placement.h).
//
// Its idle handler writes the "kvform[N]" keys once after the window moved,
// however often it moved since, and keeps the title (main_title.h) up to date.
//
// Its window procedure answers what main_window_messages.h lists, and:
//  - WM_ERASEBKGND: 1 while there is an active view (the view paints it all);
//  - WM_SYSCOMMAND SC_MINIMIZE: window 0 in single-window mode stands for the
//    program, which is minimised whole; other windows minimise alone;
//  - WM_COPYDATA: an image block another program sent goes into the active
//    picture's current layer (the application checks it);
//  - 0x9B01 / 0x9B02: the recorder program attaches / detaches.
#pragma once

#include "platform/gui/vcl/forms.h"
#include "sgui/ports/idle_handler.h"

namespace paint {
class CPicture;
class c_config_file;
class c_view;
}  // namespace paint

namespace sgui {

class TKVPages;
class TKVTab;

class TKorvelPaintForm : public TForm {
public:
  explicit TKorvelPaintForm(TComponent* owner);
  ~TKorvelPaintForm() override;

  // Runs IdleUpdate in each idle step once registered.
  class c_idle_handler2 : public paint::c_idle_handler {
  public:
    explicit c_idle_handler2(TKorvelPaintForm* owner) : form(owner) {}
    void run(int& budget, bool& done) override;
    TKorvelPaintForm* form;
  };

  int window_index = 0;      // the number the UI manager gives it
  TKVPages* pages = nullptr;  // the tabbed page area filling the client area
  bool is_open = true;        // cleared when the UI manager closes it for deletion
  // The single-window setting as it was when the window was made: the close
  // query and the close both follow it, so a setting changed meanwhile never
  // ends the program without asking about every picture.
  bool single_window = true;
  // Placement is read and written once the window is set up.
  bool placement_enabled = true;
  // Set when the window moved or was resized, cleared once the "kvform" keys
  // are written.
  bool moved = false;
  c_idle_handler2 title_handler{this};

  // In single-window mode the window carries the main menu (from the
  // services' menu maker); otherwise the menu window does.
  void CreateMenu();
  // Adds the title handler to the application's idle handlers.
  void RegisterHandler();
  // The idle step: the "kvform" keys after a move, then the title.
  void IdleUpdate();

  // A placement read from a store is held to a client area that leaves a
  // canvas this large beside the docked panels and below the page tabs.
  static constexpr SIZE kLeastCanvas{160, 120};

  // The pages' state, then the "kvform[N]" keys, from the layout settings;
  // nothing without them.
  void LoadLayout();
  // The "kvform[N]" keys into the layout settings, while placement is enabled.
  void SaveLayout();
  // The "main_form[N]" keys and the pages' state into the store, while
  // placement is enabled.
  void SavePlacement(paint::c_config_file* settings);
  // The pages' state and the "main_form[N]" keys from the store.
  void LoadConfig(paint::c_config_file* settings);

  void ShowPanels();
  void HidePanels();
  // The window's tab for the view, or for a view of the picture; null when none.
  TKVTab* FindViewTab(paint::c_view* view) const;
  TKVTab* FindPictureTab(paint::CPicture* picture) const;

  void WndProc(TMessage& m) override;

private:
  bool HandleMessage(TMessage& m);
  void QueryClose(bool& can_close);
  void Closed();
};

}  // namespace sgui
