// The running program with a stroke on a vector layer: Shift held through a
// drag across it takes the eraser on a vector layer (of the layer from the
// layer menu) and the stroke move on the provisional one; whatever it did, T
// restyles the stroke and Ctrl+Z takes each step back with the stroke showing;
// a restyled stroke's picture closes and the next picture paints; the
// pressure editor lets go of a view that closed, and trace mode of a hovered
// stroke that went. Built for both pixel formats: the grey build runs it as
// the grey edition.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/windows/vec_prs_form.h"
#include "brush/engine/brush_engine.h"
#include "canvas/canvas_view.h"
#include "base/ids/cmd_ids.h"
#include "commands/execute_command.h"
#include "entry/program.h"
#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/pic.h"
#include "picture/vec_object.h"
#include "picture/vector/pen_points.h"
#include "picture/vector/vec_path.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/window.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/ui_mgr.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"

namespace {

using namespace paint;
using kvtest::pump;

class VectorStrokeProgramTest : public kvtest::program_test {};

void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
  kvtest::mouse(kvtest::active_canvas_handle(), type, x, y, button, held, mods);
  pump();
}

// A key event to the window that has the keyboard, as the window system
// sends it.
void key(QEvent::Type type, int qt_key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  HWND to = GetFocus() ? GetFocus() : kvtest::active_canvas_handle();
  kvtest::key(to, type, qt_key, mods, text);
  pump();
}

void tap(int qt_key, const QString& text) {
  key(QEvent::KeyPress, qt_key, Qt::NoModifier, text);
  key(QEvent::KeyRelease, qt_key, Qt::NoModifier, text);
}

void ctrl_tap(int qt_key, char letter) {
  const QString text(QChar(letter - 'a' + 1));
  key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  key(QEvent::KeyPress, qt_key, Qt::ControlModifier, text);
  key(QEvent::KeyRelease, qt_key, Qt::ControlModifier, text);
  key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
}

// What the layer shows of a stroke: the alpha summed over its object.
long shown(const Pic* pic, const c_pen_points* stroke) {
  if (!stroke->object) return 0;
  long sum = 0;
  for (int y = 0; y < pic->height; ++y)
    for (int x = 0; x < pic->width; ++x) {
      unsigned char p[4];
      vec_object_pixel(p, *stroke->object, x, y);
      sum += p[3];
    }
  return sum;
}

// The stroke as a drag from (40, y) to (200, y) draws it.
void drag_line(int y) {
  mouse(QEvent::MouseButtonPress, 40, y, Qt::LeftButton, Qt::LeftButton);
  for (int x = 60; x <= 200; x += 20) mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, 200, y, Qt::LeftButton, Qt::NoButton);
}

// The program's idle step, as its loop runs it when no input waits.
void idle(int steps = 3) {
  for (int k = 0; k < steps; ++k) {
    bool done = true;
    Application->Idle(done);
    pump();
  }
}

// A stroke drawn with the brush across a new picture's new vector layer (the
// layer the command makes) at y = 80.
struct stroked_layer {
  Pic* pic = nullptr;
  Layer* layer = nullptr;
  c_pen_points* stroke = nullptr;
};

void draw_stroke(int layer_command, stroked_layer& out) {
  execute_command(cmd::file_new_with_last_size);
  execute_command(layer_command);
  execute_command(cmd::tool_brush);
  out.pic = get_active_pic();
  ASSERT_NE(out.pic, nullptr);
  out.layer = out.pic->get_current_layer();
  ASSERT_TRUE(out.layer && out.layer->vector_layer);
  drag_line(80);
  ASSERT_EQ(out.layer->pen_strokes.size(), 1);
  out.stroke = out.layer->pen_strokes[0];
}

struct layer_case {
  const char* name;
  int command;
  bool restyle;  // T reaches the vector keys only on a layer from the layer menu
};

