// Scripts on a canvas view in an offscreen window: the wait for a click, the
// strokes and the adapters' answers to bad ids and bad numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../canvas/canvas_test_util.h"
#include "script/script_host.h"
#include "script/script_types.h"
#include "script_test_console.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/koma_guide.h"
#include "canvas/canvas_registry.h"

namespace paint::kas {
namespace {

// Runs short scripts against a canvas view in an offscreen window and checks what they leave
// behind: pixels, undo records, the selection, guide lines and printed text. The fixture opens the
// view, then stores its canvas and picture ids in two globals, and functions registered with the
// script engine hand these ids to the scripts as handles. Output of puts lands in lines with label
// and value run together, such as x30. Mouse and key input goes to the view, which resumes a
// waiting script through the host installed in SetUp.
int test_canvas_id = -1;
int test_image_id = -1;
kv_canvas test_canvas() { return {test_canvas_id}; }
kv_image test_image() { return {test_image_id}; }

// The view resumes and aborts the script host as the application's does.
struct script_canvas_host : test::canvas_test_host {
  // The paint:: qualifier matters: an unqualified call would find this member first and recurse
  // without end.
  void resume_script() override { paint::resume_script(); }
  void abort_script() override { paint::abort_script(); }
};

class ScriptView : public test::canvas_fixture {
protected:
  // The order counts: the host is swapped before open_view(), and the ids are read once the view
  // is open, before a script can ask for them.
  void SetUp() override {
    canvas_fixture::SetUp();
    services.remove<c_canvas_host>();
    host = static_cast<test::canvas_test_host*>(
        services.add<c_canvas_host>(std::make_unique<script_canvas_host>()));
    host->form = form;
    open_view();
    test_canvas_id = canvas_id(cv());
    test_image_id = pic->id;
    script = std::make_unique<n_angel_script>(recording_console_maker(lines));
    // The cast drops the C++ signature, so the declaration string is what describes the function
    // to the engine. The two have to agree in return type and arguments, and the compiler cannot
    // check that.
    script->register_function("kv_canvas test_canvas()", reinterpret_cast<void (*)()>(test_canvas));
    script->register_function("kv_image test_image()", reinterpret_cast<void (*)()>(test_image));
    script->ensure_console();
  }
  // The engine goes before the base class takes down the rest of the setup.
  void TearDown() override {
    script.reset();
    canvas_fixture::TearDown();
  }
  void run(const std::string& text) { script->run_console(text); }
  void key_escape() { cv()->key_down(27); }

