// The image, selection and path groups: the ids without a command object.
#include "app/paint_app.h"
#include "commands/group_handlers.h"
#include "commands/handlers/channel_target.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"

namespace paint {

using namespace handlers;

namespace {

AlphaChannel* channel_command_target = nullptr;

}  // namespace

void set_channel_command_target(AlphaChannel* channel) { channel_command_target = channel; }

AlphaChannel* live_channel_command_target(Pic* picture) {
  if (!channel_command_target) return nullptr;
  if (picture && picture->channels.index_of(channel_command_target) >= 0) return channel_command_target;
  channel_command_target = nullptr;
  return nullptr;
}

void execute_image_command(int id) {
  c_paint_app* app = get_app();
  Pic* p = pic();
  if (!app || !p) return;
  switch (id) {
    case 0x8401: app->canvas_size_dialog(p); break;
    case 0x8402: app->tone_curve(p); break;
    case 0x8403: app->tone_curve_hsv(p); break;
    case 0x8404: app->trim_canvas_to_selection(p); break;
    default: break;
  }
}

bool is_image_command_enabled(int id) {
  Pic* p = pic();
  switch (id) {
    case 0x8401: return mouse_up() && p;
    case 0x8402: return mouse_up() && p && layer_visible();
    case 0x8403: return !command_ui().grey_edition() && mouse_up() && layer_visible();
    case 0x8404: return mouse_up() && has_selection(p);
    default: return false;
  }
}

void execute_select_command(int id) {
  Pic* p = pic();
  if (!p) return;
  AlphaChannel* channel = p->current_channel;
  switch (id) {
    case 0x8614:
      if (channel) p->channel_to_selection(channel);
      break;
    case 0x8615:
      if (channel) p->selection_to_channel(channel);
      break;
    case 0x8616: p->new_channel(); break;
    case 0x8617:
      if (channel) p->delete_channel(channel);
      break;
    case 0x8619:
      if (AlphaChannel* target = live_channel_command_target(p)) p->channel_to_selection(target);
      break;
    case 0x8620:
      if (channel) p->add_channel_to_selection(channel);
      break;
    case 0x8621:
      if (channel) p->add_selection_to_channel(channel);
      break;
    default: break;
  }
}

bool is_select_command_enabled(int id) {
  Pic* p = pic();
  if (!mouse_up() || !p) return false;
  const bool channel = p->current_channel != nullptr;
  switch (id) {
    case 0x8614:
    case 0x8617:
    case 0x8620: return channel;
    case 0x8615:
    case 0x8621: return channel && p->has_selection;
    case 0x8616: return true;
    case 0x8619: return live_channel_command_target(p) != nullptr;
    default: return false;  // 0x8612 only names a picture-command scope
  }
}

void execute_path_command(int id) {
  Pic* p = pic();
  if (!p) return;
  switch (id) {
    case 0x8701: p->add_named_path(""); break;
    case 0x8703:
      if (p->current_path && view()) command_ui().stroke_current_path(view());
      break;
    case 0x8704:
      if (p->current_path && view()) command_ui().fill_current_path(view());
      break;
    default: break;  // 0x8702 is inert
  }
}

bool is_path_command_enabled(int id) {
  Pic* p = pic();
  if (!mouse_up() || !p) return false;
  switch (id) {
    case 0x8701: return true;
    case 0x8702:
    case 0x8703:
    case 0x8704: return p->current_path != nullptr;
    default: return false;
  }
}

}  // namespace paint
