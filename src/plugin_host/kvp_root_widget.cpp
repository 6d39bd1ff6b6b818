/*
 * Connects windows drawn by a plug-in with the program, using one widget_host_record per control.
 * The constructor puts the control's address and the host callbacks into the record, lets the
 * plug-in add its widget entries, and then asks for the root. Mouse, paint and size messages go
 * out through the entries that are set, and the callbacks find their control again through
 * get_root_widget. Popup controls are also kept in a process-wide list, while the plug-in
 * manager's own list holds the popup shown last until hide_plugin_popups empties it.
 */
#include "plugin_host/kvp_root_widget.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "app/main_form.h"
#include "platform/core/debug.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/window.h"
#include "platform/gui/window_styles.h"
#include "plugin_host/plugin.h"
#include "plugin_host/plugin_manager.h"

namespace paint {

namespace {

// A plug-in's popup: shown over a panel without taking the activation from
// the window the user works in.
class TPluginPopupForm : public TForm {
public:
  TPluginPopupForm() : TForm(nullptr) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
  }

protected:
  void CreateParams(TCreateParams& p) override {
    // The base class fills the styles first, so the flag is added to them and not overwritten.
    TForm::CreateParams(p);
    p.ExStyle |= WS_EX_NOACTIVATE;
  }
};

widget_mouse_event make_mouse_event(int x, int y, widget_host_record* record) {
  return widget_mouse_event{static_cast<float>(x), static_cast<float>(y), record};
}

void forward(widget_mouse_fn entry, int x, int y, widget_host_record* record) {
  if (!entry) return;
  // The event lives on the stack, so the plug-in may use its pointer only during the call.
  widget_mouse_event event = make_mouse_event(x, y, record);
  entry(&event);
}

// A plug-in's float as a window coordinate: clamped to the int range, then
// truncated toward zero.
int to_int(float v) {
  // The limits are doubles because the largest int, 2147483647, has no exact float and would round
  // up to 2147483648, which does not fit. So 3e9 gives 2147483647 and -2.7 gives -2. A NaN would
  // pass both comparisons, which is why callers test all_finite first.
  const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  const double d = v < lo ? lo : v > hi ? hi : v;
  return static_cast<int>(d);
}

int clamped_sum(int a, int b) {
  // Added in 64 bits so the sum cannot overflow before it is clamped: 2147483647 + 10 gives
  // 2147483647.
  const long long s = static_cast<long long>(a) + b;
  if (s > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (s < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(s);
}

bool all_finite(float x, float y, float w, float h) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h);
}

}  // namespace

KvpRootWidget::KvpRootWidget(NPlugin* owner, int panel_index) : TWinControl2(nullptr), owner(owner) {
  dputs("KvpRootWidget0");
  focus_on_click = false;
  erase_background = false;
  // The index, the control's address and the callbacks must be in place before init_widget_table,
  // as the plug-in may call back from then on.
  record.panel_index = panel_index;
  record.host_window = this;
  init_host_callbacks();
  dputs("KvpRootWidget1");
  if (owner) owner->init_widget_table(&record, panel_index);
  if (record.widget_create_root) record.widget_create_root(&record);
  dputs("KvpRootWidget2");
}

void KvpRootWidget::init_host_callbacks() {
  record.host_invalidate_rect = host_invalidate_rect;
  record.host_show_popup = host_show_popup;
  record.host_client_to_screen = host_client_to_screen;
}

void KvpRootWidget::LButtonDown(int x, int y, int) { forward(record.widget_left_button_down, x, y, &record); }
void KvpRootWidget::LButtonUp(int x, int y, int) { forward(record.widget_left_button_up, x, y, &record); }
void KvpRootWidget::RButtonDown(int x, int y, int) { forward(record.widget_right_button_down, x, y, &record); }
void KvpRootWidget::RButtonUp(int x, int y, int) { forward(record.widget_right_button_up, x, y, &record); }
void KvpRootWidget::MouseMoved(int x, int y, int) { forward(record.widget_mouse_move, x, y, &record); }

void KvpRootWidget::Draw() {
  if (!record.widget_paint) return;
  std::memset(&paint_record, 0, sizeof paint_record);
  paint_record.window = Handle();
  paint_record.record = &record;
  paint_record.may_create = 1;
  record.widget_paint(&paint_record);
}

void KvpRootWidget::Resized() {
  if (record.widget_resize)
    record.widget_resize(&record, static_cast<float>(Width()), static_cast<float>(Height()));
}

std::vector<KvpRootWidget*>& plugin_popup_controls() {
  // Allocated once and never freed, so no destructor empties the list while the process exits.
  static auto* controls = new std::vector<KvpRootWidget*>;
  return *controls;
}

KvpRootWidget* get_root_widget(widget_host_record* record) {
  // The cast is valid because the constructor stored a KvpRootWidget here; a plug-in must leave
  // the field alone.
  return record ? static_cast<KvpRootWidget*>(record->host_window) : nullptr;
}

void host_invalidate_rect(widget_host_record* record, float x, float y, float width, float height) {
  KvpRootWidget* control = get_root_widget(record);
  if (!control || !control->Parent() || !all_finite(x, y, width, height)) return;
  const int left = to_int(x), top = to_int(y);
  // Position and size are truncated separately: x = 10.8 and width = 5.5 give left 10 and right
  // 15, not 16.
  const RECT r{left, top, clamped_sum(left, to_int(width)), clamped_sum(top, to_int(height))};
  InvalidateRect(control->Handle(), &r, TRUE);
}

void host_show_popup(widget_host_record* record, float x, float y, float width, float height) {
  KvpRootWidget* control = get_root_widget(record);
  if (!control) return;
  if (TForm* form = control->popup_form; form && all_finite(x, y, width, height)) {
    form->SetBounds(to_int(x), to_int(y), to_int(width), to_int(height));
    form->Show();
    form->BringToFront();
  }
  if (NPluginManager* manager = get_plugin_manager()) {
    manager->popups.clear();
    manager->popups.push_back(control);
  }
}

void host_client_to_screen(widget_host_record* record, float* out) {
  KvpRootWidget* control = get_root_widget(record);
  if (!control || !out) return;
  const POINT p = control->ClientToScreen(POINT{0, 0});
  out[0] = static_cast<float>(p.x);
  out[1] = static_cast<float>(p.y);
}

void host_create_popup_form(void* host_context) {
  auto* form = new TPluginPopupForm;
  auto* control = new KvpRootWidget(static_cast<NPlugin*>(host_context), -2);
  // Set only after the constructor has run the plug-in's setup, so a host_show_popup call made
  // during that setup finds no form to show.
  control->popup_form = form;
  plugin_popup_controls().push_back(control);
  control->SetParent(form);
  control->SetAlign(alClient);
  form->BringToFront();
}

void hide_plugin_popups() {
  NPluginManager* manager = get_plugin_manager();
  if (!manager || manager->popups.empty()) return;
  // The forms are only hidden, so the same controls can be shown again later.
  for (KvpRootWidget* control : manager->popups)
    if (control && control->popup_form) control->popup_form->Hide();
  manager->popups.clear();
}

plugin_hwnd host_get_main_window() {
  TMainForm* form = get_main_form();
  return form ? form->Handle() : nullptr;
}

}  // namespace paint
