// The image, selection and path groups: the ids without a command object.
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "commands/group_handlers.h"
#include "commands/handlers/channel_target.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"

namespace paint {

using namespace handlers;

namespace {

// Shared by the setter, the enabled test and the command. It does not own the channel and is not
// told when the channel is deleted, so it must not be dereferenced before
// live_channel_command_target has found it in a picture.
AlphaChannel* channel_command_target = nullptr;

}  // namespace

void set_channel_command_target(AlphaChannel* channel) { channel_command_target = channel; }

// Looks the stored pointer up in the picture's list by comparing it, without reading through it,
// which is what makes a deleted channel harmless to ask about. A miss clears the target for good:
// asking with another picture, or with null, also forgets a channel that still exists elsewhere,
// and the row has to set it again.
AlphaChannel* live_channel_command_target(Pic* picture) {
  if (!channel_command_target) return nullptr;
  if (picture && picture->channels.index_of(channel_command_target) >= 0) return channel_command_target;
  channel_command_target = nullptr;
  return nullptr;
}

void execute_image_command(int id) {
  c_paint_app* app = get_app();
  Pic* p = pic();
  // The dialogs and edits below are run by the application on the picture, so both are required
  // once for all the cases.
  if (!app || !p) return;
  switch (id) {
    case cmd::image_canvas_size: app->canvas_size_dialog(p); break;
    case cmd::image_tone_curve: app->tone_curve(p); break;
    case cmd::image_tone_curve_hsv: app->tone_curve_hsv(p); break;
    case cmd::image_trim_to_selection: app->trim_canvas_to_selection(p); break;
    default: break;
  }
}

bool is_image_command_enabled(int id) {
  Pic* p = pic();
  switch (id) {
    case cmd::image_canvas_size: return mouse_up() && p;
    case cmd::image_tone_curve: return mouse_up() && p && layer_visible();
    // The grey edition offers the plain tone curve but not the HSV one.
    case cmd::image_tone_curve_hsv: return !command_ui().grey_edition() && mouse_up() && layer_visible();
    case cmd::image_trim_to_selection: return mouse_up() && has_selection(p);
    default: return false;
  }
}

void execute_select_command(int id) {
  Pic* p = pic();
  if (!p) return;
  // Null when the picture has no current channel. The cases that work on it test it; making a new
  // channel and loading the target do without it.
  AlphaChannel* channel = p->current_channel;
  switch (id) {
    case cmd::select_channel_to_selection:
      if (channel) p->channel_to_selection(channel);
      break;
    case cmd::select_selection_to_channel:
      if (channel) p->selection_to_channel(channel);
      break;
    case cmd::select_new_channel: p->new_channel(); break;
    case cmd::select_delete_channel:
      if (channel) p->delete_channel(channel);
      break;
    case cmd::select_target_channel_to_selection:
      // The target is checked again at the moment of use, because it may have gone since the
      // enabled test ran.
      if (AlphaChannel* target = live_channel_command_target(p)) p->channel_to_selection(target);
      break;
    case cmd::select_add_channel_to_selection:
      if (channel) p->add_channel_to_selection(channel);
      break;
    case cmd::select_add_selection_to_channel:
      if (channel) p->add_selection_to_channel(channel);
      break;
    default: break;
  }
}

bool is_select_command_enabled(int id) {
  Pic* p = pic();
  // This test comes first so that the lines below can read the picture's members without testing
  // it again.
  if (!mouse_up() || !p) return false;
  const bool channel = p->current_channel != nullptr;
  switch (id) {
    case cmd::select_channel_to_selection:
    case cmd::select_delete_channel:
    case cmd::select_add_channel_to_selection: return channel;
    case cmd::select_selection_to_channel:
    // Writing to a channel needs both the channel and a selection to write, whereas the cases
    // above only read or delete the channel and ask for no selection.
    case cmd::select_add_selection_to_channel: return channel && p->has_selection;
    case cmd::select_new_channel: return true;
    // This question can change state: when the target is not in the active picture's list, asking
    // forgets it.
    case cmd::select_target_channel_to_selection: return live_channel_command_target(p) != nullptr;
    default: return false;  // cmd::select_layer_thumbnail only names a picture-command scope
  }
}

void execute_path_command(int id) {
  Pic* p = pic();
  if (!p) return;
  switch (id) {
    case cmd::path_new: p->add_named_path(""); break;
    case cmd::path_stroke:
      // The path belongs to the picture but is stroked through its view, so both must be there.
      // Filling follows the same rule.
      if (p->current_path && view()) command_ui().stroke_current_path(view());
      break;
    case cmd::path_fill:
      if (p->current_path && view()) command_ui().fill_current_path(view());
      break;
    default: break;  // cmd::path_inert does nothing
  }
}

bool is_path_command_enabled(int id) {
  Pic* p = pic();
  if (!mouse_up() || !p) return false;
  switch (id) {
    case cmd::path_new: return true;
    // The inert id is enabled along with stroke and fill whenever there is a current path,
    // although running it does nothing.
    case cmd::path_inert:
    case cmd::path_stroke:
    case cmd::path_fill: return p->current_path != nullptr;
    default: return false;
  }
}

}  // namespace paint