  // Declared ahead of script, so it is destroyed after it: the engine's console writes into this
  // vector.
  std::vector<std::string> lines;
  std::unique_ptr<n_angel_script> script;
};

// Execution stops at read_mouse_input until the view answers. The three puts come after it, so an
// empty lines means the script is still waiting or was dropped.
const char* const kWaitScript =
    "kv_canvas c = test_canvas(); read_mouse_input(c, \"click\");"
    "kv_point p = get_mouse_point(c); puts(\"s\", get_mouse_input_status(c)); puts(\"x\", p.x); puts(\"y\", p.y);";

TEST_F(ScriptView, ClickResumesWithTheCanvasPointOfThePress) {
  ASSERT_GE(test_canvas_id, 0);
  run(kWaitScript);
  EXPECT_TRUE(script->is_suspended());
  EXPECT_TRUE(cv()->script_wait);
  EXPECT_EQ(cv()->script_prompt, "click");
  EXPECT_TRUE(lines.empty());
  // Press and release differ so that x30, y40 can only be the press. The midpoint of the drag,
  // (40, 50), is where a brush stroke would have left alpha.
  press(30, 40);
  move(50, 60);
  release(50, 60);
  EXPECT_FALSE(script->is_suspended());
  EXPECT_FALSE(cv()->script_wait);
  EXPECT_EQ(lines, (std::vector<std::string>{"s1", "x30", "y40"}));
  // The click went to the script, not to the brush.
  EXPECT_EQ(alpha_at(40, 50), 0);
}

TEST_F(ScriptView, EscapeResumesWithStatusZero) {
  run(kWaitScript);
  key_escape();
  EXPECT_FALSE(script->is_suspended());
  // Guards lines[0]. The point after Escape is left unchecked; the status, 0 against 1 for a
  // click, is what tells the two endings apart.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "s0");
}

TEST_F(ScriptView, NewRunOrClosingTheViewAbortsTheWaitingScript) {
  run(kWaitScript);
  // The waiting script is dropped, not resumed: its puts never run, so "next" stands alone in
  // lines.
  run("puts(\"next\");");
  EXPECT_FALSE(script->is_suspended());
  EXPECT_FALSE(cv()->script_wait);
  EXPECT_EQ(lines, (std::vector<std::string>{"next"}));

  run(kWaitScript);
  view.reset();
  EXPECT_FALSE(script->is_suspended());
  // Nothing waits any more, so a late resume must add no line; lines still holds the "next" of the
  // first half.
  resume_script();
  EXPECT_EQ(lines, (std::vector<std::string>{"next"}));
}

TEST_F(ScriptView, StrokesPaintAndEndTheirOperation) {
  run("draw_line(test_canvas(), 20, 90, 220, 90);");
  EXPECT_GT(alpha_at(120, 90), 0);
  // A null operation_object means the stroke closed its operation on the picture by itself.
  EXPECT_EQ(pic->operation_object, nullptr);
}

TEST_F(ScriptView, PressureRunsFromStartToEnd) {
  brush.set_size(20, false);
  // Pressure rises from 0 at x = 20 to 1 at x = 220, so x = 120 has about half. The probes at 21
  // and 219 sit one pixel inside the ends.
  run("kv_point a; a.x = 20; a.y = 90; kv_point b; b.x = 220; b.y = 90; draw_line_prs(test_canvas(), a, 0.0, b, 1.0);");
  // No pressure at the start, full pressure at the end.
  EXPECT_LT(alpha_at(21, 90), alpha_at(120, 90));
  EXPECT_GT(alpha_at(219, 90), 0);
}

TEST_F(ScriptView, SplitStrokeLeavesNoOpenOperation) {
  // The functions with a trailing underscore split a stroke into begin and segments; a segment
  // draws when a begin came before it in the same run.
  const char* segment = "kv_point a; a.x = 20; a.y = 60; kv_point b; b.x = 220; b.y = 60;"
                        "draw_line_prs_(test_canvas(), a, 1.0, b, 1.0);";
  run(segment);  // without begin_draw_line_: nothing
  EXPECT_EQ(alpha_at(120, 60), 0);
  // The end of the run closes the operation the script left open, and what was drawn stays on the
  // layer.
  run(std::string("begin_draw_line_(test_canvas());") + segment);  // never ended by the script
  EXPECT_EQ(pic->operation_object, nullptr);
  EXPECT_GT(alpha_at(120, 60), 0);
  // The picture takes current-layer changes again.
  Layer* other = pic->layers->new_layer(1);
  pic->rebuild_layer_tree();
  pic->set_current_layer(other);
  EXPECT_EQ(pic->current_layer, other);
}

TEST_F(ScriptView, AdaptersAnswerBadIdsAndBadNumbers) {
  // Index -1 and index count are the two nearest misses, and both answer id -1. Reading the colour
  // one column past the edge gives white: 255 + 255 * 1000 + 255 * 1000000 = 255255255. The label
  // "l-1" followed by -1 prints as "l-1-1".
  run("kv_image i = test_image();"
      "puts(\"w\", get_width(i)); puts(\"h\", get_height(i)); puts(\"n\", get_layer_count(i));"
      "puts(\"l-1\", get_id(get_layer(i, -1))); puts(\"lc\", get_id(get_layer(i, get_layer_count(i))));"
      "puts(\"l0\", get_id(get_layer(i, 0)));"
      "kv_rgb c = get_color(i, get_width(i), 0); puts(\"edge\", c.r + c.g * 1000 + c.b * 1000000);"
      "puts(\"id\", get_id());");
  EXPECT_EQ(lines, (std::vector<std::string>{"w240", "h180", "n1", "l-1-1", "lc-1", "l0" + std::to_string(layer->serial),
                                             "edge255255255", "id-1"}));
  lines.clear();
  // The unary plus turns the captureless lambda into a plain function pointer, which
  // reinterpret_cast needs.
  script->register_function("kv_image bad_image()", reinterpret_cast<void (*)()>(+[]() { return kv_image{-1}; }));
  script->register_function("kv_layer bad_layer()", reinterpret_cast<void (*)()>(+[]() { return kv_layer{99999}; }));
  script->register_function("kv_canvas bad_canvas()", reinterpret_cast<void (*)()>(+[]() { return kv_canvas{-5}; }));
  // Getters fall back to neutral values: 0 for sizes, -1 for ids and the level, 1 for the scale,
  // an empty name. The closing "end" shows that no call stopped the script and that
  // read_mouse_input on a bad canvas does not wait.
  run("kv_image i = bad_image(); kv_layer l = bad_layer(); kv_canvas c = bad_canvas();"
      "puts(\"w\", get_width(i)); puts(\"n\", get_layer_count(i)); puts(\"a\", get_id(get_active_layer(i)));"
      "puts(\"name\" + get_name(i)); kv_rgb k = get_color(i, 0, 0); puts(\"k\", k.r);"
      "puts(\"v\", get_visible(l) ? 1 : 0); puts(\"o\", get_opacity(l)); puts(\"lv\", get_level(l)); puts(\"gi\", get_id(l));"
      "puts(\"s\", get_scale(c)); puts(\"r\", get_rotate(c)); puts(\"cw\", get_width(c));"
      "kv_point p = get_mouse_point(c); puts(\"mp\", p.x + p.y); puts(\"ms\", get_mouse_input_status(c));"
      "set_scale(c, 2); draw_line(c, 0, 0, 10, 10); read_mouse_input(c); puts(\"end\");");
  EXPECT_EQ(lines, (std::vector<std::string>{"w0", "n0", "a-1", "name", "k255", "v0", "o0", "lv-1", "gi-1", "s1",
                                             "r0", "cw0", "mp0", "ms0", "end"}));
}

TEST_F(ScriptView, ShapesAndViewFunctionsIgnoreDegenerateAndNonFiniteInput) {
  const double scale = cv()->scale;
  // 0.0 / 0.0 yields NaN, which makes ordinary range comparisons false and so slips past checks
  // written as x < low or x > high. The first three shapes are finite but have no width or no
  // height.
  run("kv_canvas c = test_canvas(); double nan = 0.0 / 0.0;"
      "fill_rect(c, 50, 20, 50, 120); draw_rect(c, 50, 20, 50, 120); draw_ellipse(c, 20, 50, 120, 50);"
      "draw_line(c, nan, 10, 100, 100); draw_rect(c, nan, 0, 10, 10); set_scale(c, nan); set_rotate(c, nan);"
      "kv_point o; o.x = nan; o.y = 0; set_origin(c, o); add_koma_guide_line(c, nan, 0, 1, 1);");
  // NaN equals nothing, itself included, so this also fails if the NaN had been stored as the
  // scale.
  EXPECT_EQ(cv()->scale, scale);
  EXPECT_TRUE(std::isfinite(cv()->center_x));
  // Steps of 5 pass through x = 50 and y = 50, where the flat shapes would have left their marks.
  // ASSERT stops at the first painted pixel instead of reporting up to 1728 of them.
  for (int y = 0; y < 180; y += 5)
    for (int x = 0; x < 240; x += 5) ASSERT_EQ(alpha_at(x, y), 0) << x << "," << y;
  // A proper rectangle still draws after the refused calls, as an outline: its top side has alpha,
  // its middle none.
  run("draw_rect(test_canvas(), 40, 40, 200, 140);");
  EXPECT_GT(alpha_at(120, 40), 0);
  EXPECT_EQ(alpha_at(120, 90), 0);
}

// Shapes are given as two opposite corners in canvas pixels; the view here is
// at scale 1, unrotated, so the shape's canvas pixels are easy to name.
TEST_F(ScriptView, FilledAndSelectedShapesCoverTheirOutlineWithOneRecordEach) {
  registry->set_param_bool(10602, false);  // no antialias: coverage is 0 or 255
  struct probe {
    int x, y;
    bool inside;
  };
  struct shape_case {
    const char* call;
    // Picks what the probes read: the selection mask when true, the layer's alpha when false.
    bool selects;
    std::vector<probe> probes;
  };
  // Five shapes in separate places of the 240 × 180 canvas; each outside
  // probe lies clear of every shape.
  const std::vector<shape_case> cases = {
      {"fill_rect(c, 10, 10, 60, 50);", false, {{11, 11, true}, {59, 49, true}, {35, 30, true}, {62, 30, false},
                                                {35, 52, false}, {8, 30, false}}},
      // Corners in the other order.
      {"fill_rect(c, 130, 50, 80, 10);", false, {{81, 11, true}, {129, 49, true}, {105, 30, true}, {132, 30, false},
                                                 {105, 52, false}}},
      // The ellipse leaves its box's corners out.
      {"fill_ellipse(c, 150, 10, 230, 90);", false, {{190, 50, true}, {190, 12, true}, {152, 50, true},
                                                      {154, 14, false}, {226, 86, false}}},
      {"select_rect(c, 10, 100, 60, 150);", true, {{11, 101, true}, {59, 149, true}, {35, 125, true},
                                                    {62, 125, false}, {35, 152, false}}},
      {"select_ellipse(c, 120, 110, 200, 170);", true, {{160, 140, true}, {123, 140, true}, {123, 113, false},
                                                         {197, 167, false}}},
  };
  // The cases share one picture and nothing is cleared between them. The fills come first, so they
  // paint before any selection has been made here.
  for (const shape_case& k : cases) {
    SCOPED_TRACE(k.call);
    // Taken anew for each case, so the check below is for exactly one more undo record per shape.
    const size_t records = pic->undo_stack.size();
    run(std::string("kv_canvas c = test_canvas();") + k.call);
    EXPECT_EQ(pic->undo_stack.size(), records + 1);
    EXPECT_EQ(pic->operation_object, nullptr);
    for (const probe& q : k.probes) {
      const int want = q.inside ? 255 : 0;
      if (k.selects) {
        EXPECT_EQ(pic->get_selection_mask()->at(q.x, q.y), want) << q.x << "," << q.y;
        EXPECT_EQ(alpha_at(q.x, q.y), 0) << "a selection paints nothing";
      } else {
        EXPECT_EQ(alpha_at(q.x, q.y), want) << q.x << "," << q.y;
      }
    }
  }
}

TEST_F(ScriptView, FillWithTheTransparentColourErasesAndTakesTheOpacitySetting) {
  registry->set_param_bool(10602, false);
  // Reaches past all four sides of the 240 × 180 canvas, which fills it whole and gives the
  // erasing below something to remove.
  run("fill_rect(test_canvas(), -5, -5, 250, 190);");
  ASSERT_EQ(alpha_at(120, 90), 255);
  colors->transparent = true;
  const size_t records = pic->undo_stack.size();
  run("fill_rect(test_canvas(), 40, 30, 100, 80);");
  // Switched back before the next fill, which has to paint and not erase.
  colors->transparent = false;
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(alpha_at(70, 55), 0);
  EXPECT_EQ(alpha_at(110, 55), 255);
  // Half the opacity setting gives about half the alpha.
  registry->set_param_double(10601, 128);
  // Lands on the area just erased, so the alpha read there is the fill's own. Undoing this one
  // fill returns to 0, the erased state, and not to the 255 from before.
  run("fill_rect(test_canvas(), 40, 30, 100, 80);");
  EXPECT_NEAR(alpha_at(70, 55), 128, 2);
  // Undo takes the fill back.
  pic->undo();
  EXPECT_EQ(alpha_at(70, 55), 0);
}

TEST_F(ScriptView, DrawnShapesTakeTheShapeLinePressureSetting) {
  brush.set_size(20, false);
  // The summed alpha across the rectangle's top side at x = 120.
  // Side by side, 60 pixels wide; the summed alpha across each one's top
  // side, in the middle of it.
  auto side_weight = [this](int percent, int left) {
    registry->set_param_double(10501, percent);
    run("draw_rect(test_canvas(), " + std::to_string(left) + ", 40, " + std::to_string(left + 60) + ", 140);");
    int sum = 0;
    // Rows 25 to 55 reach 15 pixels either side of the line at y = 40, more than the radius of the
    // size 20 brush. The column lies 30 pixels from both upright sides, so they add nothing to the
    // sum.
    for (int y = 25; y <= 55; ++y) sum += alpha_at(left + 30, y);
    return sum;
  };
  // The rectangles span x = 10 to 70, 90 to 150 and 170 to 230; none is drawn over another, which
  // would add up alpha.
  const int light = side_weight(10, 10), middle = side_weight(50, 90), full = side_weight(100, 170);
  EXPECT_GT(light, 0);
  EXPECT_LT(light, middle);
  EXPECT_LT(middle, full);
}

TEST_F(ScriptView, GuideLinesFromScriptsMeetAndSnapLikeTheGuideTools) {
  c_koma_guide_data& guides = *cv()->tools->koma_guides;
  // Two horizontals at y = 50 and 120 and a vertical at x = 100, the latter through the overload
  // taking points. The parallel pair never meets, which leaves two crossings.
  run("kv_canvas c = test_canvas(); add_koma_guide_line(c, 20, 50, 220, 50);"
      "kv_point a; a.x = 100; a.y = 10; kv_point b; b.x = 100; b.y = 170; add_koma_guide_line(c, a, b);"
      "add_koma_guide_line(c, 20, 120, 220, 120);");
  ASSERT_EQ(guides.lines.size(), 3u);
  std::vector<std::pair<double, double>> met;
  for (const auto& q : guides.points) met.emplace_back(q->x, q->y);
  // Sorted so that the check does not depend on the order in which crossings are stored.
  std::sort(met.begin(), met.end());
  EXPECT_EQ(met, (std::vector<std::pair<double, double>>{{100, 50}, {100, 120}}));
  // A point near a crossing snaps to it, in window pixels.
  int x = 102, y = 48;
  // Both arguments are changed in place: the point starts two pixels off the crossing on each axis
  // and must end on it.
  cv()->tools->snap_to_koma_guides(x, y);
  const c_dpoint w = cv()->canvas_to_view(100, 50);
  EXPECT_EQ(x, int(w.x));
  EXPECT_EQ(y, int(w.y));
}

}  // namespace
}  // namespace paint::kas
