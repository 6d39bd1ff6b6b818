/*
 * Turns a field's text into an int, or throws a conversion error that names the field by its
 * caption.
 */
#include "sgui/dialogs/number_field.h"

#include "picture/ports/mode_flags.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

namespace sgui {

int field_int(const std::string& text, const std::string& caption) {
  int value = 0;
  if (TryStrToInt(text, value)) return value;
  // The message follows the interface language.
  throw EConvertError(paint::ui_language_english() ? "Enter a whole number for \"" + caption + "\"."
                                                   : "「" + caption + "」には整数を入力してください。");
}

}  // namespace sgui
