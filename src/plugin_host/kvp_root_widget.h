// A program window that a plug-in draws: the control owns one widget record,
// hands the plug-in its paint, size and mouse messages through the record's
// widget entries, and answers the plug-in's three requests (invalidate, show
// as popup, client origin) through the record's host callbacks.
//
// A docked panel control lives in a panel window's tab; a popup control fills
// a borderless stay-on-top form that the plug-in shows and the host hides.
// Destroying a control tells the plug-in nothing: it keeps its root object.
#pragma once

#include <vector>

#include "plugin_host/plugin_interface.h"
#include "sgui/win_control2.h"

class TForm;

namespace paint {

class NPlugin;

class KvpRootWidget : public sgui::TWinControl2 {
public:
  // Made without parent. Fills the record's callbacks, lets the plug-in fill
  // its widget entries for the panel index (entry 2), then asks it for the
  // root (widget entry 0). The plug-in may be null or not loaded: the control
  // then forwards nothing.
  KvpRootWidget(NPlugin* owner, int panel_index);

  widget_host_record record{};
  // Rebuilt before every paint.
  widget_paint_record paint_record{};
  NPlugin* owner;
  // The form this control fills when it is a popup; null for a docked panel.
  TForm* popup_form = nullptr;

  void LButtonDown(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;
  void RButtonUp(int x, int y, int keys) override;
  // Every move, with or without buttons held.
  void MouseMoved(int x, int y, int keys) override;
  void Draw() override;
  void Resized() override;

  // Writes the three host callbacks into the record.
  void init_host_callbacks();
};

// The control a record belongs to, or null.
KvpRootWidget* get_root_widget(widget_host_record* record);

// The host callbacks. Coordinates come from a plug-in as floats: a call with
// a value that is not finite does nothing, and values are clamped to the int
// range before they are truncated toward zero.
// Invalidates (x, y, x + width, y + height) of the control, with erase, while
// it has a parent.
void host_invalidate_rect(widget_host_record* record, float x, float y, float width, float height);
// A popup control's form takes the screen rectangle, is shown and brought to
// the front; in every case the control becomes the manager's only popup.
void host_show_popup(widget_host_record* record, float x, float y, float width, float height);
// out[0], out[1]: the screen position of the control's client origin.
void host_client_to_screen(widget_host_record* record, float* out);

// The host window functions. A new hidden popup form for the plug-in the
// context names (an NPlugin), filled by a popup control (panel index -2);
// the forms are never freed.
void host_create_popup_form(void* host_context);
// Every popup control made so far, oldest first; the list keeps the forms
// reachable to the end of the process.
std::vector<KvpRootWidget*>& plugin_popup_controls();
// Hides the form of every control in the manager's popup list and empties it.
void hide_plugin_popups();
// The main form's window, or null.
plugin_hwnd host_get_main_window();

}  // namespace paint
