// A small form built from the class library, driven by synthesised input:
// the speed-button group, the combo box, the timer, the popup menu on the
// painted client area, and the aligned panels following a resize.
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "demo_form.h"
#include "vcl_test_util.h"

namespace {

class FormTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    form = new kvtest::demo_form(Application);
    form->Show();
    pump();
  }
  void TearDown() override {
    delete form;
    vcl_fixture::TearDown();
  }
  kvtest::demo_form* form = nullptr;
};

TEST_F(FormTest, SmallFormRespondsToSynthesisedInput) {
  kvtest::demo_form& f = *form;
  // Layout: tool bar on top, status bar at the bottom, side panel, client.
  EXPECT_EQ(f.tool_bar->Width(), f.ClientWidth());
  EXPECT_EQ(f.canvas->Left(), 90);
  // The menu bar sits above the client area: the tool bar starts below it.
  int menu_h = f.tool_bar->Top();
  EXPECT_GT(menu_h, 0);
  EXPECT_EQ(f.canvas->Top(), menu_h + 32);
  EXPECT_EQ(f.canvas->Height(), f.ClientHeight() - 32 - 24);
  EXPECT_EQ(f.status_bar->Top() + 24, menu_h + f.ClientHeight());

  // The speed buttons are a radio group; a click selects and reports.
  HWND bar = f.tool_bar->Handle();
  kvtest::click(bar, 4 + 30 + 10, 12);
  EXPECT_TRUE(f.tools[1]->Down());
  EXPECT_FALSE(f.tools[0]->Down());
  EXPECT_EQ(f.status->Caption(), "tool 1");
  kvtest::click(bar, 4 + 30 + 10, 12);  // down stays down: AllowAllUp is off
  EXPECT_TRUE(f.tools[1]->Down());
  f.tools[2]->SetDown(true);  // from code: no click
  EXPECT_FALSE(f.tools[1]->Down());
  f.tools[2]->SetDown(false);  // the group keeps one down
  EXPECT_TRUE(f.tools[2]->Down());
  EXPECT_EQ(f.status->Caption(), "tool 1");

  // The combo box: a user choice changes the status; code does not.
  auto* qc = qobject_cast<QComboBox*>(paint::vcl::hosted_widget(f.blend));
  ASSERT_NE(qc, nullptr);
  kvtest::key_to(qc, Qt::Key_Down);
  pump();
  EXPECT_EQ(f.status->Caption(), "blend multiply");
  f.blend->SetItemIndex(3);
  pump();
  EXPECT_EQ(f.status->Caption(), "blend multiply");

  // The timer fills the progress bar, then stops itself.
  while (f.timer->Enabled()) Application->HandleMessage();
  EXPECT_EQ(f.progress->Position(), 60);

  // A right click on the client opens the popup menu; choosing "Green" paints.
  HWND canvas = f.canvas->Handle();
  kvtest::later choose([] {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(m, nullptr);
    m->setActiveAction(m->actions().at(1));
    kvtest::key_to(m, Qt::Key_Return);
  });
  kvtest::mouse(canvas, QEvent::MouseButtonPress, 20, 20, Qt::RightButton, Qt::RightButton);
  pump();
  kvtest::mouse(canvas, QEvent::MouseButtonRelease, 20, 20, Qt::RightButton, Qt::NoButton);
  pump();
  EXPECT_EQ(f.status->Caption(), "ink green");
  EXPECT_EQ(kvtest::pixel(canvas, 3, 3), RGB(0, 128, 0));
  EXPECT_EQ(kvtest::pixel(canvas, 20, 3), RGB(255, 255, 255));

  // The aligned panels follow the form's size.
  f.SetBounds(f.Left(), f.Top(), 500, 360);
  pump();
  EXPECT_EQ(f.tool_bar->Width(), f.ClientWidth());
  EXPECT_EQ(f.canvas->Width(), f.ClientWidth() - 90);
  RECT r;
  GetClientRect(f.Handle(), &r);
  EXPECT_EQ(r.right, f.ClientWidth()) << "the window is the form's client area";
  EXPECT_EQ(f.status_bar->Top() + 24, menu_h + f.ClientHeight());
  EXPECT_EQ(f.progress->Left(), f.status_bar->Width() - 1 - 150);
}

