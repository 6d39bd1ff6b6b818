/*
 * Hands the text conversion on to the drawing library's own converter.
 */
#include "plugin/graphics/d2d_resources.h"

namespace kvplus {

std::u16string to_utf16(const std::string& text) { return paint::draw2d::to_utf16(text); }

}  // namespace kvplus
