/*
 * Builds the filter strings of the file dialogs and gives them to the application's dialog
 * objects. A filter is a flat run of label and pattern pairs split by "|", with ";" between the
 * patterns of one entry.
 */
#include "app/documents/file_dialog_filters.h"

#include "app/paint_app.h"
#include "base/edition.h"
#include "picture/ports/mode_flags.h"

namespace paint {

std::string document_open_filter(bool english, bool grey) {
  // Each optional .apd piece carries its own trailing separator, so leaving it empty keeps the
  // remaining pairs aligned.
  const std::string apd_pattern = grey ? "" : "*.apd;";
  if (english)
    return "all formats|*.kv;*.psd;" + apd_pattern + "*.kvi;*.bmp;*.jpg;*.jpeg;*.png|psd|*.psd|" + "kvi|*.kvi|" +
           (grey ? "" : "apd|*.apd|") + "bmp|*.bmp|jpg|*.jpg;*.jpeg";
  return "すべてのﾌｧｲﾙ|*.kv;*.psd;" + apd_pattern + "*.kvi;*.bmp;*.jpg;*.jpeg;*.png|psdﾌｧｲﾙ|*.psd|" + "kviﾌｧｲﾙ|*.kvi|" +
         (grey ? "" : "apdﾌｧｲﾙ|*.apd|") + "bmpﾌｧｲﾙ|*.bmp|jpgﾌｧｲﾙ|*.jpg;*.jpeg";
}

std::string document_save_filter(bool english, bool grey) {
  if (english) return std::string("psd|*.psd|") + "kvi|*.kvi|" + (grey ? "" : "apd|*.apd|") + "bmp|*.bmp|jpeg|*.jpg|png|*.png";
  return std::string("psdﾌｧｲﾙ|*.psd|") + "kviﾌｧｲﾙ|*.kvi|" + (grey ? "" : "apdﾌｧｲﾙ|*.apd|") +
         "bmpﾌｧｲﾙ|*.bmp|jpegﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png";
}

// The language is read at the time of the call, so a later switch reaches these filters only
// through another call.
void build_file_dialog_filters(c_app1* app) {
  if (!app) return;
  const bool english = ui_language_english();
  app->open_dialog.set_filter(document_open_filter(english, edition().grey_mode));
  app->save_dialog.set_filter(document_save_filter(english, edition().grey_mode));
  app->save_dialog.set_default_ext("psd");
  app->brush_open_dialog.set_filter(brush_filter);
  app->brush_save_dialog.set_filter(brush_filter);
  app->brush_save_dialog.set_default_ext("kvb");
}

}  // namespace paint
