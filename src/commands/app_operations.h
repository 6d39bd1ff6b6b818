// The application's operations behind the command objects, each nothing
// without the application.
#pragma once

namespace paint {

class Pic;

namespace app_operations {

// A new canvas at the last size the new-canvas dialog used.
void new_with_last_size();
// The open dialog, then the chosen file in a new view.
void open_with_dialog();
void save(Pic* picture);
void save_as(Pic* picture);
// The clipboard: the selection as an image (with or without its alpha), cut,
// and paste of the clipboard's image.
void copy(Pic* picture);
void copy_with_alpha(Pic* picture);
void cut(Pic* picture);
void paste(Pic* picture, bool with_alpha);
// A device-independent bitmap is on the clipboard.
bool clipboard_has_dib();
// Fills the current layer with the current colour (the canvas view of the
// picture paints it).
void fill(Pic* picture);

}  // namespace app_operations
}  // namespace paint
