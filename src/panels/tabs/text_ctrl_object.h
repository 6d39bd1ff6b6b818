// The text panel: the font, lines and style the letter brush draws with. The
// font list is the system's font families, enumerated once per run at the
// first drop-down; fonts installed later appear after a restart.
#pragma once

#include "panels/builders/tab_object_bases.h"

namespace paint {

class TTextCtrlObject : public TTextCtrlObjectBase {
public:
  TTextCtrlObject();
  // Refills the font box from the font list, enumerating it on the first call.
  void FontDropDown(TObject* sender);
  // The control's value becomes the letter brush's.
  void TextInput(TObject* sender);
};

// The process-wide font family list, enumerated on first use.
const std::vector<std::string>& letter_font_families();

}  // namespace paint
