/*
 * Runs the new canvas dialog and the canvas size dialog. Each run fills a form object of its own,
 * shows it modally and takes the fields over only on a result of 1, turning their texts into
 * numbers first. The new canvas dialog keeps its numbers in the parameter registry, from where the
 * next showing offers them again, while the canvas size dialog leaves its four counts in its own
 * fields. While the new canvas dialog is open, choosing a preset calls back into it through the
 * builder pointer.
 */
#include "sgui/dialogs/canvas_forms.h"

#include <cctype>
#include <exception>
#include <memory>

#include "base/settings/param_registry.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/errors.h"
#include "platform/core/files.h"
#include "platform/core/numtext.h"
#include "platform/core/paths.h"
#include "platform/core/string_list.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/dialogs/number_field.h"

namespace sgui {

namespace {

// The next run of decimal digits from pos on ("" when there is none); pos
// ends after it.
std::string next_digit_run(const std::string& s, size_t& pos) {
  while (pos < s.size() && !std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  const size_t start = pos;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) ++pos;
  // For "640 x 480" the first call returns "640" and leaves pos at 3; the second skips " x " and
  // returns "480". At the end of the text the result is "" and pos stays at the size.
  return s.substr(start, pos - start);
}

// Adds one list item per line of the preset file. Without the file the two default lines are
// listed, whether or not they can be written out.
void fill_presets(TComboBox* list) {
  const std::string path = preset_sizes_path();
  TStringList lines;
  if (FileExists(path)) {
    lines.LoadFromFile(path);
  } else {
    lines.Add("640 x 480");
    lines.Add("800 x 600");
    // Writing the defaults out is only a convenience for editing them later:
    // a program folder without "config" or without write access must not
    // keep the dialog from opening.
    try {
      lines.SaveToFile(path);
    } catch (const std::exception&) {
    }
  }
  for (int i = 0; i < lines.Count(); ++i) list->Items()->Add(lines[i]);
}

}  // namespace

std::string preset_sizes_path() { return paint::get_kv_dir() + "/config/preset_sizes.txt"; }

int c_new_form::run() {
  auto b = std::make_unique<TNewFormObject>();
  // PresetChosen reaches the form through this pointer. The guard is declared after b and so is
  // destroyed before it, also when an exception leaves run: the pointer is null again before the
  // form object goes.
  builder = b.get();
  struct clear_builder {
    TNewFormObject*& b;
    ~clear_builder() { b = nullptr; }
  } clear{builder};

  b->name_edit->SetText(name);
  b->width_combo->SetText(IntToStr(paint::get_param_int(20001)));
  b->height_combo->SetText(IntToStr(paint::get_param_int(20002)));
  b->resolution_combo->SetText(FloatToStr(paint::get_param_double(resolution_param())));
  b->ok_button->Default = true;
  b->cancel_button->Cancel = true;
  b->preset_combo->OnChange = [this](TObject*) { PresetChosen(); };
  fill_presets(b->preset_combo);
  if (paint::ui_language_english()) {
    b->name_label->SetCaption("name:");
    b->width_label->SetCaption("width:");
    b->width_label->SetLeft(80);
    b->height_label->SetCaption("height:");
    b->height_label->SetLeft(80);
    b->resolution_label->SetCaption("resolution:");
    b->resolution_label->SetLeft(60);
  }

  const int result = show_modal(b->form);
  if (result == 1) {
    name = b->name_edit->Text();
    int w = 0, h = 0;
    double r = 0;
    // A field that is no number, a picture of more than 30000 pixels a side,
    // or a resolution of 0 or below, cannot be made: refuse before anything
    // is stored, with words that say what the fields take.
    const bool numbers = TryStrToInt(b->width_combo->Text(), w) && TryStrToInt(b->height_combo->Text(), h) &&
                         TryStrToFloat(b->resolution_combo->Text(), r);
    // The resolution test is a negated range so that a NaN, which fails both comparisons, is
    // refused too.
    if (!numbers || w < 1 || w > kMaxCanvasSide || h < 1 || h > kMaxCanvasSide || !(r >= 1 && r <= kMaxResolution))
      throw EConvertError(paint::ui_language_english()
                              ? "Width and height must be 1 to 30000, the resolution 1 to 2400."
                              : "幅と高さは1～30000、解像度は1～2400で指定してください。");
    if (paint::c_param_registry* reg = paint::get_param_registry()) {
      reg->set_param_double(20001, w);
      reg->set_param_double(20002, h);
      reg->set_param_double(resolution_param(), r);
    }
  }
  return result;
}

void c_new_form::PresetChosen() {
  if (!builder) return;
  const std::string text = builder->preset_combo->Text();
  size_t pos = 0;
  // Both runs are converted before either field is set, so a line that throws at its second number
  // leaves width and height alone.
  const int w = StrToInt(next_digit_run(text, pos));
  const int h = StrToInt(next_digit_run(text, pos));
  if (w > 0 && h > 0) {
    builder->width_combo->SetText(IntToStr(w));
    builder->height_combo->SetText(IntToStr(h));
  }
}

int c_canvas_size_form::run() {
  auto b = std::make_unique<TCanvasSizeFormObject>();
  if (paint::ui_language_english()) {
    b->top_label->SetCaption("up");
    b->left_label->SetCaption("left");
    b->right_label->SetCaption("right");
    b->bottom_label->SetCaption("down");
  }
  b->ok_button->Default = true;
  b->cancel_button->Cancel = true;
  const int result = show_modal(b->form);
  if (result == 1) {
    // The captions are read after the language switch above, so field_int gets the wording the
    // user sees. The fields convert in this order, and one that throws leaves those after it
    // unchanged.
    top = field_int(b->top_edit->Text(), b->top_label->Caption());
    bottom = field_int(b->bottom_edit->Text(), b->bottom_label->Caption());
    left = field_int(b->left_edit->Text(), b->left_label->Caption());
    right = field_int(b->right_edit->Text(), b->right_label->Caption());
  }
  return result;
}

}  // namespace sgui
