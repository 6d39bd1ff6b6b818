// Captions the program's own controls cut off: a check box's caption past its
// right edge, a slider's caption running into its number. Each is measured
// in the control's own font, as it draws it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "platform/gui/vcl/graphics.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/slider.h"

namespace kvtest {

// "caption: needs N, has M" for each control under root that cuts its
// caption; empty when every caption shows whole.
inline std::vector<std::string> clipped_captions(TWinControl* root) {
  std::vector<std::string> cut;
  TBitmap measure;
  TCanvas* c = measure.Canvas();
  auto note = [&](const std::string& caption, int needs, int has) {
    if (needs > has) cut.push_back(caption + ": needs " + std::to_string(needs) + ", has " + std::to_string(has));
  };
  std::vector<sgui::TKVCheckBox*> boxes;
  collect_controls(root, boxes);
  for (sgui::TKVCheckBox* b : boxes)
    if (b->show_caption && !b->Caption().empty()) note(b->Caption(), b->NeededWidth(), b->Width());
  // The caption from the left margin, the number ending at the right one:
  // they must not meet, at the value shown or at the widest end.
  std::vector<sgui::TKVSlider*> sliders;
  collect_controls(root, sliders);
  for (sgui::TKVSlider* s : sliders) {
    if (s->Caption().empty()) continue;
    c->Font()->SetName(s->font_name);
    c->Font()->SetSize(s->font_size);
    const int margin = s->Height() / 4;
    const int number = std::max({c->TextWidth(s->ShownText()), c->TextWidth(s->ShownText(s->min)),
                                 c->TextWidth(s->ShownText(s->max))});
    note(s->Caption(), margin + c->TextWidth(s->Caption()) + number + margin, s->TrackWidth());
  }
  return cut;
}

}  // namespace kvtest
