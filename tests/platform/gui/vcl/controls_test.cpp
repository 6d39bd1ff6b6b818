// Controls: ownership and deletion, windowless children (hit-testing, capture,
// painting into the parent), alignment, bounds messages, re-parenting and the
// drag manager.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/vcl/vcl_internal.h"
#include "vcl_test_util.h"

using kvtest::click;
using kvtest::mouse;
using kvtest::pixel;

namespace {

std::vector<std::string> g_log;

class logged_component : public TComponent {
public:
  logged_component(TComponent* owner, std::string name) : TComponent(owner) { Name = std::move(name); }
  ~logged_component() override { g_log.push_back("free " + Name); }
};

class logged_panel : public TPanel {
public:
  logged_panel(TComponent* owner, std::string name) : TPanel(owner) { Name = std::move(name); }
  ~logged_panel() override { g_log.push_back("free " + Name); }
};

struct msg_rec {
  UINT msg;
  int x, y;
};

// A windowless control that records the messages it gets and paints red.
class probe : public TGraphicControl {
public:
  explicit probe(TComponent* owner) : TGraphicControl(owner) {}
  ~probe() override { g_log.push_back("free " + Name); }
  void WndProc(TMessage& m) override {
    if (m.Msg != WM_PAINT) msgs.push_back(msg_rec{m.Msg, GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
    TObjectGuard alive(this);
    TGraphicControl::WndProc(m);
    // A subclass that dispatches after the class library's step.
    if (alive.Alive() && m.Msg == WM_LBUTTONDOWN) own_downs++;
  }
  void Paint() override {
    Canvas()->Brush()->SetColor(clRed);
    // Larger than the control: painting is clipped to it.
    Canvas()->FillRect(RECT{-50, -50, 500, 500});
  }
  std::vector<msg_rec> msgs;
  int own_downs = 0;
  int moves = 0;
};

int count_of(const std::vector<msg_rec>& v, UINT msg) {
  return int(std::count_if(v.begin(), v.end(), [msg](const msg_rec& r) { return r.msg == msg; }));
}

class ControlsTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    g_log.clear();
    form = new TForm(Application);
    form->SetBounds(40, 40, 300, 200);
    panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(10, 10, 200, 150);
    form->Show();
    pump();
  }
  void TearDown() override {
    delete form;
    vcl_fixture::TearDown();
  }
  TForm* form = nullptr;
  TPanel* panel = nullptr;
};

TEST_F(ControlsTest, OwnerFreesItsComponentsLastCreatedFirst) {
  auto* owner = new logged_component(nullptr, "owner");
  new logged_component(owner, "a");
  auto* b = new logged_component(owner, "b");
  new logged_component(owner, "c");
  delete b;  // leaves the owner's list
  EXPECT_EQ(owner->ComponentCount(), 2);
  delete owner;
  EXPECT_EQ(g_log, (std::vector<std::string>{"free b", "free owner", "free c", "free a"}));
}

TEST_F(ControlsTest, ParentFreesItsChildrenWhateverTheirOwner) {
  auto* outer = new logged_panel(nullptr, "outer");
  outer->SetParent(panel);
  auto* inner = new logged_panel(nullptr, "inner");  // no owner, as builders make them
  inner->SetParent(outer);
  auto* owned = new logged_panel(form, "owned");  // owned by the form, child of outer
  owned->SetParent(outer);
  EXPECT_EQ(outer->ControlCount(), 2);
  int before = form->ComponentCount();
  delete outer;
  // The parent's own destructor body runs first, then its children go, last first.
  EXPECT_EQ(g_log, (std::vector<std::string>{"free outer", "free owned", "free inner"}));
  EXPECT_EQ(form->ComponentCount(), before - 1);  // the owned one left its owner's list
  EXPECT_EQ(panel->ControlCount(), 0);
}

TEST_F(ControlsTest, GraphicChildGetsMouseWithTranslatedCoordinatesAndKeepsCaptureUntilRelease) {
  auto* p = new probe(form);
  p->SetParent(panel);
  p->SetBounds(20, 20, 40, 30);
  int clicks = 0;
  p->OnClick = [&](TObject*) { ++clicks; };
  p->msgs.clear();
  HWND h = panel->Handle();

  mouse(h, QEvent::MouseButtonPress, 25, 27, Qt::LeftButton, Qt::LeftButton);
  pump();
  EXPECT_EQ(GetCapture(), h) << "the parent holds the mouse for its graphic child";
  // Moves far outside the child still go to it, in its coordinates.
  mouse(h, QEvent::MouseMove, 150, 120, Qt::NoButton, Qt::LeftButton);
  pump();
  mouse(h, QEvent::MouseButtonRelease, 150, 120, Qt::LeftButton, Qt::NoButton);
  pump();
  ASSERT_GE(p->msgs.size(), 3u);
  EXPECT_EQ(p->msgs[0].msg, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(p->msgs[0].x, 5);
  EXPECT_EQ(p->msgs[0].y, 7);
  EXPECT_EQ(p->msgs.back().msg, UINT(WM_LBUTTONUP));
  EXPECT_EQ(p->msgs.back().x, 130);
  EXPECT_EQ(p->msgs.back().y, 100);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(clicks, 0) << "a release outside the control is no click";

  click(h, 30, 30);
  EXPECT_EQ(clicks, 1);

  // Hidden or disabled children are not hit; the topmost one is.
  auto* top = new probe(form);
  top->SetParent(panel);
  top->SetBounds(25, 25, 10, 10);
  std::size_t below = p->msgs.size();
  click(h, 28, 28);
  EXPECT_EQ(count_of(top->msgs, WM_LBUTTONDOWN), 1);
  EXPECT_EQ(p->msgs.size(), below);
  top->SetEnabled(false);
  click(h, 28, 28);
  EXPECT_EQ(count_of(p->msgs, WM_LBUTTONDOWN), 3);
}

TEST_F(ControlsTest, ParentPaintsGraphicChildrenClippedAtTheirOffsetAndCanvasWorksOutsidePaint) {
  auto* p = new probe(form);
  p->SetParent(panel);
  p->SetBounds(20, 30, 40, 25);
  panel->Repaint();
  pump();
  HWND h = panel->Handle();
  EXPECT_EQ(pixel(h, 20, 30), RGB(255, 0, 0));
  EXPECT_EQ(pixel(h, 59, 54), RGB(255, 0, 0));
  EXPECT_EQ(pixel(h, 60, 54), ColorToRGB(clBtnFace)) << "clipped to the child";
  EXPECT_EQ(pixel(h, 19, 30), ColorToRGB(clBtnFace));
  // The canvas outside painting draws on the parent's surface at the offset.
  p->Canvas()->Brush()->SetColor(clBlue);
  p->Canvas()->FillRect(RECT{0, 0, 5, 5});
  EXPECT_EQ(pixel(h, 22, 32), RGB(0, 0, 255));
  // Hidden: the parent paints its own colour there.
  p->Hide();
  pump();
  EXPECT_EQ(pixel(h, 22, 32), ColorToRGB(clBtnFace));
}

TEST_F(ControlsTest, AlignLaysOutTopBottomLeftRightClientInOrderAndFollowsResizes) {
  auto add = [&](TAlign a, int w, int h) {
    auto* c = new TPanel(form);
    c->SetBounds(0, 0, w, h);
    c->SetAlign(a);
    c->SetParent(panel);
    return c;
  };
  TPanel* client = add(alClient, 5, 5);
  TPanel* right = add(alRight, 40, 5);
  TPanel* top = add(alTop, 5, 20);
  TPanel* top2 = add(alTop, 5, 15);
  top2->SetTop(100);  // below the first: placed after it
  TPanel* bottom = add(alBottom, 5, 10);
  TPanel* left = add(alLeft, 30, 5);
  auto bounds = [](TControl* c) {
    return std::vector<int>{c->Left(), c->Top(), c->Width(), c->Height()};
  };
  EXPECT_EQ(bounds(top), (std::vector<int>{0, 0, 200, 20}));
  EXPECT_EQ(bounds(top2), (std::vector<int>{0, 20, 200, 15}));
  EXPECT_EQ(bounds(bottom), (std::vector<int>{0, 140, 200, 10}));
  EXPECT_EQ(bounds(left), (std::vector<int>{0, 35, 30, 105}));
  EXPECT_EQ(bounds(right), (std::vector<int>{160, 35, 40, 105}));
  EXPECT_EQ(bounds(client), (std::vector<int>{30, 35, 130, 105}));

  panel->SetBounds(10, 10, 300, 200);
  EXPECT_EQ(bounds(bottom), (std::vector<int>{0, 190, 300, 10}));
  EXPECT_EQ(bounds(client), (std::vector<int>{30, 35, 230, 155}));
  // A child that changes re-lays out its siblings; a hidden one takes no room.
  top->SetHeight(30);
  EXPECT_EQ(client->Top(), 45);
  top2->Hide();
  EXPECT_EQ(client->Top(), 30);
  // Bevels and borders narrow the shared area.
  panel->SetBorderWidth(2);
  EXPECT_EQ(bounds(top), (std::vector<int>{2, 2, 296, 30}));
}

TEST_F(ControlsTest, AControlSizedBeforeItsWindowExistsAlignsItsChildren) {
  // A form not yet shown: neither it nor the box below has a window.
  auto* f = new TForm(Application);
  auto* box = new TPanel(f);
  box->SetParent(f);
  box->SetBevelOuter(bvNone);
  auto* top = new TPanel(f);
  top->SetHeight(20);
  top->SetAlign(alTop);
  top->SetParent(box);
  auto* client = new TPanel(f);
  client->SetAlign(alClient);
  client->SetParent(box);
  box->SetBounds(7, 9, 120, 90);
  EXPECT_FALSE(box->HandleAllocated());
  EXPECT_EQ((std::vector<int>{box->Left(), box->Top()}), (std::vector<int>{7, 9}));
  EXPECT_EQ((std::vector<int>{top->Left(), top->Top(), top->Width(), top->Height()}),
            (std::vector<int>{0, 0, 120, 20}));
  EXPECT_EQ((std::vector<int>{client->Left(), client->Top(), client->Width(), client->Height()}),
            (std::vector<int>{0, 20, 120, 70}));
  // Only the height changes: the children follow that too.
  box->SetHeight(50);
  EXPECT_EQ(client->Height(), 30);
  delete f;
}

// A form's bounds are its outer rectangle; its client area is that less the
// frame of its border style, the same frame before and after it shows, so a
// size given either way is kept whichever comes first. The toolkit's window
// is the client area, and the frame it draws round it (none for a popup) is
// the one the form counts.
TEST_F(ControlsTest, AFormsClientIsItsOuterRectangleLessTheFrameOfItsStyleBeforeAndAfterItShows) {
  struct style_case {
    TFormBorderStyle border;
    bool framed;
  };
  const style_case styles[] = {
      {bsSizeToolWin, true},  // panel windows
      {bsToolWindow, true},   // the tool box
      {bsSizeable, true},     // main windows
      {bsDialog, true},       // dialogs
      {bsNone, false},        // popups, the hidden main form
  };
  enum how { client_before_show, outer_before_show, client_after_show, outer_after_show };
  for (const style_case& s : styles) {
    for (how h : {client_before_show, outer_before_show, client_after_show, outer_after_show}) {
      SCOPED_TRACE(testing::Message() << "border " << int(s.border) << ", way " << int(h));
      auto* f = new TForm(Application);
      f->SetBorderStyle(s.border);
      auto* content = new TPanel(f);
      content->SetAlign(alClient);
      content->SetParent(f);
      f->SetBounds(30, 40, 200, 150);
      auto give_size = [&] {
        if (h == client_before_show || h == client_after_show) {
          f->SetClientWidth(156);
          f->SetClientHeight(305);
        } else {
          f->SetBounds(30, 40, 156, 305);
        }
      };
      if (h == client_before_show || h == outer_before_show) give_size();
      const int frame_w = f->Width() - f->ClientWidth(), frame_h = f->Height() - f->ClientHeight();
      f->Show();
      pump();
      if (h == client_after_show || h == outer_after_show) give_size();
      pump();

      EXPECT_EQ((std::vector<int>{f->Width() - f->ClientWidth(), f->Height() - f->ClientHeight()}),
                (std::vector<int>{frame_w, frame_h}))
          << "the same frame before it showed";
      RECT frame{0, 0, 0, 0};
      AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrA(f->Handle(), GWL_STYLE)), FALSE,
                         DWORD(GetWindowLongPtrA(f->Handle(), GWL_EXSTYLE)));
      EXPECT_EQ((std::vector<int>{frame_w, frame_h}),
                (std::vector<int>{int(frame.right - frame.left), int(frame.bottom - frame.top)}));
      EXPECT_EQ(frame_w > 0 && frame_h > 0, s.framed);
      const bool client_given = h == client_before_show || h == client_after_show;
      const int outer_w = client_given ? 156 + frame_w : 156, outer_h = client_given ? 305 + frame_h : 305;
      EXPECT_EQ((std::vector<int>{f->Left(), f->Top(), f->Width(), f->Height()}),
                (std::vector<int>{30, 40, outer_w, outer_h}));
      EXPECT_EQ((std::vector<int>{f->ClientWidth(), f->ClientHeight()}),
                (std::vector<int>{outer_w - frame_w, outer_h - frame_h}));
      EXPECT_EQ((std::vector<int>{content->Width(), content->Height()}),
                (std::vector<int>{f->ClientWidth(), f->ClientHeight()}));

      RECT client{}, window{};
      GetClientRect(f->Handle(), &client);
      GetWindowRect(f->Handle(), &window);
      EXPECT_EQ((std::vector<int>{int(window.left), int(window.top), int(client.right), int(client.bottom)}),
                (std::vector<int>{30 - int(frame.left), 40 - int(frame.top), f->ClientWidth(), f->ClientHeight()}))
          << "the window system's window is the client area inside the frame";
      const QRect drawn = kvtest::widget_of(f->Handle())->frameGeometry();
      EXPECT_EQ((std::vector<int>{drawn.x(), drawn.y(), drawn.width(), drawn.height()}),
                (std::vector<int>{30, 40, outer_w, outer_h}))
          << "the toolkit's frame is where the form's bounds are";
      delete f;
    }
  }
}

