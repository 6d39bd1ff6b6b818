// The layer list on small pictures: row and thumbnail sizes, folders, the
// clipping strip, titles and their marks, each click with its modifiers and
// undo, drag and drop, and the picture following the application.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/dib/dib.h"
#include "picture/layer_mask.h"
#include "picture/ports/pic_listener.h"
#include "platform/core/test_hooks.h"
#include "raster/bitmap/bitmap.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_view.h"
#include "sgui/layers/layer_ctrl.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/layers/layer_row_parts.h"
#include "sgui/scroll/scroll_box.h"
#include "sgui_fixture.h"

namespace {

using kvtest::build_pic;
using kvtest::sgui_fixture;
using paint::Layer;
using paint::Pic;

// TColor keeps blue in the high byte and red in the low one, so 0x0000FF is red, and 0xBE8282 is a
// grey with extra blue (blue 0xBE, green and red 0x82).
constexpr TColor kBlueGrey = 0xBE8282, kRed = 0x0000FF, kWhite = 0xFFFFFF, kGrey = 0x808080;
constexpr int kTitleParam = 30543;

// Records the picture's command when it pushes an undo record.
class command_watch : public paint::PicListener {
public:
  // The picture holds this object as a listener from here until the destructor, so a watch must go
  // before its picture. Tests keep it as a local variable, while the pictures stay in the
  // fixture's pics until TearDown.
  explicit command_watch(Pic* pic) : PicListener("watch"), pic(pic) { pic->add_listener(this); }
  ~command_watch() override { pic->remove_listener(this); }
  // The command is copied during the notification because it does not last: after a finished click
  // the picture's command_id reads 0 again.
  void undo_pushed() override { commands.push_back(pic->command_id); }
  Pic* pic;
  std::vector<int> commands;
};

// Sets only the alpha of one pixel. x / 64 picks the tile and x % 64 the column inside it, so x =
// 70 is column 6 of tile 1. A tile without data is allocated and zeroed first, so that its other
// pixels stay fully transparent. The coordinates must lie inside the picture.
void put_pixel(Layer* layer, int x, int y, std::uint8_t a) {
  auto* tile = layer->get_tile(x / 64, y / 64);
  if (!tile->data) {
    paint::get_tile_mgr()->alloc_tile(tile);
    paint::fill_tile(tile, 0, 0, 0, 0);
  }
  paint::t_tile_w<64, paint::pixel_bytes> view(tile);
  view.data[((y % 64) * 64 + x % 64) * paint::pixel_bytes + paint::pixel_format::alpha] = a;
}

// Keeps one layer list in the test window and the pictures shown in it. The list holds plain
// pointers to pictures and registers as their listener, so the fixture owns both and decides the
// order in which they go.
class LayerRowsTest : public sgui_fixture {
protected:
  void SetUp() override {
    sgui_fixture::SetUp();
    // Registered as on, so TitleClicks starts with the double click enabled and can then switch it
    // off.
    registry->add_b_param(kTitleParam, "", true);
    list = place<sgui::TLayerCtrls>(10, 10, 260, 300);
    pump();
  }
  void TearDown() override {
    // A test may have deleted the list itself and set the pointer to null, as the last one does;
    // this delete then does nothing.
    delete list;  // before the pictures it listens to
    list = nullptr;
    pics.clear();
    sgui_fixture::TearDown();
  }
  // Former pictures stay in pics, so the list can still unregister from the old one while it
  // changes over. The returned pointer stays valid when the vector grows, because only the
  // unique_ptr moves.
  Pic* show(int w, int h, const std::vector<std::string>& names) {
    pics.push_back(build_pic(w, h, names));
    list->SetPicture(pics.back().get());
    return pics.back().get();
  }
  // The rows in use, top first, as "name@x,y".
  std::vector<std::string> shown_rows() {
    std::vector<std::string> out;
    for (int i = 0; i < list->rows.size(); ++i) {
      sgui::TLayerCtrl* r = list->rows[i];
      // This check has to come before the name is read: rows are pooled, and an unused one is
      // hidden and has a null layer.
      if (!r->Visible()) continue;
      out.push_back(r->layer->name + "@" + std::to_string(r->item_x) + "," + std::to_string(r->item_y));
    }
    return out;
  }
  sgui::TLayerCtrl* row_of(Layer* layer) { return list->FindRow(layer); }
  // A pixel of the body's picture, in the row's coordinates.
  TColor body_pixel(sgui::TLayerCtrl* row, int x, int y) {
    // Redrawn on each call, so the pixel shows the present state even when a test has changed a
    // layer's fields directly. Adding the row's Left and Top turns row coordinates into body
    // coordinates.
    list->RedrawBody();
    return list->body->bitmap->Canvas()->GetPixel(row->Left() + x, row->Top() + y);
  }

