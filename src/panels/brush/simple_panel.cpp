/*
 * Builds the panel's controls in code and stacks its parts. AddSlider, AddBox and AddList record
 * each control they make, so the constructor can send all of them a first notice and Slider and
 * Box can find one by parameter. Showing or hiding a part, by command or from the settings, ends
 * in PlaceParts, which asks the virtual ColorPart for the part on top. TSimplePanel1 supplies that
 * part and repeats the layout once the base is built.
 */
#include "panels/brush/simple_panel.h"

#include "base/ids/cmd_ids.h"
#include "base/settings/config_file.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_param.h"
#include "panels/brush/brush_menu_list.h"
#include "panels/brush/s_brush_check_box.h"
#include "panels/brush/s_brush_slider.h"
#include "panels/color/page_ctrl_col.h"
#include "panels/controls/page_ctrl.h"
#include "panels/controls/s_group.h"
#include "sgui/panel2.h"

namespace paint {

namespace {

constexpr int kWidth = 142;
constexpr int kTop = 3;
constexpr int kColorHeight = 170;
// Has to cover the lowest row of part 1, which ends at 153 + 15 = 168.
constexpr int kBrush1Height = 174;
constexpr int kBrush2Height = 230;

// Loading and saving share these names; a renamed key would read as missing and show its part
// again.
constexpr const char* kColorKey = "panel1_color_visible";
constexpr const char* kBrush1Key = "panel1_brush1_visible";
constexpr const char* kBrush2Key = "panel1_brush2_visible";

// Sets no parent: the caller does so for brush_part1, while the five tabbed pages are handed to
// AddPage.
sgui::TPanel2* make_page(TComponent* owner) {
  auto* page = new sgui::TPanel2(owner);
  page->SetBevelInner(bvNone);
  page->SetBevelOuter(bvNone);
  return page;
}

}  // namespace

TSimplePanel1B::TSimplePanel1B(TComponent* owner) : TWinControl2(owner) {
  SetWidth(kWidth);

  // Brush part 1: the main settings.
  brush_part1 = make_page(this);
  brush_part1->SetParent(this);
  brush_part1->SetBounds(0, kTop, kWidth, kBrush1Height);
  // p is the parent for the rows that follow and is pointed at each page in turn.
  TWinControl* p = brush_part1;
  AddList<s_brush_blend_mode_list>(p, 0, 3, 75);
  AddList<s_brush_type_list>(p, 80, 3, 60);
  AddSlider(p, bp::size, 0, 25, 142);
  AddSlider(p, bp::opacity, 0, 46, 142);
  AddSlider(p, bp::ps_opacity, 0, 67, 142);
  AddSlider(p, bp::spacing, 0, 88, 142);
  AddSlider(p, bp::texture, 0, 109, 77);
  AddBox(p, bp::invert_texture, 82, 111, 60);
  AddSlider(p, bp::correct, 0, 130, 67);
  AddBox(p, bp::k_correct, 72, 132, 70);
  AddSlider(p, bp::correct_strength, 0, 153, 142);

  brush_part2 = new s_page_ctrl(this);
  brush_part2->SetParent(this);
  brush_part2->SetBounds(0, kTop + kBrush1Height, kWidth, kBrush2Height);
  for (sgui::TPanel2*& page : pages) {
    // Leaves each page 230 - 16 = 214 high, which the tallest content, the mix frame of 209, has
    // to fit.
    page = make_page(this);
    page->SetBounds(0, 0, kWidth, kBrush2Height - 16);
  }

  // Mix.
  p = pages[0];
  AddFrame(p, 0, 209);
  AddList<s_brush_mix_mode_list>(p, 3, 5, 80);
  // Pairs of parameter and top edge. The last row ends at 189 + 15 = 204, inside the frame.
  const int mix[][2] = {{bp::mix, 27},      {bp::supplement, 47}, {bp::mix_s, 67},   {bp::supplement_s, 87},
                        {bp::blur, 109},    {bp::mix_a1, 129},    {bp::mix_a2, 149}, {bp::erase, 169},
                        {bp::mix_layer, 189}};
  for (const auto& [param, y] : mix) AddSlider(p, param, 3, y, 135);

  // Rotation.
  p = pages[1];
  AddFrame(p, 0, 87);
  AddList<s_brush_rot_mode_list>(p, 3, 5, 77);
  // The first pair has to name its type: the braced list deduces its element type from it, and
  // bare pairs alone would not compile.
  for (const auto& [param, y] : {std::pair<int, int>{bp::rot, 27}, {bp::rot_point, 47}, {bp::rot_random, 67}})
    AddSlider(p, param, 3, y, 135);

  // Pressure.
  p = pages[2];
  AddList<s_brush_prs_mode_list>(p, 0, 2, 80);
  AddSlider(p, bp::min_size, 0, 24, 87);
  AddSlider(p, bp::min_opacity, 0, 44, 87);

  // Random.
  p = pages[3];
  for (const auto& [param, y] : {std::pair<int, int>{bp::rand_min_size, 2},
                                 {bp::jitter, 22},
                                 {bp::jitter_h, 42},
                                 {bp::jitter_s, 62},
                                 {bp::jitter_v, 82}})
    AddSlider(p, param, 0, y, 135);

  // Other: lattice, border, then the switches.
  p = pages[4];
  // The first frame spans 0 to 45 and the second 49 to 94, so the boxes start below both at 100.
  AddFrame(p, 0, 45);
  AddSlider(p, bp::lattice, 3, 5, 135);
  AddSlider(p, bp::lattice_snap, 3, 25, 135);
  AddFrame(p, 49, 45);
  AddSlider(p, bp::border_width, 3, 54, 135);
  AddSlider(p, bp::border_opacity, 3, 74, 135);
  AddBox(p, bp::antialias, 0, 100, 75);
  AddBox(p, bp::spray, 80, 100, 70);
  AddBox(p, bp::bezier, 0, 120, 75);
  AddBox(p, bp::outline, 80, 120, 70);

  // Row i titles pages[i], so the order must stay mix, rotation, pressure, random, other. The
  // widths add up to 141 of the 142 pixels.
  const struct {
    const char* caption;
    int width;
  } tabs[] = {{"混色", 30}, {"回転", 30}, {"筆圧", 30}, {"ﾗﾝﾀﾞﾑ", 35}, {"他", 16}};
  for (int i = 0; i < 5; ++i) brush_part2->AddPage(tabs[i].caption, pages[i], tabs[i].width);

  // During this constructor the virtual ColorPart resolves to this class and gives null, so the
  // brush parts start at the top even in a TSimplePanel1.
  ArrangeParts();
  c_brush* brush = get_current_brush();
  for (s_brush_slider* s : sliders) s->ParamNotice(brush, s->param_id);
  for (s_brush_check_box* b : boxes) b->ParamNotice(brush, b->param_id);
  // The cast is unchecked, so each type passed to AddList must derive from s_brush_menu_list.
  for (sgui::TMenuList* l : lists) static_cast<s_brush_menu_list*>(l)->BrushNotice(brush, nullptr);
  if (brush_part2->tabs.size() > 0) brush_part2->Select(brush_part2->tabs[0]);
}

TSimplePanel1B::~TSimplePanel1B() {
  // Compared first, so that a panel going away does not clear the place when another one holds it.
  if (get_simple_panel() == this) set_simple_panel(nullptr);
}

s_brush_slider* TSimplePanel1B::AddSlider(TWinControl* parent, int param, int x, int y, int w) {
  // The panel is the owner and frees the slider; the parent only holds it on screen, and the
  // vector keeps a plain pointer.
  auto* s = new s_brush_slider(this);
  s->SetParent(parent);
  s->SetBounds(x, y, w, 15);
  s->SetParam(param);
  sliders.push_back(s);
  return s;
}

s_brush_check_box* TSimplePanel1B::AddBox(TWinControl* parent, int param, int x, int y, int w) {
  auto* b = new s_brush_check_box(this);
  b->SetParent(parent);
  b->SetBounds(x, y, w, 15);
  b->SetParam(param);
  boxes.push_back(b);
  return b;
}

template <class List>
List* TSimplePanel1B::AddList(TWinControl* parent, int x, int y, int w) {
  auto* l = new List(this);
  l->SetParent(parent);
  l->SetBounds(x, y, w, 18);
  lists.push_back(l);
  return l;
}

void TSimplePanel1B::AddFrame(TWinControl* parent, int y, int h) {
  auto* frame = new s_group(this);
  frame->SetParent(parent);
  frame->SetBounds(0, y, kWidth, h);
}

s_brush_slider* TSimplePanel1B::Slider(int param) const {
  for (s_brush_slider* s : sliders)
    if (s->param_id == param) return s;
  return nullptr;
}

s_brush_check_box* TSimplePanel1B::Box(int param) const {
  for (s_brush_check_box* b : boxes)
    if (b->param_id == param) return b;
  return nullptr;
}

// y is the top of the next shown part. With all three shown it runs 3, 173, 347 and ends at 577;
// without the colour part it runs 3, 177 and ends at 407. A hidden part takes no room.
int TSimplePanel1B::PlaceParts(int width) {
  int y = kTop;
  TWinControl* color = ColorPart();
  if (color && color->Visible()) {
    // A negative width gives the standard 142, whatever width the part had before.
    color->SetBounds(0, kTop, width < 0 ? kWidth : width, kColorHeight);
    y = kTop + kColorHeight;
  }
  if (brush_part1->Visible()) {
    // Only the top moves: this part's controls sit at fixed places, so a new panel width does not
    // stretch it.
    brush_part1->SetTop(y);
    y += brush_part1->Height();
  }
  if (brush_part2->Visible()) {
    brush_part2->SetBounds(0, y, width < 0 ? kWidth : width, kBrush2Height);
    y += kBrush2Height;
  }
  return y;
}

// The parts are placed from the panel's own top edge, so the bottom returned is also the height it
// needs.
void TSimplePanel1B::ArrangeParts() { SetHeight(PlaceParts(-1)); }

void TSimplePanel1B::SetLayoutWidth(int width) {
  const int bottom = PlaceParts(width);
  SetBounds(Left(), Top(), width, bottom);
}

// Null stands both for a command of no part and for a missing colour part, so callers test the
// result.
TWinControl* TSimplePanel1B::Part(int command_id) const {
  switch (command_id) {
    case cmd::window_simple_panel_color: return ColorPart();
    case cmd::window_simple_panel_brush_1: return brush_part1;
    case cmd::window_simple_panel_brush_2: return brush_part2;
    default: return nullptr;
  }
}

bool TSimplePanel1B::is_part_visible(int command_id) const {
  TWinControl* part = Part(command_id);
  return part && part->Visible();
}

void TSimplePanel1B::set_part_visible(int command_id, bool visible) {
  TWinControl* part = Part(command_id);
  if (!part) return;
  part->SetVisible(visible);
  ArrangeParts();
}

void TSimplePanel1B::LoadConfig(c_config_file* store) {
  if (!store) return;
  if (TWinControl* color = ColorPart()) color->SetVisible(store->get_int(kColorKey, 1) != 0);
  brush_part1->SetVisible(store->get_int(kBrush1Key, 1) != 0);
  brush_part2->SetVisible(store->get_int(kBrush2Key, 1) != 0);
  // One layout after all three flags, rather than one for each.
  ArrangeParts();
}

void TSimplePanel1B::SaveConfig(c_config_file* store) const {
  if (!store) return;
  // Without a colour part the stored key stays as it was, so the setting survives for a panel that
  // has one.
  if (TWinControl* color = ColorPart()) store->set_int(kColorKey, color->Visible() ? 1 : 0);
  store->set_int(kBrush1Key, brush_part1->Visible() ? 1 : 0);
  store->set_int(kBrush2Key, brush_part2->Visible() ? 1 : 0);
}

TSimplePanel1::TSimplePanel1(TComponent* owner) : TSimplePanel1B(owner) {
  color_part = new s_page_ctrl(this);
  color_part->SetParent(this);
  color_part->SetBounds(0, kTop, kWidth, kColorHeight);
  const c_color_pages p = add_color_pages(color_part, this);
  hsv = p.hsv;
  hsv_sliders = p.hsv_sliders;
  rgb = p.rgb;
  // Now ColorPart returns the new part, so this second layout moves the brush parts down by 170 if
  // it is visible.
  ArrangeParts();
  if (color_part->tabs.size() > 0) color_part->Select(color_part->tabs[0]);
}

}  // namespace paint