TEST_F(ControlsTest, ContentThatSizesItsWindowWhileBeingAlignedIsAlignedAgain) {
  // A column that asks its window for the height it needs whenever it is
  // resized, as the panel windows' contents do: the window's new size must
  // reach the column in the same layout, not only at the next one.
  auto* window = new TForm(Application);
  window->SetBorderStyle(bsNone);
  window->SetBounds(10, 10, 200, 80);
  auto* column = new TPanel(window);
  column->SetParent(window);
  column->SetAlign(alClient);
  int needed = 300;
  column->OnResize = [&](TObject*) {
    if (window->ClientHeight() != needed) window->SetClientHeight(needed);
  };
  window->Show();
  struct step {
    int stored_height;  // a layout's height given to the window
    int needed;
  };
  for (const step& s : {step{100, 300}, step{500, 300}, step{120, 420}}) {
    SCOPED_TRACE(std::to_string(s.stored_height) + " -> " + std::to_string(s.needed));
    needed = s.needed;
    window->SetBounds(10, 10, 200, s.stored_height);
    EXPECT_EQ(window->ClientHeight(), s.needed);
    EXPECT_EQ(column->Height(), s.needed) << "before any message";
    pump();
    EXPECT_EQ(column->Height(), window->ClientHeight());
  }
  delete window;
}