  sgui::TLayerCtrls* list = nullptr;
  std::vector<std::unique_ptr<Pic>> pics;
};

TEST_F(LayerRowsTest, ThumbnailBoxesAndRowHeights) {
  struct row {
    int w, h;
    std::string prefix;
    int size;  // 0: no key stored
    int thumb_w, thumb_h, row_h;
  };
  // The longer side of the picture gets the size, the other side follows in proportion, and each
  // gains 2 pixels: 100x50 at 40 gives 40x20, so the box is 42x22. The row is 2 pixels higher than
  // the box but not below 20: size 10 is raised to 20, which gives a 22x12 box, and 12 + 2 = 14
  // becomes 20.
  const std::vector<row> rows = {
      {100, 50, "", 0, 42, 22, 24},
      {50, 100, "", 40, 22, 42, 44},
      // The option dialog offers 20 … 100: a stored size beyond is held to it.
      {100, 50, "", 10, 22, 12, 20},
      {100, 50, "", 100000, 102, 52, 54},
      {90, 60, "layer1", 60, 62, 42, 44},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.w) + "x" + std::to_string(r.h) + " size " + std::to_string(r.size));
    list->config_prefix = r.prefix;
    // For the "layer1" case this value stays under the plain key and has to be ignored: 77 would
    // give a box 79 wide instead of 62. The cases without a prefix overwrite it just below.
    layout->set_int("layer_thumbnail_size", 77);  // read only without a prefix
    if (r.size) layout->set_int(r.prefix.empty() ? "layer_thumbnail_size" : r.prefix + ".layer_thumbnail_size", r.size);
    else layout->set_int("layer_thumbnail_size", 40);
    show(r.w, r.h, {"a", "b", "c"});
    EXPECT_EQ(shown_rows(), (std::vector<std::string>{"c@0,0", "b@0," + std::to_string(r.row_h),
                                                       "a@0," + std::to_string(2 * r.row_h)}));
    sgui::TLayerCtrl* top = list->rows[0];
    EXPECT_EQ(top->item_width, list->ClientWidth());
    EXPECT_EQ(top->item_height, r.row_h);
    EXPECT_EQ(top->thumbnail->Width(), r.thumb_w);
    EXPECT_EQ(top->thumbnail->Height(), r.thumb_h);
    // The box is centred in its row: the 12-pixel box in the 20-pixel row starts at 4, the others
    // at 1.
    EXPECT_EQ(top->thumbnail->Top(), (r.row_h - r.thumb_h) / 2);
  }
}

