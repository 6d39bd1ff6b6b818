/*
 * Builds a list of brush samples that fills itself in its constructor: each row gets a caption and
 * a brush text, goes into the scroll body and is recorded in items. Arrange runs once after the
 * last row, and the positions come from layout_list_rows, which the other lists share.
 */
#include "panels/widgets/brush_sample_list.h"

#include "panels/widgets/brush_list_rows.h"
#include "panels/widgets/brush_presets.h"
#include "sgui/layout.h"

namespace paint {

namespace {

constexpr int kSampleRowWidth = 130;
constexpr int kSampleRowHeight = 18;

// Shown first, in this order, then the presets.
constexpr const char* kFileSamples[] = {"Gペンもどき境界線", "マジック境界　角", "マジック境界　丸"};

// The presets in the list's order: the three pressure-colour presets (the
// last three of the 58) before the others.
constexpr int kPresetOrderFirst = 55;

}  // namespace

// Position depends on the index alone, so the order of items is the order on screen: row 3 sits at
// y = 54.
void layout_list_rows(sgui::TKVScrollBox* list) {
  for (int i = 0; i < list->items.size(); ++i)
    sgui::set_scroll_item_rect(list, list->items[i], 0, i * kSampleRowHeight, kSampleRowWidth, kSampleRowHeight);
}

TBrushSampleList::TBrushSampleList(TComponent* owner) : TKVScrollBox(owner) {
  vertical_only = true;
  SetHeight(600);
  const c_brush_preset& oil = oil_brush_preset();
  Add(oil.name, oil.text);
  for (const char* name : kFileSamples) Add(name, std::string());
  const auto& presets = brush_presets();
  // With 58 presets this adds indexes 55 to 57, and the next loop adds 0 to 54.
  for (size_t i = kPresetOrderFirst; i < presets.size(); ++i) Add(presets[i].name, presets[i].text);
  for (size_t i = 0; i < kPresetOrderFirst && i < presets.size(); ++i) Add(presets[i].name, presets[i].text);
  Arrange();
}

void TBrushSampleList::Add(const std::string& caption, const std::string& text) {
  auto* row = new TBrushSampleItem(this);
  row->caption = caption;
  row->brush_text = text;
  row->Hint = caption;
  row->ShowHint = true;
  row->SetParent(body);
  items.push_back(row);
}

void TBrushSampleList::LayoutItems() { layout_list_rows(this); }

// The downcast is unchecked; it holds because Add puts only TBrushSampleItem rows into items.
TBrushSampleItem* TBrushSampleList::Row(int i) const {
  return static_cast<TBrushSampleItem*>(static_cast<const ptrvector<sgui::TWinControl2>&>(items)[i]);
}

}  // namespace paint
