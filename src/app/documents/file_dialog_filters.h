// The filters of the application's document and brush dialogs, in the
// interface's language. The grey edition leaves the .apd entries out.
#pragma once

#include <string>

namespace paint {

class c_app1;

// Every readable format first, then PSD, .kvi, .apd, BMP and JPEG (PNG has no
// entry of its own).
std::string document_open_filter(bool english, bool grey);
// PSD, .kvi, .apd, BMP, JPEG, PNG.
std::string document_save_filter(bool english, bool grey);
// Brush files, both directions.
inline constexpr const char* brush_filter = "kvb|*.kvb";

// Gives the document dialogs and the brush dialogs their filters and the
// save dialogs their default extensions ("psd", "kvb"), in the language of
// the mode flags and for this build's edition.
void build_file_dialog_filters(c_app1* app);

}  // namespace paint