TEST_F(LayerRowsTest, FoldersOpenAndCloseWithTheirIndentation) {
  // Bottom first: f (closed) holds g (open), which holds "deep".
  Pic* pic = show(100, 50, {"a", "]", "]", "deep", "[g", "{f", "top"});
  // Indexes count from the bottom: a is 0, the two ends are 1 and 2, deep 3, g 4, f 5 and top 6.
  // Closed f hides 1 to 4, and folder ends get no row even in an open folder. Each folder level
  // indents by 10 pixels, so once f is open g stands at x = 10 and deep at 20.
  EXPECT_EQ(shown_rows(), (std::vector<std::string>{"top@0,0", "f@0,24", "a@0,48"}));
  sgui::TLayerCtrl* f = row_of(pic->get_layer(5));
  EXPECT_TRUE(f->folder_button->Visible());
  EXPECT_FALSE(f->thumbnail->Visible());
  f->folder_button->LButtonDown(3, 3, 0);
  EXPECT_EQ(pic->get_layer(5)->kind, paint::layer_kind_open_folder);
  EXPECT_EQ(shown_rows(),
            (std::vector<std::string>{"top@0,0", "f@0,24", "g@10,48", "deep@20,72", "a@0,96"}));
  row_of(pic->get_layer(4))->folder_button->LButtonDown(3, 3, 0);  // close g
  EXPECT_EQ(shown_rows(), (std::vector<std::string>{"top@0,0", "f@0,24", "g@10,48", "a@0,72"}));
  // The folder button of a plain layer does nothing.
  row_of(pic->get_layer(0))->folder_button->LButtonDown(3, 3, 0);
  EXPECT_EQ(pic->get_layer(0)->kind, paint::layer_kind_layer);
  // Rows are kept: seven made, the unused ones hidden without a layer.
  EXPECT_EQ(list->rows.size(), 7);
  // Four rows are in use after g was closed, so 4, 5 and 6 are the spare ones. Their layer must be
  // null, or a row could keep pointing at a layer it no longer shows.
  for (int i = 4; i < 7; ++i) {
    EXPECT_FALSE(list->rows[i]->Visible());
    EXPECT_EQ(list->rows[i]->layer, nullptr);
  }
}

TEST_F(LayerRowsTest, NestedRowsAreAllPlacedInAListNarrowerThanTheirRows) {
  // The panel demo's picture in its 178-pixel list: rows are as wide as the
  // list, so an indented row reaches past the 161-pixel body on the right and
  // must still be placed, not parked.
  list->SetBounds(10, 10, 178, 300);
  // Ten names give seven rows: the two folder ends have none, and 木 is inside the closed folder. A
  // 320x240 picture at size 40 has a 42x32 box, hence rows of 34 pixels.
  show(320, 240, {"背景", "]", "下塗り", "線画", "[人物", "]", "木", "{背景小物", "影", "ハイライト"});
  EXPECT_EQ(shown_rows(), (std::vector<std::string>{"ハイライト@0,0", "影@0,34", "背景小物@0,68", "人物@0,102",
                                                     "線画@10,136", "下塗り@10,170", "背景@0,204"}));
  // item_x and item_y are where the row belongs, Left and Top where the control really is. A
  // parked row would differ here although shown_rows, which prints the item values, looks right.
  for (int i = 0; i < 7; ++i) {
    sgui::TLayerCtrl* r = list->rows[i];
    SCOPED_TRACE(r->layer->name);
    EXPECT_EQ(r->Left(), r->item_x);
    EXPECT_EQ(r->Top(), r->item_y);
    EXPECT_EQ(r->Width(), r->item_width);
  }
}

TEST(LayerPictureFixture, RefusesFoldersThatDoNotNest) {
  // The first two lists throw inside the loop, at a folder that finds no open end. The last two
  // pass the loop with one end left over and throw after it: "]", "[f", "]" counts 1, 0, 1.
  const std::vector<std::vector<std::string>> bad = {
      {"a", "[f", "b", "]"},  // the end above its folder: depth below 0
      {"[f"},                 // a folder without an end
      {"a", "]"},             // an end without a folder
      {"]", "[f", "]"},       // one end too many
  };
  for (const auto& names : bad) EXPECT_THROW(kvtest::check_folder_nesting(names), std::invalid_argument);
  EXPECT_NO_THROW(kvtest::check_folder_nesting({"a", "]", "]", "b", "[g", "{f", "top"}));
}

