/*
 * Runs the menu window: its setup, title, placement and messages. The shared message handler notes
 * a move in moved, and the next idle run stores the placement and clears the flag, so the many
 * messages of one drag do not each cause a store. Without a settings file, loading and saving do
 * nothing.
 */
#include "sgui/menu_form.h"

#include "base/edition.h"
#include "base/settings/layout_config.h"
#include "platform/gui/drop.h"
#include "platform/gui/window.h"
#include "sgui/ports/main_menu_maker.h"
#include "sgui/main_window_messages.h"
#include "sgui/placement.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

const char* const kPrefix = "main_form";

}  // namespace

TMenuForm::TMenuForm(TComponent* owner) : TForm(owner) {
  SetCaption("MenuForm");
  SetClientWidth(662);
  SetClientHeight(36);
  SetFormStyle(fsStayOnTop);
  DragAcceptFiles(Handle(), TRUE);
  paint::forward_window_keys(this);
  title_handler.kind = 3;
  paint::add_idle_handler(&title_handler);
}

// The handler is a member, so it must leave the idle list before it is destroyed with the form.
TMenuForm::~TMenuForm() { paint::remove_idle_handler(&title_handler); }

void TMenuForm::c_idle_handler2::run(int&, bool&) { form->IdleUpdate(); }

void TMenuForm::IdleUpdate() {
  if (moved) {
    StorePlacement();
    moved = false;
  }
  const std::string title = paint::edition().english_title;
  // Compared first, so an unchanged title is not set again on each idle run.
  if (Caption() != title) SetCaption(title);
}

void TMenuForm::WndProc(TMessage& m) {
  if (handle_shared_window_message(this, m, moved)) return;
  // The system uses the low four bits of this wParam itself, so they are masked off before
  // comparing.
  if (m.Msg == WM_SYSCOMMAND && (m.WParam & 0xFFF0) == SC_MINIMIZE) {
    Application->Minimize();
    return;
  }
  TForm::WndProc(m);
}

void TMenuForm::CreateMenu() {
  if (paint::c_main_menu_maker* maker = paint::get_main_menu_maker()) maker->create_menu(this, 0);
}

void TMenuForm::RestorePlacement() { LoadPlacement(paint::get_layout_config_file()); }

void TMenuForm::StorePlacement() { SavePlacement(paint::get_layout_config_file()); }

void TMenuForm::SavePlacement(paint::c_config_file* settings) {
  if (settings) save_placement(*settings, this, kPrefix, ".form_left", ".form_top", ".form_width", ".form_height");
}

void TMenuForm::LoadPlacement(paint::c_config_file* settings) {
  if (settings)
    load_placement(*settings, this, kPrefix, ".form_left", ".form_top", ".form_width", ".form_height", kLeastClient);
}

}  // namespace sgui
