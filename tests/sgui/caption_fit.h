// Captions the controls cut off: a check box's caption past its right edge, a
// slider's caption running into its number, a label's caption past its edge
// or under the control beside it. Each is measured in the control's own font,
// as it draws it.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "modal_driver.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/slider.h"

namespace kvtest {

// Whether the control shows when root does: it and every parent below root
// are visible.
inline bool shown_in(const TWinControl* root, const TControl* c) {
  for (; c && c != root; c = c->Parent())
    if (!c->Visible()) return false;
  return true;
}

// The captions of the labels, check boxes and sliders under root that show.
inline std::vector<std::string> shown_captions(TWinControl* root) {
  std::vector<std::string> shown;
  auto add = [&](auto kind) {
    std::vector<decltype(kind)> all;
    collect_controls(root, all);
    for (auto* c : all)
      if (!c->Caption().empty() && shown_in(root, c)) shown.push_back(c->Caption());
  };
  add(static_cast<TLabel*>(nullptr));
  add(static_cast<sgui::TKVCheckBox*>(nullptr));
  add(static_cast<sgui::TKVSlider*>(nullptr));
  return shown;
}

// "caption: needs N, has M" for each control under root that cuts its
// caption; empty when every caption shows whole. Hidden controls show none.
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
    if (b->show_caption && !b->Caption().empty() && shown_in(root, b)) note(b->Caption(), b->NeededWidth(), b->Width());
  // The caption from the left margin, the number ending at the right one:
  // they keep the margin between them too, at the value shown or at the
  // widest end.
  std::vector<sgui::TKVSlider*> sliders;
  collect_controls(root, sliders);
  for (sgui::TKVSlider* s : sliders) {
    if (s->Caption().empty() || !shown_in(root, s)) continue;
    c->Font()->SetName(s->font_name);
    c->Font()->SetSize(s->font_size);
    const int margin = s->Height() / 4;
    const int number = std::max({c->TextWidth(s->ShownText()), c->TextWidth(s->ShownText(s->min)),
                                 c->TextWidth(s->ShownText(s->max))});
    note(s->Caption(), margin + c->TextWidth(s->Caption()) + margin + number + margin, s->TrackWidth());
  }
  // A shown label, from its left edge: within its own width, and short of
  // the nearest visible control that begins right of it on its rows.
  std::vector<TLabel*> labels;
  collect_controls(root, labels);
  for (TLabel* l : labels) {
    if (l->Caption().empty() || !shown_in(root, l)) continue;
    c->Font()->Assign(*l->Font());
    int room = l->Width();
    for (int i = 0; i < l->Parent()->ControlCount(); ++i) {
      TControl* n = l->Parent()->Controls(i);
      if (n != l && n->Visible() && n->Left() > l->Left() && n->Top() < l->Top() + l->Height() &&
          l->Top() < n->Top() + n->Height())
        room = std::min(room, n->Left() - l->Left());
    }
    note(l->Caption(), c->TextWidth(l->Caption()), room);
  }
  return cut;
}

}  // namespace kvtest