TEST_F(ControlsTest, BoundsChangesSendWindowPosChangedOnlyWhenSomethingChanged) {
  auto* p = new probe(form);
  p->SetParent(panel);
  p->SetBounds(1, 2, 3, 4);
  int resizes = 0;
  p->OnResize = [&](TObject*) { ++resizes; };
  p->msgs.clear();
  p->SetBounds(1, 2, 3, 4);
  EXPECT_EQ(count_of(p->msgs, WM_WINDOWPOSCHANGED), 0);
  p->SetLeft(5);
  EXPECT_EQ(count_of(p->msgs, WM_WINDOWPOSCHANGED), 1);
  EXPECT_EQ(resizes, 0) << "a move is no resize";
  p->SetWidth(9);
  EXPECT_EQ(count_of(p->msgs, WM_WINDOWPOSCHANGED), 2);
  EXPECT_EQ(resizes, 1);

  int panel_resizes = 0;
  panel->OnResize = [&](TObject*) { ++panel_resizes; };
  panel->SetBounds(10, 10, 200, 150);
  EXPECT_EQ(panel_resizes, 0);
  panel->SetBounds(10, 10, 210, 150);
  EXPECT_EQ(panel_resizes, 1);
  RECT r;
  GetClientRect(panel->Handle(), &r);
  EXPECT_EQ(r.right, 210);
}