TEST_F(LayerRowsTest, AClippedLayerGetsAGreyStripAndItsControlsShift) {
  Pic* pic = show(100, 50, {"base", "clip"});
  Layer* clip = pic->get_layer(1);
  // Writing the field directly notifies nobody, so the list needs the Refresh below. The edit
  // through layer_edit further down re-arranges the row without one.
  clip->group_prev = 1;
  list->Refresh();
  sgui::TLayerCtrl* clipped = row_of(clip);
  sgui::TLayerCtrl* plain = row_of(pic->get_layer(0));
  // The strip pushes the controls 6 pixels to the right, from 1 to 7. The eye button is 16 wide
  // and the thumbnail box 42, so the clipped title starts at 7 + 16 + 42 = 65.
  EXPECT_EQ(clipped->visible_button->Left(), 7);
  EXPECT_EQ(clipped->thumbnail->Left(), 7 + 16);
  EXPECT_EQ(plain->visible_button->Left(), 1);
  EXPECT_EQ(plain->thumbnail->Left(), 1 + 16);
  EXPECT_EQ(clipped->title->Left(), 7 + 16 + 42);
  EXPECT_EQ(body_pixel(clipped, 3, 1), kGrey);
  EXPECT_EQ(body_pixel(clipped, 6, 1), kGrey);
  EXPECT_EQ(body_pixel(plain, 3, 1), kWhite);
  EXPECT_EQ(body_pixel(plain, 0, 0), TColor(0x141414));  // the sunken frame

  // Clipping edited through the picture re-arranges the row, and undo back.
  pic->layer_edit.set_group_prev(pic->get_layer(0), 1);
  EXPECT_EQ(plain->visible_button->Left(), 7);
  pic->undo();
  EXPECT_EQ(plain->visible_button->Left(), 1);
}

TEST_F(LayerRowsTest, TitleTextAndMarks) {
  Pic* pic = show(100, 50, {"n"});
  Layer* l = pic->get_layer(0);
  sgui::TLayerTitle* title = row_of(l)->title;
  struct row {
    std::uint8_t pixel_kind, vector;
    bool mask;
    std::string text;
  };
  const std::vector<row> rows = {{paint::pixel_kind_color, 0, false, "n"},
                                 {paint::pixel_kind_1bit, 0, false, "1: n"},
                                 {paint::pixel_kind_8bit, 0, false, "8: n"},
                                 {paint::pixel_kind_color, 1, true, "v: n [LM]"},
                                 {paint::pixel_kind_8bit, 1, true, "v: 8: n [LM]"}};
  // TitleText reads the layer at the time of the call, so the fields can be changed in place
  // without a refresh. The vector mark comes before the bit depth, and the mask mark follows the
  // name.
  for (const row& r : rows) {
    l->pixel_kind = r.pixel_kind;
    l->vector_layer = r.vector;
    // The layer holds its mask by plain pointer, so the one from the previous pass is deleted
    // before the pointer is replaced; on null this does nothing.
    delete l->mask;
    l->mask = r.mask ? new paint::LayerMask(l) : nullptr;
    EXPECT_EQ(title->TitleText(), r.text);
  }
}

TEST_F(LayerRowsTest, CurrentAndSubCurrentTitles) {
  Pic* pic = show(100, 50, {"a", "b"});
  Layer* a = pic->get_layer(0);
  Layer* b = pic->get_layer(1);
  struct row {
    const char* name;
    Layer *current, *sub;
    TColor edge, inside;  // at (1, 1) and (3, 3) of a's title
  };
  // The two marks are independent. Being current fills the title, which shows at (3, 3); being
  // sub-current draws a red frame, which shows at (1, 1) and covers the fill there. A layer with
  // both marks therefore has a red edge and a blue-grey inside.
  const std::vector<row> rows = {{"current", a, nullptr, kBlueGrey, kBlueGrey},
                                 {"sub-current", b, a, kRed, kWhite},
                                 {"both", a, a, kRed, kBlueGrey},
                                 {"neither", b, nullptr, kWhite, kWhite}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    pic->set_current_layer(r.current);
    pic->set_sub_current_layer(r.sub);
    sgui::TLayerCtrl* ra = row_of(a);
    const int tx = ra->title->Left(), ty = ra->title->Top();
    EXPECT_EQ(body_pixel(ra, tx + 1, ty + 1), r.edge);
    EXPECT_EQ(body_pixel(ra, tx + 3, ty + 3), r.inside);
  }
}