TEST_F(FormTest, MainMenuItemsClickWhenTheirDropDownOpensAndTheBarFollowsChanges) {
  kvtest::demo_form& f = *form;
  auto* qbar = paint::vcl::window_widget(f.Handle())->findChild<QMenuBar*>();
  ASSERT_NE(qbar, nullptr);
  ASSERT_EQ(qbar->actions().size(), 2);
  EXPECT_EQ(qbar->actions().at(0)->text().toStdString(), "&File");
  int file_clicks = 0;
  f.main_menu->Items()->Items(0)->OnClick = [&](TObject*) { ++file_clicks; };
  qbar->setActiveAction(qbar->actions().at(0));  // the drop-down opens
  EXPECT_EQ(file_clicks, 1);
  auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(m, nullptr);
  m->setActiveAction(m->actions().at(0));
  kvtest::key_to(m, Qt::Key_Return);
  EXPECT_NE(f.status->Caption(), "open") << "runs from the loop, after the menu closed";
  pump();
  EXPECT_EQ(f.status->Caption(), "open");
  add_menu_item(f.main_menu->Items(), "&Help", nullptr);
  EXPECT_EQ(qbar->actions().size(), 3);
}

TEST_F(FormTest, ANarrowFormsMenuBarWrapsIntoRowsThatShowEveryMenuAndTakeFromTheClientArea) {
  kvtest::demo_form& f = *form;
  for (const char* c : {"&View", "&Layer", "&Select", "F&ilter", "&Window", "&Brush", "&Help", "Alpha"})
    add_menu_item(f.main_menu->Items(), c, nullptr);
  QWidget* window = paint::vcl::window_widget(f.Handle());
  // The rows of the bar, top first, as their menus' texts; each row shows
  // all of its menus inside the form's width. bar_h: all rows' height.
  int bar_h = 0;
  auto rows = [&] {
    std::vector<QMenuBar*> bars;
    for (QMenuBar* b : window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
      if (b->isVisible()) bars.push_back(b);
    std::sort(bars.begin(), bars.end(), [](QMenuBar* a, QMenuBar* b) { return a->y() < b->y(); });
    std::vector<std::vector<std::string>> out;
    int y = 0;
    for (QMenuBar* b : bars) {
      EXPECT_EQ(b->y(), y) << "rows follow each other from the top";
      // Nothing behind an extension button: a row is the form's width, or its
      // one menu's when that is wider.
      EXPECT_EQ(b->width(), std::max(f.ClientWidth(), b->sizeHint().width()));
      if (b->actions().size() > 1) { EXPECT_LE(b->sizeHint().width(), f.ClientWidth()); }
      y += b->height();
      out.emplace_back();
      for (QAction* a : b->actions()) out.back().push_back(a->text().toStdString());
    }
    bar_h = y;
    return out;
  };
  const std::vector<std::string> all = {"&File", "&Edit", "&View", "&Layer", "&Select", "F&ilter", "&Window",
                                        "&Brush", "&Help", "Alpha"};
  auto flat = [](const std::vector<std::vector<std::string>>& r) {
    std::vector<std::string> out;
    for (const auto& row : r) out.insert(out.end(), row.begin(), row.end());
    return out;
  };

  f.SetBounds(f.Left(), f.Top(), 900, 300);
  pump();
  ASSERT_EQ(rows().size(), 1u) << "wide enough for one row";
  const int row_h = bar_h, one_row_client = f.ClientHeight();
  EXPECT_EQ(f.tool_bar->Top(), row_h);

  struct width_case {
    int width;
    std::size_t min_rows;
  };
  for (const width_case& c : {width_case{220, 2}, width_case{120, 3}, width_case{30, 10}}) {
    SCOPED_TRACE(c.width);
    f.SetBounds(f.Left(), f.Top(), c.width, 300);
    pump();
    const auto r = rows();
    EXPECT_EQ(flat(r), all) << "every menu, in order";
    EXPECT_GE(r.size(), c.min_rows);
    EXPECT_EQ(bar_h, int(r.size()) * row_h);
    // The client area starts below the last row and shrinks by the rows.
    EXPECT_EQ(f.tool_bar->Top(), bar_h);
    EXPECT_EQ(f.ClientHeight(), one_row_client - (bar_h - row_h));
    EXPECT_EQ(f.status_bar->Top() + 24, bar_h + f.ClientHeight());
  }

  // Wide again: one row, and the menus still open from it.
  f.SetBounds(f.Left(), f.Top(), 900, 300);
  pump();
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(f.tool_bar->Top(), row_h);
  EXPECT_EQ(f.ClientHeight(), one_row_client);
  auto* bar = window->findChild<QMenuBar*>();
  int file_clicks = 0;
  f.main_menu->Items()->Items(0)->OnClick = [&](TObject*) { ++file_clicks; };
  bar->setActiveAction(bar->actions().at(0));
  EXPECT_EQ(file_clicks, 1);
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

void settle() {
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
}

// The demo form's bar with eight more menus, each with an item, wrapped onto
// rows by a narrow form: the rows, top first, and all menus' texts in order.
struct wrapped_bar {
  std::vector<QMenuBar*> rows;
  std::vector<std::string> menus;
};

wrapped_bar wrap_menu_bar(kvtest::demo_form& f) {
  for (const char* c : {"&View", "&Layer", "&Select", "F&ilter", "&Window", "&Brush", "&Help", "Alpha"}) {
    TMenuItem* top = add_menu_item(f.main_menu->Items(), c, nullptr);
    add_menu_item(top, "item", nullptr);  // an empty drop-down does not open
  }
  add_menu_item(f.main_menu->Items()->Items(1), "more", nullptr);
  f.SetBounds(f.Left(), f.Top(), 220, 300);
  settle();
  wrapped_bar out;
  QWidget* window = paint::vcl::window_widget(f.Handle());
  for (QMenuBar* b : window->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
    if (b->isVisible()) out.rows.push_back(b);
  std::sort(out.rows.begin(), out.rows.end(), [](QMenuBar* a, QMenuBar* b) { return a->y() < b->y(); });
  for (QMenuBar* b : out.rows)
    for (QAction* a : b->actions()) out.menus.push_back(a->text().toStdString());
  return out;
}

std::string open_menu() {
  auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return m ? m->title().toStdString() : std::string("none");
}

TEST_F(FormTest, LeftAndRightWalkTheMenusOfEveryRowInOrder) {
  const wrapped_bar bar = wrap_menu_bar(*form);
  ASSERT_GE(bar.rows.size(), 2u);
  const std::vector<std::string>& all = bar.menus;
  bar.rows[0]->setActiveAction(bar.rows[0]->actions().at(0));
  ASSERT_EQ(open_menu(), all[0]);
  // Right across every row and round to the first; then Left back round.
  for (std::size_t step = 1; step <= all.size(); ++step) {
    kvtest::key_to(QApplication::activePopupWidget(), Qt::Key_Right);
    pump();
    EXPECT_EQ(open_menu(), all[step % all.size()]) << "right step " << step;
  }
  for (std::size_t step = 1; step <= all.size(); ++step) {
    kvtest::key_to(QApplication::activePopupWidget(), Qt::Key_Left);
    pump();
    EXPECT_EQ(open_menu(), all[(all.size() - step) % all.size()]) << "left step " << step;
  }
  if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  pump();
}

// Alt pressed and released alone, as the window system delivers it: the
// shortcut check first, then the key.
void alt_tap(QWidget* w) {
  for (QEvent::Type t : {QEvent::ShortcutOverride, QEvent::KeyPress}) {
    QKeyEvent e(t, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(w, &e);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &release);
  settle();
}

// Keyboard mode (Alt pressed, a menu highlighted, no drop-down open) walks
// the menus of all rows in order as well, and ends wherever it got to with
// the keyboard back where it was.
TEST_F(FormTest, InKeyboardModeLeftAndRightWalkTheMenusOfEveryRowInOrder) {
  const wrapped_bar bar = wrap_menu_bar(*form);
  ASSERT_GE(bar.rows.size(), 2u);
  const std::vector<std::string>& all = bar.menus;
  const std::size_t n = all.size();
  // The highlighted menus of all rows, and where the keys go.
  auto highlighted = [&] {
    std::vector<std::string> out;
    for (QMenuBar* b : bar.rows)
      if (QAction* a = b->activeAction()) out.push_back(a->text().toStdString());
    return out;
  };
  auto key = [](int k) {
    kvtest::key_to(QApplication::focusWidget(), k);
    settle();
  };
  QWidget* window = paint::vcl::window_widget(form->Handle());
  form->SetFocus();
  pump();
  ASSERT_EQ(QApplication::focusWidget(), window);

  alt_tap(window);
  ASSERT_EQ(highlighted(), std::vector<std::string>{all[0]});
  for (std::size_t step = 1; step <= n; ++step) {
    key(Qt::Key_Right);
    EXPECT_EQ(highlighted(), std::vector<std::string>{all[step % n]}) << "right step " << step;
    EXPECT_EQ(open_menu(), "none");
  }
  for (std::size_t step = 1; step <= n; ++step) {
    key(Qt::Key_Left);
    EXPECT_EQ(highlighted(), std::vector<std::string>{all[(n - step) % n]}) << "left step " << step;
    EXPECT_EQ(open_menu(), "none");
  }

  // Each way out, from a menu on the last row: Esc, Alt, and Esc after a
  // drop-down of that row opened and closed again.
  enum way_out { esc, alt, drop_down_then_esc };
  for (way_out way : {esc, alt, drop_down_then_esc}) {
    SCOPED_TRACE(int(way));
    form->SetFocus();
    pump();
    alt_tap(window);
    key(Qt::Key_Left);
    ASSERT_EQ(highlighted(), std::vector<std::string>{all[n - 1]});
    if (way == drop_down_then_esc) {
      key(Qt::Key_Down);
      EXPECT_EQ(open_menu(), all[n - 1]);
      kvtest::key_to(QApplication::activePopupWidget(), Qt::Key_Escape);
      pump();
      EXPECT_EQ(open_menu(), "none");
      EXPECT_EQ(highlighted(), std::vector<std::string>{all[n - 1]}) << "back in keyboard mode";
    }
    if (way == alt) alt_tap(QApplication::focusWidget());
    else key(Qt::Key_Escape);
    EXPECT_EQ(highlighted(), std::vector<std::string>{});
    EXPECT_EQ(QApplication::focusWidget(), window);
  }
}

// A title's OnClick brings its items up to date as the drop-down opens; what
// it changes never takes the drop-down away, so every click on the title
// opens it, showing the items as they are now. A change to the bar itself
// shows once the drop-down has closed.
TEST_F(FormTest, EveryClickOnATitleOpensItsDropDownWhateverItsOnClickChanges) {
  kvtest::demo_form& f = *form;
  TMenuItem* file = f.main_menu->Items()->Items(0);
  TMenuItem* open = file->Items(0);
  int n = 0;
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing", [] {}},
      {"an item's state",
       [&] {
         open->SetEnabled(!open->Enabled());
         open->SetChecked(!open->Checked());
       }},
      {"an item's shortcut text", [&] { open->SetShortCutText("Ctrl+" + std::to_string(++n)); }},
      {"the drop-down's items", [&] { add_menu_item(file, "more " + std::to_string(++n), nullptr); }},
      {"the title", [&] { file->SetCaption("&File " + std::to_string(++n)); }},
  };
  QMenuBar* bar = paint::vcl::window_widget(f.Handle())->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    file->OnClick = [&](TObject*) { c.change(); };
    for (int click = 0; click < 10; ++click) {
      SCOPED_TRACE(click);
      const QPointer<QMenu> drop_down = bar->actions().at(0)->menu();
      kvtest::click_menu_title(bar, bar->actions().at(0));
      ASSERT_TRUE(drop_down) << "the drop-down was taken away";
      QMenu* shown = drop_down.data();
      ASSERT_EQ(QApplication::activePopupWidget(), shown);
      ASSERT_GE(shown->actions().size(), 1);
      EXPECT_EQ(shown->actions().size(), file->Count());
      EXPECT_EQ(shown->actions().at(0)->isEnabled(), open->Enabled());
      shown->close();
      settle();
      EXPECT_EQ(bar->actions().at(0)->text().toStdString(), file->Caption());
    }
  }
}

}  // namespace