TEST_F(ControlsTest, ReparentingAtRunTimeMovesTheWindowAndGraphicChildren) {
  auto* other = new TPanel(form);
  other->SetParent(form);
  other->SetBounds(220, 10, 60, 60);
  auto* moving = new TPanel(form);
  moving->SetParent(panel);
  moving->SetBounds(5, 5, 20, 20);
  HWND h = moving->Handle();
  EXPECT_EQ(GetParent(h), panel->Handle());
  moving->SetParent(other);
  EXPECT_EQ(moving->Handle(), h) << "the window moves with the control";
  EXPECT_EQ(GetParent(h), other->Handle());
  EXPECT_EQ(panel->ControlCount(), 0);
  EXPECT_EQ(other->ControlCount(), 1);

  auto* p = new probe(form);
  p->SetParent(panel);
  p->SetBounds(0, 0, 10, 10);
  p->SetParent(other);
  click(other->Handle(), 3, 3);
  EXPECT_EQ(count_of(p->msgs, WM_LBUTTONDOWN), 1);
}

// Children hidden before they had a window stay hidden when the form they end
// up in shows, and their shown siblings show.
TEST_F(ControlsTest, AChildHiddenBeforeItHadAWindowStaysHiddenWhenItsFormShows) {
  auto* top = new TForm(Application);
  top->SetBounds(60, 60, 200, 150);
  auto* holder = new TPanel(nullptr);
  auto* hidden = new TPanel(nullptr);
  hidden->SetParent(holder);
  hidden->SetVisible(false);
  auto* shown = new TPanel(nullptr);
  shown->SetParent(holder);
  holder->SetParent(top);
  top->Show();
  pump();
  EXPECT_FALSE(paint::vcl::window_widget(hidden->Handle())->isVisible());
  EXPECT_TRUE(paint::vcl::window_widget(shown->Handle())->isVisible());
  hidden->SetVisible(true);
  EXPECT_TRUE(paint::vcl::window_widget(hidden->Handle())->isVisible());
  delete top;
}

