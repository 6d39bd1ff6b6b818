/*
 * Passes edits in the text panel on to the letter brush as they happen and supplies font names
 * from a shared list built on demand. The font, memo and style controls share TextInput, which
 * picks by sender what to write; the repeat box is bound directly to its parameter.
 */
#include "panels/tabs/text_ctrl_object.h"

#include <memory>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "brush/record/brush_text.h"
#include "platform/gui/font.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/param_binding.h"

namespace paint {

namespace {

int add_family(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM l) {
  reinterpret_cast<std::vector<std::string>*>(l)->push_back(lf->lfFaceName);
  return 1;  // never stop early
}

}  // namespace

const std::vector<std::string>& letter_font_families() {
  // A null pointer means not yet enumerated, so even an empty result is not enumerated again.
  static std::unique_ptr<std::vector<std::string>> families;
  if (!families) {
    families = std::make_unique<std::vector<std::string>>();
    // A null family name makes GDI report one font of each family. The call is synchronous, and
    // the vector's address reaches add_family through the LPARAM.
    EnumFontFamiliesA(get_main_form_dc(), nullptr, add_family, reinterpret_cast<LPARAM>(families.get()));
  }
  return *families;
}

TTextCtrlObject::TTextCtrlObject() {
  font_box->TabStop = false;
  font_box->SetStyle(csDropDownList);
  font_box->OnDropDown = [this](TObject* s) { FontDropDown(s); };
  font_box->OnChange = [this](TObject* s) { TextInput(s); };
  font_box->DropDownCount = 20;
  text_memo->OnChange = [this](TObject* s) { TextInput(s); };
  text_memo->SetEnabled(true);
  bold_box->SetVisible(false);
  bold_box->OnChange = [this](TObject* s) { TextInput(s); };
  italic_box->OnChange = [this](TObject* s) { TextInput(s); };
  bind_check_box_to_param(repeat_box, 30510);
}

void TTextCtrlObject::FontDropDown(TObject*) {
  // Taken before Clear, which empties the list the text belongs to. If the font is no longer
  // listed, IndexOf gives -1 and nothing is selected.
  const std::string shown = font_box->Text();
  font_box->Items()->Clear();
  for (const std::string& f : letter_font_families()) font_box->Items()->Add(f);
  font_box->SetItemIndex(font_box->Items()->IndexOf(shown));
}

void TTextCtrlObject::TextInput(TObject* sender) {
  // Starts from the brush's current font, so changing one field keeps the others: a new face
  // leaves bold and italic as they were.
  c_brush_text_font font = get_brush_text_font();
  if (sender == font_box) {
    font.face = font_box->Text();
    set_brush_text_font(font);
  } else if (sender == text_memo) {
    set_brush_text_lines(text_memo->Lines()->Lines());
  } else if (sender == bold_box) {
    font.bold = bold_box->GetChecked();
    set_brush_text_font(font);
  } else if (sender == italic_box) {
    font.italic = italic_box->GetChecked();
    set_brush_text_font(font);
  }
}

}  // namespace paint