TEST_F(LayerRowsTest, VisibilityClickFlipsWithUndoAndRepaintsTheRow) {
  paint::c_dib24 eye[2];
  // Indexed by the layer's visible value, like host->icons. Each icon has one flat colour, so a
  // single pixel tells which one was drawn.
  const TColor colours[2] = {0x00FF00, 0xFF0000};  // hidden green, visible blue
  for (int i = 0; i < 2; ++i) {
    eye[i].create(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        std::uint8_t* p = eye[i].get_ptr(x, y);
        // The bitmap stores blue, green, red, while TColor has blue in its high byte, hence the
        // shift by 16 for the first byte.
        p[0] = std::uint8_t(colours[i] >> 16), p[1] = std::uint8_t(colours[i] >> 8), p[2] = std::uint8_t(colours[i]);
      }
    host->icons[i] = &eye[i];
  }
  Pic* pic = show(100, 50, {"a"});
  Layer* a = pic->get_layer(0);
  sgui::TLayerCtrl* row = row_of(a);
  command_watch watch(pic);
  pump();
  sgui::TVisibleButton* eye_button = row->visible_button;
  const int cx = eye_button->Left() + 8, cy = eye_button->Top() + 8;
  EXPECT_EQ(body_pixel(row, cx, cy), colours[1]);

  eye_button->LButtonDown(3, 3, 0);
  EXPECT_EQ(a->visible, 0);
  EXPECT_EQ(watch.commands, std::vector<int>{0x8530});
  EXPECT_EQ(pic->command_id, 0);
  pump();  // only the row's own window repaints, showing the hidden eye
  // Read from the row's window and not through body_pixel, which would redraw the whole body and
  // so hide a row that had not repainted itself.
  EXPECT_EQ(TColor(kvtest::pixel(row->Handle(), cx, cy)), colours[0]);
  pic->undo();
  EXPECT_EQ(a->visible, 1);

  // Without icons a glyph is written instead: something dark on white.
  host->icons[0] = host->icons[1] = nullptr;
  for (int visible : {1, 0}) {
    a->visible = std::uint8_t(visible);
    // The field was set directly, so the body is redrawn by hand before its pixels are searched.
    list->RedrawBody();
    bool dark = false;
    for (int y = 0; y < eye_button->Height(); ++y)
      for (int x = 0; x < eye_button->Width(); ++x)
        if (list->body->bitmap->Canvas()->GetPixel(row->Left() + eye_button->Left() + x,
                                                   row->Top() + eye_button->Top() + y) != kWhite)
          dark = true;
    EXPECT_TRUE(dark) << visible;
  }
}

TEST_F(LayerRowsTest, ThumbnailClicksSelectByModifiers) {
  Pic* pic = show(130, 64, {"l"});
  Layer* l = pic->get_layer(0);
  // The layer is opaque only at (5, 5) and the selection starts with only (6, 5), so the two
  // values tell the operations apart: replacing gives 200 and 0, adding 200 and 100, subtracting 0
  // and 100.
  put_pixel(l, 5, 5, 200);
  pic->paper->mask->row(5)[6] = 100;
  auto mask_at = [&](int x, int y) { return int(pic->paper->mask->at(x, y)); };
  command_watch watch(pic);
  struct row {
    const char* name;
    bool alt, ctrl, shift;
    bool edits;
    int at_5, at_6;
  };
  const std::vector<row> rows = {
      {"no modifier", false, false, false, false, 0, 100},
      {"shift alone", false, false, true, false, 0, 100},
      {"ctrl replaces", false, true, false, true, 200, 0},
      {"alt replaces", true, false, false, true, 200, 0},
      {"ctrl and shift add", false, true, true, true, 200, 100},
      {"alt and ctrl subtract", true, true, false, true, 0, 100},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    watch.commands.clear();
    const int depth = pic->undo_stack.size();
    // All three keys are written in every pass, so none stays held from the row before.
    paint::key_state.alt = r.alt;
    paint::key_state.ctrl = r.ctrl;
    paint::key_state.shift = r.shift;
    row_of(l)->thumbnail->LButtonDown(3, 3, 0);
    EXPECT_EQ(mask_at(5, 5), r.at_5);
    EXPECT_EQ(mask_at(6, 5), r.at_6);
    EXPECT_EQ(pic->undo_stack.size(), depth + (r.edits ? 1 : 0));
    if (r.edits) {
      EXPECT_EQ(watch.commands, std::vector<int>{0x8612});
      // Besides testing undo, this restores the starting selection, on which the next row's
      // numbers depend.
      pic->undo();
      EXPECT_EQ(mask_at(5, 5), 0);
      EXPECT_EQ(mask_at(6, 5), 100);
    }
  }
}