TEST_F(VectorStrokeProgramTest, AShiftDragThenTKeepTheStrokeAndUndoTakesEachStepBack) {
  const layer_case cases[] = {
      {"vector layer", cmd::layer_new_vector, true},
      {"provisional vector layer", cmd::layer_new_vector_provisional, false},
  };
  for (const layer_case& c : cases) {
    SCOPED_TRACE(c.name);
    run([&c] {
      stroked_layer drawn;
      ASSERT_NO_FATAL_FAILURE(draw_stroke(c.command, drawn));
      Pic* pic = drawn.pic;
      Layer* layer = drawn.layer;
      c_pen_points* stroke = drawn.stroke;
      const long painted = shown(pic, stroke);
      ASSERT_GT(painted, 0);
      const int undo_before = pic->undo_stack.size();

      // Shift held through a drag that crosses the stroke.
      key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
      mouse(QEvent::MouseButtonPress, 120, 50, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
      for (int y = 60; y <= 110; y += 10)
        mouse(QEvent::MouseMove, 120, y, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
      mouse(QEvent::MouseButtonRelease, 120, 110, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
      key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
      EXPECT_EQ(get_current_tool_id(), tool_brush);
      ASSERT_TRUE(layer_has_pen_points(layer, stroke));
      EXPECT_GT(shown(pic, stroke), painted / 2) << "after the Shift drag";
      int steps = pic->undo_stack.size() - undo_before;

      if (c.restyle) {
        mouse(QEvent::MouseMove, 120, 82, Qt::NoButton, Qt::NoButton);
        tap(Qt::Key_T, "t");
        ASSERT_NE(stroke->path, nullptr) << "restyled from its path";
        EXPECT_GT(shown(pic, stroke), painted / 2) << "after T";
        EXPECT_EQ(pic->undo_stack.size(), undo_before + steps + 1) << "T is one step";
        ++steps;
      }

      for (int k = 0; k < steps; ++k) {
        SCOPED_TRACE("undo " + std::to_string(k + 1));
        const int records = pic->undo_stack.size();
        ctrl_tap(Qt::Key_Z, 'z');
        ASSERT_EQ(pic->undo_stack.size(), records - 1);
        ASSERT_TRUE(layer_has_pen_points(layer, stroke));
        EXPECT_GT(shown(pic, stroke), painted / 2);
      }
      EXPECT_EQ(pic->undo_stack.size(), undo_before);
    });
  }
}

// T repaints the stroke with a brush of its own, which goes with the stroke
// when its picture closes. The brush engine must not keep it: the idle step
// refreshes the pressure tables from the brush the engine holds, and the next
// picture's strokes begin from it.
TEST_F(VectorStrokeProgramTest, ARestyledStrokesPictureClosesAndTheNextPicturePaints) {
  run([] {
    stroked_layer drawn;
    ASSERT_NO_FATAL_FAILURE(draw_stroke(cmd::layer_new_vector, drawn));
    c_pen_points* stroke = drawn.stroke;
    mouse(QEvent::MouseMove, 120, 82, Qt::NoButton, Qt::NoButton);
    tap(Qt::Key_T, "t");
    ASSERT_NE(stroke->path, nullptr) << "restyled";
    BrushEngine* engine = get_brush_engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_NE(engine->current_brush(), stroke->brush) << "the engine still holds the stroke's brush";
    idle();

    // Ctrl+W; the question to save is answered no. The keys are let go over
    // the main window: the canvas window has gone.
    const size_t pictures = get_app()->pictures.size();
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    key(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, QString(QChar(23)));
    HWND main = get_active_main_form()->Handle();
    kvtest::key(main, QEvent::KeyRelease, Qt::Key_W, Qt::ControlModifier, QString(QChar(23)));
    kvtest::key(main, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    idle();
    ASSERT_EQ(get_app()->pictures.size(), pictures - 1) << "the picture closed";

    execute_command(cmd::file_new_with_last_size);
    idle();
    execute_command(cmd::layer_new_vector);
    Pic* next = get_active_pic();
    ASSERT_NE(next, nullptr);
    Layer* next_layer = next->get_current_layer();
    ASSERT_TRUE(next_layer && next_layer->vector_layer);
    drag_line(100);
    idle();
    ASSERT_EQ(next_layer->pen_strokes.size(), 1);
    EXPECT_GT(shown(next, next_layer->pen_strokes[0]), 0);
  });
}

// W over a stroke hands it to the pressure editor with the view it was picked
// in. That view's tab closed, the picture open in a second tab: the editor
// lets go of the closed view and edits on, and its release draws the stroke
// again without reaching the freed view.
TEST_F(VectorStrokeProgramTest, ThePressureEditorLetsGoOfAViewThatClosed) {
  run([] {
    stroked_layer drawn;
    ASSERT_NO_FATAL_FAILURE(draw_stroke(cmd::layer_new_vector, drawn));
    Pic* pic = drawn.pic;
    Layer* layer = drawn.layer;
    c_pen_points* stroke = drawn.stroke;
    mouse(QEvent::MouseMove, 120, 82, Qt::NoButton, Qt::NoButton);
    tap(Qt::Key_W, "w");
    execute_command(cmd::window_vector_pressure);
    TVecPrs* editor = get_vec_prs_form()->editor;
    c_view* picked = get_app()->active_view;
    ASSERT_EQ(editor->edit_stroke, stroke);
    ASSERT_EQ(editor->view, static_cast<PicView*>(picked->get_canvas_view()));

    execute_command(cmd::view_new_tab);
    ASSERT_EQ(count_views_of_picture(pic), 2);
    get_ui_mgr()->find_form_of_view(picked)->pages->FindViewTab(picked)->close_button->Click();
    idle();
    ASSERT_EQ(count_views_of_picture(pic), 1);
    EXPECT_TRUE(!editor->view || is_view_open(editor->view)) << "the editor names no closed view";
    ASSERT_EQ(get_active_pic(), pic) << "the second view's tab took over";

    // The first value dragged to the top; the release renders the stroke.
    const HWND h = editor->Handle();
    const int x = editor->margin + 1;
    kvtest::mouse(h, QEvent::MouseButtonPress, x, 40, Qt::LeftButton, Qt::LeftButton);
    kvtest::mouse(h, QEvent::MouseMove, x, 0, Qt::NoButton, Qt::LeftButton);
    kvtest::mouse(h, QEvent::MouseButtonRelease, x, 0, Qt::LeftButton, Qt::NoButton);
    pump();
    ASSERT_TRUE(layer_has_pen_points(layer, stroke));
    EXPECT_EQ(stroke->path->items[0]->anchor_pressure, 4096);
    EXPECT_GT(shown(pic, stroke), 0);
    idle();
  });
}

// The colour of the view's composed pixel at a window point, as 0xRRGGBB.
uint32_t composed(PicView* view, c_dpoint at) {
  const unsigned char* p = view->composition_buffer->get_ptr(int(at.x), int(at.y));
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The shape tool in trace mode over a freehand stroke (it has no path until
// it is restyled): every point the trace can follow is marked with the two
// grey squares, and blue ones while Shift is held; on a raster layer over
// the vector one, where the trace draws.
TEST_F(VectorStrokeProgramTest, TraceModeMarksEveryPointOfTheHoveredStroke) {
  run([] {
    stroked_layer drawn;
    ASSERT_NO_FATAL_FAILURE(draw_stroke(cmd::layer_new_vector, drawn));
    c_pen_points* stroke = drawn.stroke;
    ASSERT_EQ(stroke->path, nullptr) << "a freehand stroke";
    ASSERT_GE(stroke->points.size(), 4);
    execute_command(cmd::layer_new);
    execute_command(cmd::tool_rect_select);
    ASSERT_EQ(get_current_tool_id(), tool_shape);
    get_tool_data()->set_shape_mode(9);
    CanvasView* view = kvtest::active_canvas_view();
    mouse(QEvent::MouseMove, 120, 86, Qt::NoButton, Qt::NoButton);
    idle();
    ASSERT_EQ(view->hovered_object, stroke);

    // Both squares of every point: their right edges at +1 and +2.
    auto expect_marks = [&](uint32_t colour) {
      for (int i = 0; i < stroke->points.size(); ++i) {
        SCOPED_TRACE("point " + std::to_string(i));
        const c_dpoint at = view->canvas_to_view(stroke->points[i]->x, stroke->points[i]->y);
        const c_dpoint w(std::trunc(at.x), std::trunc(at.y));
        EXPECT_EQ(composed(view, c_dpoint(w.x + 2, w.y - 2)), colour);
        EXPECT_EQ(composed(view, c_dpoint(w.x + 1, w.y + 1)), colour);
      }
    };
    expect_marks(0xC8C8C8);
    key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    idle();
    expect_marks(0x0000FF);
    key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  });
}

// Trace mode with the pointer resting on a stroke that goes: Ctrl+Z takes it
// off its layer (after the raster layer the trace draws on), and a new layer
// (Ctrl+Shift+N) drops the redo that held it, freeing it. Its points are
// marked no more; neither the redraw for Shift nor a Shift press to follow
// it reads it, whether the view was redrawn between the keys or they all
// came before the program was idle; and the view holds it no more.
TEST_F(VectorStrokeProgramTest, TraceModeLetsGoOfAHoveredStrokeThatGoes) {
  for (const bool redrawn : {true, false}) {
    SCOPED_TRACE(redrawn ? "redrawn between the keys" : "the keys before any redraw");
    run([redrawn] {
      stroked_layer drawn;
      ASSERT_NO_FATAL_FAILURE(draw_stroke(cmd::layer_new_vector, drawn));
      Pic* pic = drawn.pic;
      Layer* layer = drawn.layer;
      c_pen_points* stroke = drawn.stroke;
      // The trace draws on a raster layer over the vector one.
      execute_command(cmd::layer_new);
      execute_command(cmd::tool_rect_select);
      get_tool_data()->set_shape_mode(9);
      CanvasView* view = kvtest::active_canvas_view();
      mouse(QEvent::MouseMove, 120, 86, Qt::NoButton, Qt::NoButton);
      idle();
      ASSERT_EQ(view->hovered_object, stroke);

      // Where the squares of its points were drawn, grey, or blue while
      // Shift is held.
      std::vector<c_dpoint> marks;
      for (int i = 0; i < stroke->points.size(); ++i) {
        const c_dpoint at = view->canvas_to_view(stroke->points[i]->x, stroke->points[i]->y);
        marks.emplace_back(std::trunc(at.x) + 2, std::trunc(at.y) - 2);
      }
      auto marked = [&](uint32_t colour) {
        return std::count_if(marks.begin(), marks.end(), [&](c_dpoint at) { return composed(view, at) == colour; });
      };
      ASSERT_EQ(marked(0xC8C8C8), std::ptrdiff_t(marks.size()));

      // The raster layer's making undone, then the stroke.
      ctrl_tap(Qt::Key_Z, 'z');
      ctrl_tap(Qt::Key_Z, 'z');
      ASSERT_FALSE(layer_has_pen_points(layer, stroke)) << "undone";
      if (redrawn) {
        idle();
        EXPECT_EQ(marked(0xC8C8C8), 0) << "a stroke no longer on its layer";
      }

      const int layers = pic->get_layer_count();
      key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
      key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
      key(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(14)));
      key(QEvent::KeyRelease, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(14)));
      key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
      key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
      ASSERT_EQ(pic->get_layer_count(), layers + 1);
      ASSERT_EQ(pic->redo_stack.size(), 0) << "the stroke is freed";

      // Shift held (the marks would turn blue), then a press where the
      // stroke was (the trace would follow it).
      key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
      if (redrawn) {
        idle();
        EXPECT_EQ(marked(0x0000FF), 0);
      }
      mouse(QEvent::MouseButtonPress, 120, 86, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
      mouse(QEvent::MouseButtonRelease, 120, 86, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
      key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
      idle();
      EXPECT_EQ(view->hovered_object, nullptr);
    });
  }
}

}  // namespace
