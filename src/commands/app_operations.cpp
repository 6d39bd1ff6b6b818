/*
 * Passes file, clipboard and fill operations on to the application object, which is fetched anew
 * on each call; without one the call does nothing. The picture pointer is handed over unchecked.
 */
#include "commands/app_operations.h"

#include "app/paint_app.h"
#include "platform/gui/vcl/clipboard.h"

namespace paint::app_operations {

void new_with_last_size() {
  if (c_paint_app* app = get_app()) app->new_with_last_size();
}
void open_with_dialog() {
  if (c_paint_app* app = get_app()) app->open_with_dialog();
}
void save(Pic* picture) {
  if (c_paint_app* app = get_app()) app->save(picture);
}

void save_as(Pic* picture) {
  if (c_paint_app* app = get_app()) app->save_as(picture);
}

void copy(Pic* picture) {
  if (c_paint_app* app = get_app()) app->copy(picture);
}

void copy_with_alpha(Pic* picture) {
  if (c_paint_app* app = get_app()) app->copy_with_alpha(picture);
}

void cut(Pic* picture) {
  if (c_paint_app* app = get_app()) app->cut(picture);
}

void paste(Pic* picture, bool with_alpha) {
  if (c_paint_app* app = get_app()) app->paste(picture, with_alpha);
}

// Asks Windows directly, with no application needed. The query does not open the clipboard, so it
// can run whenever a command's state is tested.
bool clipboard_has_dib() { return IsClipboardFormatAvailable(CF_DIB); }

void fill(Pic* picture) {
  if (c_paint_app* app = get_app()) app->fill(picture);
}

}  // namespace paint::app_operations