TEST_F(LayerRowsTest, TitleClicks) {
  Pic* pic = show(100, 50, {"a", "b"});
  Layer* a = pic->get_layer(0);
  Layer* b = pic->get_layer(1);
  pic->set_current_layer(b);
  auto title = [&](Layer* l) { return row_of(l)->title; };
  auto keys = [](bool ctrl, bool shift, bool alt) {
    paint::set_key_down(VK_CONTROL, ctrl);
    paint::set_key_down(VK_SHIFT, shift);
    paint::set_key_down(VK_MENU, alt);
  };
  struct row {
    const char* name;
    bool ctrl, shift, alt;
    bool dialog;
  };
  for (const row& r : std::vector<row>{{"alt opens the properties", false, false, true, true},
                                       {"ctrl and shift too", true, true, false, true},
                                       {"ctrl alone selects", true, false, false, false},
                                       {"plain selects", false, false, false, false}}) {
    SCOPED_TRACE(r.name);
    // Layer b is made current again, so that selecting a is a visible change and a click that
    // opens the dialog can be seen to leave the current layer alone.
    pic->set_current_layer(b);
    host->dialogs.clear();
    keys(r.ctrl, r.shift, r.alt);
    title(a)->LButtonDown(5, 5, 0);
    EXPECT_EQ(host->dialogs, r.dialog ? std::vector<Layer*>{a} : std::vector<Layer*>{});
    EXPECT_EQ(pic->get_current_layer(), r.dialog ? b : a);
  }
  keys(false, false, false);

  // A double click opens the properties while parameter 30543 is on.
  host->dialogs.clear();
  title(b)->LButtonDblClk(5, 5, 0);
  EXPECT_EQ(host->dialogs, std::vector<Layer*>{b});
  // Ctrl with the right button switches the parameter.
  keys(true, false, false);
  title(b)->RButtonDown(5, 5, 0);
  EXPECT_FALSE(paint::get_param_bool(kTitleParam));
  keys(false, false, false);
  title(b)->LButtonDblClk(5, 5, 0);
  // The one entry is from the first double click; the second added nothing because the parameter
  // is now off.
  EXPECT_EQ(host->dialogs.size(), 1u);

  // The right button moves the sub-current mark, and clears it from its layer.
  title(a)->RButtonDown(5, 5, 0);
  EXPECT_EQ(pic->get_sub_current_layer(), a);
  title(b)->RButtonDown(5, 5, 0);
  EXPECT_EQ(pic->get_sub_current_layer(), b);
  title(b)->RButtonDown(5, 5, 0);
  EXPECT_EQ(pic->get_sub_current_layer(), nullptr);
}

