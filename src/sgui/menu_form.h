// The menu window (when the canvas is not in the main window): the main menu,
// the program's keys, and its placement under "main_form.form_left",
// ".form_top", ".form_width" and ".form_height" in the layout settings, each
// read with the window's current value as the default and fitted to the
// screens (placement.h).
//
// Its idle handler writes the placement once after the window moved and keeps
// the caption at the edition's English title. Its window procedure answers
// what main_window_messages.h lists, and minimises the whole program for
// SC_MINIMIZE.
#pragma once

#include "platform/gui/vcl/forms.h"
#include "sgui/ports/idle_handler.h"

namespace paint {
class c_config_file;
}

namespace sgui {

class TMenuForm : public TForm {
public:
  // Adds the title handler to the application's idle handlers.
  explicit TMenuForm(TComponent* owner);
  ~TMenuForm() override;

  class c_idle_handler2 : public paint::c_idle_handler {
  public:
    explicit c_idle_handler2(TMenuForm* owner) : form(owner) {}
    void run(int& budget, bool& done) override;
    TMenuForm* form;
  };

  // Set when the window moved or was resized, cleared once stored.
  bool moved = false;
  c_idle_handler2 title_handler{this};

  // A placement read from a store is held to a client area this large below
  // the menu bar, so that the bar shows whole in the rows its width takes.
  static constexpr SIZE kLeastClient{160, 1};

  // The full main menu, from the services' menu maker (none without it).
  void CreateMenu();
  // From the layout settings when the window is made; nothing without them.
  void RestorePlacement();
  // Into the layout settings after the window moved.
  void StorePlacement();
  // Into, resp. from, the given store (close query, layout load).
  void SavePlacement(paint::c_config_file* settings);
  void LoadPlacement(paint::c_config_file* settings);
  // The idle step: the placement after a move, then the caption.
  void IdleUpdate();

  void WndProc(TMessage& m) override;
};

}  // namespace sgui