// A control deleted by its own handler is not touched afterwards (the
// address-sanitised tree reports any use after free).
TEST_F(ControlsTest, ControlsDeletedInTheirOwnHandlersAreNotTouchedAfterwards) {
  auto* sb = new TSpeedButton(nullptr);
  sb->SetParent(panel);
  sb->SetBounds(0, 0, 30, 30);
  sb->OnClick = [&](TObject* s) { delete static_cast<TSpeedButton*>(s); };
  click(panel->Handle(), 5, 5);
  EXPECT_EQ(panel->ControlCount(), 0);

  auto* inner = new TPanel(form);
  inner->SetParent(panel);
  inner->SetBounds(0, 0, 50, 50);
  inner->OnMouseDown = [](TObject* s, TMouseButton, TShiftState, int, int) { delete static_cast<TPanel*>(s); };
  click(inner->Handle(), 5, 5);
  EXPECT_EQ(panel->ControlCount(), 0);

  auto* b = new TButton(form);
  b->SetParent(panel);
  b->OnClick = [](TObject* s) { delete static_cast<TButton*>(s); };
  b->Click();  // as the posted click of its widget runs it
  EXPECT_EQ(panel->ControlCount(), 0);

  // The form itself, from a child's handler.
  auto* f2 = new TForm(Application);
  auto* p2 = new TPanel(f2);
  p2->SetParent(f2);
  p2->SetBounds(0, 0, 40, 40);
  f2->Show();
  pump();
  p2->OnClick = [f2](TObject*) { delete f2; };
  click(p2->Handle(), 5, 5);
  pump();
  EXPECT_EQ(Screen->FormCount(), 1);
}

