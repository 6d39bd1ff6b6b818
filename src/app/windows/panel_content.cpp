/*
 * Supplies what a panel window shows and the size it starts from. A registered maker is asked
 * first, and a captioned panel from the size table takes over when it gives nothing, so the caller
 * gets an object either way. The table is indexed by the enum's value, so its rows must keep the
 * enum's order.
 */
#include "app/windows/panel_content.h"

#include "base/services.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint {

namespace {

struct content_look {
  const char* name;
  int width, height;
};

// Indexed by panel_content; the sizes the panels take when they stand alone.
constexpr content_look kLooks[] = {
    {"layer", 200, 320},       {"channel", 200, 200},      {"color", 200, 210},      {"brush", 200, 360},
    {"brush set", 200, 240},   {"key", 200, 200},          {"page", 200, 200},       {"text", 200, 200},
    {"ruler", 200, 200},       {"navigator panel", 200, 24}, {"navigator", 200, 196}, {"brush image", 156, 200},
    {"texture", 156, 200},     {"main", 156, 280},         {"layer view", 200, 200},  {"colour box", 40, 40},
};

// A plain panel standing in for a content that is not built yet.
class c_placeholder_content : public c_panel_content {
public:
  c_placeholder_content(panel_content kind, TWinControl* parent) {
    const content_look& look = kLooks[int(kind)];
    // The parent is passed as owner too, so this class keeps a plain pointer and does not delete
    // the panel.
    panel_ = new TPanel(parent);
    panel_->SetBevelOuter(bvLowered);
    panel_->SetBounds(0, 0, look.width, look.height);
    panel_->SetCaption(look.name);
    panel_->SetParent(parent);
  }
  TControl* control() override { return panel_; }

private:
  TPanel* panel_;
};

}  // namespace

// For example, simple_panel has the value 13 and so gets the fourteenth row, 156 by 280.
void panel_content_size(panel_content kind, int& width, int& height) {
  width = kLooks[int(kind)].width;
  height = kLooks[int(kind)].height;
}

std::unique_ptr<c_panel_content> make_panel_content(panel_content kind, TWinControl* parent,
                                                    const std::string& name, bool in_tab) {
  if (c_services* s = get_services())
    if (auto* maker = s->find<c_panel_content_maker>())
      if (auto content = maker->make(kind, parent, name, in_tab)) return content;
  return std::make_unique<c_placeholder_content>(kind, parent);
}

}  // namespace paint