TEST_F(LayerRowsTest, DroppingATitleMovesItsLayerAboveOrBelow) {
  struct row {
    const char* name;
    int target;      // index of the target layer in a b c d
    bool upper;      // drop on the upper half
    std::string order;
  };
  // The order is read bottom first, so "above c" means after it: a moves from the front to just
  // behind c, or to just before c for the lower half.
  const std::vector<row> rows = {{"upper half: directly above", 2, true, "b c a d"},
                                 {"lower half: directly below", 2, false, "b a c d"},
                                 {"onto itself: nothing", 0, true, "a b c d"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    Pic* pic = show(100, 50, {"a", "b", "c", "d"});
    pump();
    command_watch watch(pic);
    Layer* a = pic->get_layer(0);
    sgui::TLayerCtrl* from = row_of(a);
    sgui::TLayerCtrl* to = row_of(pic->get_layer(r.target));
    HWND h = from->Handle();
    const int x = from->title->Left() + 10;
    POINT start = from->ClientToScreen(POINT{x, 12});
    // The hook captures the point by value, so it stays usable after this pass of the loop has
    // ended.
    paint::test_hooks().cursor_pos = [start] { return start; };
    const auto L = Qt::LeftButton;
    kvtest::mouse(h, QEvent::MouseButtonPress, x, 12, L, L);
    pump();
    EXPECT_TRUE(from->title->dragged);
    // The target's title spans rows 1 .. 23; its halves meet at 1 + 11.
    POINT over = to->ClientToScreen(POINT{x, r.upper ? 4 : 20});
    // Move and release go to the window of the row where the press began, so the point is given in
    // that row's coordinates and may be negative. With 24-pixel rows a is at y = 72 and c at 24:
    // the upper drop point is 24 + 4 - 72 = -44.
    POINT local = from->ScreenToClient(over);
    kvtest::mouse(h, QEvent::MouseMove, local.x, local.y, Qt::NoButton, L);
    pump();
    // -1 marks the top edge of the target, 1 the bottom edge and 0 none. Over its own title the
    // mark is not checked.
    if (r.target != 0) { EXPECT_EQ(to->title->insertion_mark, r.upper ? -1 : 1); }
    kvtest::mouse(h, QEvent::MouseButtonRelease, local.x, local.y, L, Qt::NoButton);
    pump();
    std::string order;
    for (int i = 0; i < pic->get_layer_count(); ++i) order += (i ? " " : "") + pic->get_layer(i)->name;
    EXPECT_EQ(order, r.order);
    // A drop onto itself must push no undo record, so the user gets no empty undo step.
    EXPECT_EQ(watch.commands, r.target ? std::vector<int>{0x8531} : std::vector<int>{});
    EXPECT_FALSE(from->title->dragged);
    for (int i = 0; i < list->rows.size(); ++i) EXPECT_EQ(list->rows[i]->title->insertion_mark, 0);
    if (r.target) {
      pic->undo();
      EXPECT_EQ(pic->get_layer(0), a);
    }
  }
}

TEST_F(LayerRowsTest, TheListFollowsTheApplicationsPicture) {
  Pic* first = show(100, 50, {"a", "b", "c"});
  auto second_owned = build_pic(100, 50, {"x", "y"});
  Pic* second = second_owned.get();
  pics.push_back(std::move(second_owned));
  second->set_current_layer(second->get_layer(0));

  paint::get_app_listeners()->current_picture_changed(second);
  EXPECT_EQ(list->picture, second);
  EXPECT_EQ(shown_rows(), (std::vector<std::string>{"y@0,0", "x@0,24"}));
  // The new picture has two layers, but the three rows made for the first one are kept and one is
  // hidden.
  EXPECT_EQ(list->rows.size(), 3);
  // Checked because a list still registered with the old picture would go on receiving its
  // notifications.
  EXPECT_EQ(first->get_listener_count(), 0);
  ASSERT_EQ(second->get_listener_count(), 1);
  // Its notifications reach the list now: a new layer gets a row.
  second->new_layer(2);
  EXPECT_EQ(shown_rows().size(), 3u);

  paint::get_app_listeners()->current_picture_changed(nullptr);
  EXPECT_EQ(list->picture, nullptr);
  EXPECT_TRUE(shown_rows().empty());
  EXPECT_EQ(second->get_listener_count(), 0);

  // Without a picture, the first idle step takes the active one.
  host->active = first;
  ASSERT_EQ(host->idle_controls, std::vector<sgui::TWinControl2*>{list});
  list->IdleUpdate();
  EXPECT_EQ(list->picture, first);
  delete list;
  // Cleared so that TearDown does not delete the list a second time. The two checks below show
  // that its destructor leaves both the host's idle controls and the picture's listeners.
  list = nullptr;
  EXPECT_TRUE(host->idle_controls.empty());
  EXPECT_EQ(first->get_listener_count(), 0);
}

}  // namespace