// The drag manager: enter, move, leave, enter again, drop; then end of drag.
TEST_F(ControlsTest, DragSequenceEnterOverLeaveDropAndEnd) {
  auto* src = new probe(form);
  src->Name = "src";
  src->SetParent(panel);
  src->SetBounds(0, 0, 30, 30);
  src->DragMode = dmAutomatic;
  auto* dst = new probe(form);
  dst->Name = "dst";
  dst->SetParent(panel);
  dst->SetBounds(100, 100, 40, 40);
  std::vector<std::string> seq;
  src->OnStartDrag = [&](TObject*) { seq.push_back("start"); };
  dst->OnDragOver = [&](TObject*, TObject* source, int x, int y, TDragState st, bool& accept) {
    static const char* names[] = {"enter", "leave", "move"};
    seq.push_back(std::string(names[st]) + " " + std::to_string(x) + "," + std::to_string(y) +
                  (source == src ? "" : " ?"));
    accept = true;
  };
  dst->OnDragDrop = [&](TObject*, TObject* source, int x, int y) {
    seq.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + (source == src ? "" : " ?"));
  };
  src->OnEndDrag = [&](TObject*, TObject* target, int, int) {
    seq.push_back(std::string("end ") + (target == dst ? "dst" : "none"));
  };
  HWND h = panel->Handle();
  POINT at = panel->ClientToScreen(POINT{5, 5});
  paint::test_hooks().cursor_pos = [&] { return at; };
  mouse(h, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  pump();
  EXPECT_TRUE(src->Dragging());
  EXPECT_EQ(src->own_downs, 1) << "the source's own press handling still runs";
  EXPECT_EQ(count_of(src->msgs, WM_LBUTTONDOWN), 1);
  for (POINT p : {POINT{110, 110}, POINT{112, 111}, POINT{60, 60}, POINT{120, 130}}) {
    mouse(h, QEvent::MouseMove, p.x, p.y, Qt::NoButton, Qt::LeftButton);
    pump();
  }
  mouse(h, QEvent::MouseButtonRelease, 120, 130, Qt::LeftButton, Qt::NoButton);
  pump();
  EXPECT_EQ(seq, (std::vector<std::string>{"start", "enter 10,10", "move 12,11", "leave -40,-40", "enter 20,30",
                                           "drop 20,30", "end dst"}));
  EXPECT_FALSE(src->Dragging());
  EXPECT_EQ(count_of(src->msgs, WM_LBUTTONUP), 0) << "the release belongs to the drag";
  EXPECT_EQ(GetCapture(), nullptr);

  // Esc cancels: leave, no drop, end without a target.
  seq.clear();
  mouse(h, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  pump();
  mouse(h, QEvent::MouseMove, 110, 110, Qt::NoButton, Qt::LeftButton);
  pump();
  PostMessageA(h, WM_KEYDOWN, VK_ESCAPE, 0);
  pump();
  ASSERT_GE(seq.size(), 3u);
  EXPECT_EQ(seq[1], "enter 10,10");
  EXPECT_EQ(seq.back(), "end none");
  EXPECT_EQ(std::count_if(seq.begin(), seq.end(), [](const std::string& s) { return s.rfind("drop", 0) == 0; }), 0);
  mouse(h, QEvent::MouseButtonRelease, 110, 110, Qt::LeftButton, Qt::NoButton);
  pump();
}

}  // namespace

namespace {

TEST_F(ControlsTest, ScrollBoxShowsABarWhileChildrenReachBelowAndScrollsThem) {
  auto* box = new TScrollBox(form);
  box->SetParent(panel);
  box->SetBounds(0, 0, 100, 100);
  box->PaintBackground = false;
  std::vector<TPanel*> rows;
  for (int i = 0; i < 2; ++i) {
    auto* r = new TPanel(form);
    r->SetParent(box);
    r->SetBounds(0, i * 40, 50, 40);
    rows.push_back(r);
  }
  EXPECT_FALSE(box->ScrollBarVisible());
  EXPECT_EQ(box->ClientWidth(), 100);
  for (int i = 2; i < 5; ++i) {
    auto* r = new TPanel(form);
    r->SetParent(box);
    r->SetBounds(0, i * 40, 50, 40);
    rows.push_back(r);
  }
  EXPECT_TRUE(box->ScrollBarVisible());
  EXPECT_EQ(box->ClientWidth(), 100 - TScrollBox::kBarWidth);
  box->SetScrollPosition(60);
  EXPECT_EQ(rows[0]->Top(), -60);
  EXPECT_EQ(rows[4]->Top(), 100);
  box->SetScrollPosition(1000);  // no further than the end
  EXPECT_EQ(box->ScrollPosition(), 100);
  PostMessageA(box->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  pump();
  EXPECT_EQ(box->ScrollPosition(), 68);
  // Fewer children: the bar goes and the content returns to the top.
  for (int i = 2; i < 5; ++i) delete rows[std::size_t(i)];
  EXPECT_FALSE(box->ScrollBarVisible());
  EXPECT_EQ(rows[0]->Top(), 0);
}

}  // namespace
