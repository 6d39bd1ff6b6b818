#include "commands/app_operations.h"

#include "platform/gui/vcl/clipboard.h"

namespace paint::app_operations {

void new_with_last_size() {}
void open_with_dialog() {}
void save(Pic*) {}
void save_as(Pic*) {}
void copy(Pic*) {}
void copy_with_alpha(Pic*) {}
void cut(Pic*) {}
void paste(Pic*, bool) {}

bool clipboard_has_dib() { return IsClipboardFormatAvailable(CF_DIB); }

void fill(Pic*) {}
void dry_layer() {}

}  // namespace paint::app_operations
