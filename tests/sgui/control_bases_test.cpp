// The control bases under the offscreen platform: Qt input synthesised into a
// recording subclass, flag by flag.
#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/graphic_control2.h"
#include "sgui/layout.h"
#include "sgui/panel2.h"
#include "sgui/win_control2.h"

namespace {

using kvtest::mouse;

// Feeds synthesised Qt input and window messages to recording subclasses of the control bases and
// compares the text they log with expected lists. The fixture builds a form holding a panel, and
// on the panel a control with its own window and a graphic one that receives its mouse events
// through the panel's window. Both recorders write to the one log below, so order across controls
// is visible, but tests must clear it before the part they check. play() sends mouse events and
// sets the clock that decides what counts as a double click.
std::vector<std::string> g_log;

std::string at(const char* what, int x, int y) { return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y); }

class recorder : public sgui::TWinControl2 {
public:
  explicit recorder(TComponent* owner) : TWinControl2(owner) {}
  // Makes the next left presses throw after they are logged, to see what the base class does with
  // the exception.
  bool throw_on_press = false;

  // What a press sees: the focus, the mouse capture, the captured-window handle.
  std::string state() {
    // Each part brings its own leading space, so the result appends straight to the coordinates,
    // as in "LDown 10,12 focus capture handle". The order is fixed because the tests compare whole
    // strings.
    std::string s;
    if (GetFocus() == Handle()) s += " focus";
    if (GetCapture() == Handle()) s += " capture";
    if (sgui::captured_window() == Handle()) s += " handle";
    return s;
  }
  void LButtonDown(int x, int y, int) override {
    g_log.push_back(at("LDown", x, y) + state());
    if (throw_on_press) throw paint::kv_error("error");
  }
  // Calls the base after logging, and the base goes on to LButtonDown: a double click logs "LDbl
  // 5,5" and then "LDown 5,5".
  void LButtonDblClk(int x, int y, int keys) override {
    g_log.push_back(at("LDbl", x, y) + state());
    TWinControl2::LButtonDblClk(x, y, keys);
  }
  void LButtonDrag(int x, int y, int) override { g_log.push_back(at("LDrag", x, y)); }
  void LButtonUp(int x, int y, int) override { g_log.push_back(at("LUp", x, y)); }
  void RButtonDown(int x, int y, int) override { g_log.push_back(at("RDown", x, y) + state()); }
  void RButtonDrag(int x, int y, int) override { g_log.push_back(at("RDrag", x, y)); }
  void RButtonUp(int x, int y, int) override { g_log.push_back(at("RUp", x, y)); }
  void MouseHover(int x, int y, int) override { g_log.push_back(at("Hover", x, y)); }
  void KeyPressed(int vk) override { g_log.push_back("Key " + std::to_string(vk)); }
  void KeyReleased(int vk) override { g_log.push_back("KeyUp " + std::to_string(vk)); }
  void CharTyped(char c) override { g_log.push_back(std::string("Char ") + c); }
  void ImeText(const std::string& t) override { g_log.push_back("Ime " + t); }
  void PenProximity(LPARAM l) override { g_log.push_back("Proximity " + std::to_string(l)); }
  void FocusGained(HWND) override { g_log.push_back("FocusGained"); }
  void FocusLost(HWND) override { g_log.push_back("FocusLost"); }
  void Resized() override { g_log.push_back("Resized"); }
  // Counted and not logged: a repaint during pump() would otherwise slip entries into lists that
  // are compared whole.
  void Draw() override { ++draws; }
  // Records the request without resizing, so a width change seen in a test did not come from here.
  void SetLayoutWidth(int w) override { g_log.push_back("LayoutWidth " + std::to_string(w)); }
  int draws = 0;
};

// The "g" before each entry tells these calls from the windowed recorder's in the shared log. A
// press logs no focus or capture state, as the control has no window of its own to hold them.
class graphic_recorder : public sgui::TGraphicControl2 {
public:
  explicit graphic_recorder(TComponent* owner) : TGraphicControl2(owner) {}
  bool throw_on_press = false;
  void LButtonDown(int x, int y, int) override {
    g_log.push_back(at("gLDown", x, y));
    if (throw_on_press) throw paint::kv_error("error");
  }
  void LButtonDblClk(int x, int y, int keys) override {
    g_log.push_back(at("gLDbl", x, y));
    TGraphicControl2::LButtonDblClk(x, y, keys);
  }
  void LButtonDrag(int x, int y, int) override { g_log.push_back(at("gLDrag", x, y)); }
  void LButtonUp(int x, int y, int) override { g_log.push_back(at("gLUp", x, y)); }
  void RButtonDown(int x, int y, int) override { g_log.push_back(at("gRDown", x, y)); }
  void RButtonUp(int x, int y, int) override { g_log.push_back(at("gRUp", x, y)); }
  void Draw() override { ++draws; }
  // Ignores the canvas, which lets a test pass nullptr and look at the offset alone.
  void DrawTo(TCanvas*, int x, int y) override { g_log.push_back(at("gDrawTo", x, y)); }
  void SetLayoutWidth(int w) override { g_log.push_back("gLayoutWidth " + std::to_string(w)); }
  int draws = 0;
};

// One synthesised input event; ms is the clock reading it arrives at (presses
// within the double-click time of the last one make a double click).
struct input {
  QEvent::Type type;
  Qt::MouseButton button;
  // The buttons down after the event, as Qt reports them: a press includes its own button, a
  // release no longer does, and a drag has no button but a held one.
  Qt::MouseButtons held;
  int x, y;
  std::uint32_t ms;
};

constexpr auto Press = QEvent::MouseButtonPress;
constexpr auto Release = QEvent::MouseButtonRelease;
constexpr auto Move = QEvent::MouseMove;
constexpr auto L = Qt::LeftButton;
constexpr auto R = Qt::RightButton;
constexpr auto None = Qt::NoButton;

class ControlBasesTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    // The clock reads the fixture's now, so time moves when play() sets it and not with the speed
    // of the machine.
    paint::test_hooks().clock = [this] { return now; };
    g_log.clear();
    form = new TForm(Application);
    form->SetBounds(40, 40, 300, 200);
    // The form owns the panel and both controls, while the panel is the controls' parent for
    // display; deleting the form in TearDown frees them all.
    panel = new sgui::TPanel2(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 280, 180);
    control = new recorder(form);
    control->SetParent(panel);
    control->SetBounds(20, 20, 100, 80);
    graphic = new graphic_recorder(form);
    graphic->SetParent(panel);
    graphic->SetBounds(150, 20, 60, 40);
    form->Show();
    pump();
    // Drops what showing the form logged, so each test starts with an empty log.
    g_log.clear();
  }
  void TearDown() override {
    delete form;
    vcl_fixture::TearDown();
  }
  // Each call starts a second later than anything before, so no press pairs
  // with one of an earlier call.
  void play(HWND h, const std::vector<input>& events) {
    // The base grows by more than the largest event time in use, 6000, so the clock never runs
    // backwards between calls: a first event at 1000 reads 1001000 in the first call and 2001000
    // in the second.
    base += 1000000;
    for (const input& e : events) {
      now = base + e.ms;
      mouse(h, e.type, e.x, e.y, e.button, e.held);
      // Pumped per event, so the messages an event causes are handled at its own clock reading,
      // before now moves on.
      pump();
    }
  }
  std::uint32_t now = 100000, base = 0;
  TForm* form = nullptr;
  sgui::TPanel2* panel = nullptr;
  recorder* control = nullptr;
  graphic_recorder* graphic = nullptr;
};

TEST_F(ControlBasesTest, WindowedControlMouseByFlags) {
  struct row {
    const char* name;
    bool focus_on_click, mouse_input;
    std::vector<input> events;
    std::vector<std::string> expected;
  };
  // In the double click row the second press comes 20 after the first. Its LDbl and LDown carry no
  // state: that press takes no capture, although the plain press before it did.
  const std::vector<row> rows = {
      {"press, drag, release",
       true,
       true,
       {{Press, L, L, 10, 12, 1000}, {Move, None, L, 15, 16, 2000}, {Release, L, None, 15, 16, 3000}},
       {"LDown 10,12 focus capture handle", "LDrag 15,16", "LUp 15,16"}},
      {"focus on click off",
       false,
       true,
       {{Press, L, L, 10, 12, 1000}, {Release, L, None, 10, 12, 2000}},
       {"LDown 10,12 capture handle", "LUp 10,12"}},
      {"double click: neither focus nor capture",
       false,
       true,
       {{Press, L, L, 5, 5, 1000}, {Release, L, None, 5, 5, 1010}, {Press, L, L, 5, 5, 1020},
        {Release, L, None, 5, 5, 1030}},
       {"LDown 5,5 capture handle", "LUp 5,5", "LDbl 5,5", "LDown 5,5", "LUp 5,5"}},
      {"right press and drag take no capture",
       true,
       true,
       {{Press, R, R, 30, 31, 1000}, {Move, None, R, 33, 34, 2000}, {Release, R, None, 33, 34, 3000}},
       {"RDown 30,31", "RDrag 33,34", "RUp 33,34"}},
      {"hover", true, true, {{Move, None, None, 40, 41, 1000}}, {"Hover 40,41"}},
      {"mouse input off",
       true,
       false,
       {{Press, L, L, 10, 12, 1000}, {Move, None, L, 15, 16, 2000}, {Release, L, None, 15, 16, 3000},
        {Press, R, R, 10, 12, 4000}, {Release, R, None, 10, 12, 5000}, {Move, None, None, 3, 3, 6000}},
       {}},
  };
  HWND h = control->Handle();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    panel->SetFocus();  // another window has the focus before each row
    pump();
    control->focus_on_click = r.focus_on_click;
    control->mouse_input = r.mouse_input;
    g_log.clear();
    play(h, r.events);
    // The rows list mouse calls alone, while a click may also log FocusGained or FocusLost. rfind
    // with position 0 matches at the start of the string, so this drops both.
    std::vector<std::string> mouse_only;
    for (const std::string& s : g_log)
      if (s.rfind("Focus", 0) != 0) mouse_only.push_back(s);
    EXPECT_EQ(mouse_only, r.expected);
    // Every row ends with its buttons up, so no pressed flag and no capture may remain, whether or
    // not the control took any.
    EXPECT_FALSE(control->lbutton_down);
    EXPECT_FALSE(control->rbutton_down);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(sgui::captured_window(), nullptr);
    // The row with mouse input off still has focus_on_click on: the click must not bring the focus
    // even then.
    if (!r.mouse_input) { EXPECT_NE(GetFocus(), h); }
  }

  // With mouse input off a held press takes no capture either.
  play(h, {{Press, L, L, 10, 12, 1000}});
  // Looked at while the button is still down, which the rows cannot do as they end in a release.
  // Mouse input is off here because the last row left it so; a row added after that one would
  // change this check.
  EXPECT_EQ(GetCapture(), nullptr);
  play(h, {{Release, L, None, 10, 12, 1000}});
}

TEST_F(ControlBasesTest, GraphicControlMouse) {
  struct row {
    const char* name;
    std::vector<input> events;
    std::vector<std::string> expected;
  };
  // Events in the panel's coordinates; the control sits at (150, 20).
  const std::vector<row> rows = {
      {"press, drag, release",
       {{Press, L, L, 160, 30, 1000}, {Move, None, L, 165, 35, 2000}, {Release, L, None, 165, 35, 3000}},
       {"gLDown 10,10", "gLDrag 15,15", "gLUp 15,15"}},
      {"hover and right drag call nothing",
       {{Move, None, None, 160, 30, 1000}, {Press, R, R, 160, 30, 2000}, {Move, None, R, 161, 31, 3000},
        {Release, R, None, 161, 31, 4000}},
       {"gRDown 10,10", "gRUp 11,11"}},
      {"double click",
       {{Press, L, L, 160, 30, 1000}, {Release, L, None, 160, 30, 1010}, {Press, L, L, 160, 30, 1020},
        {Release, L, None, 160, 30, 1030}},
       {"gLDown 10,10", "gLUp 10,10", "gLDbl 10,10", "gLDown 10,10", "gLUp 10,10"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    g_log.clear();
    // Sent to the panel's window, which passes them on in the control's own coordinates: (160, 30)
    // less the control's corner (150, 20) gives 10,10.
    play(panel->Handle(), r.events);
    // The log is compared unfiltered, so a call that reached the windowed control by mistake would
    // fail the row too.
    EXPECT_EQ(g_log, r.expected);
    EXPECT_FALSE(graphic->lbutton_down);
    EXPECT_FALSE(graphic->rbutton_down);
  }
}

TEST_F(ControlBasesTest, KeysCharactersAndTheInputMethodResult) {
  control->mouse_input = false;  // keys do not depend on it
  control->SetFocus();
  pump();
  // Taking the focus logs FocusGained, which is not part of what is tested here.
  g_log.clear();
  QWidget* w = kvtest::widget_of(control->Handle());
  kvtest::key_to(w, Qt::Key_A, "a");
  pump();
  QInputMethodEvent commit;
  // Text committed by an input method arrives as one ImeText call with the whole UTF-8 string, not
  // as a CharTyped for each character or byte.
  commit.setCommitString(QString::fromUtf8("日本語"));
  QCoreApplication::sendEvent(w, &commit);
  pump();
  EXPECT_EQ(g_log, (std::vector<std::string>{"Key 65", "Char a", "KeyUp 65", "Ime 日本語"}));
  // Bits 1 and 2 are DLGC_WANTARROWS and DLGC_WANTTAB: the control asks for the arrow keys and Tab
  // itself, so they do not move the focus in a dialog.
  EXPECT_EQ(SendMessageA(control->Handle(), WM_GETDLGCODE, 0, 0) & 3, 3);
}

TEST_F(ControlBasesTest, EraseBackgroundOffAnswersOneAndPaintsNothing) {
  HWND h = control->Handle();
  control->SetColor(clWhite);
  for (bool erase : {true, false}) {
    SCOPED_TRACE(erase ? "erase on" : "erase off");
    control->erase_background = erase;
    HDC dc = GetDC(h);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r{0, 0, 100, 80};
    // Red laid down first shows whether the erase painted: it turns white, the control's colour,
    // or stays red. The message's answer is 1 both times and cannot tell the two apart.
    FillRect(dc, &r, red);
    DeleteObject(red);
    EXPECT_EQ(SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(h, dc);
    EXPECT_EQ(kvtest::pixel(h, 5, 5), erase ? RGB(255, 255, 255) : RGB(255, 0, 0));
    // A composition without a result is answered 1 only with erasing off.
    EXPECT_EQ(SendMessageA(h, WM_IME_COMPOSITION, 0, GCS_COMPSTR), erase ? 0 : 1);
  }
}

TEST_F(ControlBasesTest, OtherMessages) {
  paint::debug_capture debug;
  HWND h = control->Handle();
  // A middle click writes a rule of 44 equals signs and then the class names from the control up
  // through its parents to the form.
  mouse(h, QEvent::MouseButtonPress, 5, 5, Qt::MiddleButton, Qt::MiddleButton);
  mouse(h, QEvent::MouseButtonRelease, 5, 5, Qt::MiddleButton, Qt::NoButton);
  pump();
  std::vector<std::string> lines = debug.lines();
  // ASSERT, since the four lines are indexed next.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(44, '='));
  EXPECT_EQ(lines[1], "recorder");
  EXPECT_EQ(lines[2], "TPanel2");
  EXPECT_EQ(lines[3], "TForm");

  debug.clear();
  g_log.clear();
  // Posted, not sent, so it reaches PenProximity during pump(), with the message's LPARAM of 1 as
  // its argument.
  PostMessageA(h, 0x7FF5, 0, 1);
  pump();
  // Widening from 100 to 110 calls Resized before SetBounds returns; no pump comes between this
  // and the check. The focus changes further down are checked without one too.
  control->SetBounds(20, 20, 110, 80);
  EXPECT_EQ(g_log, (std::vector<std::string>{"Proximity 1", "Resized"}));
  EXPECT_EQ(debug.lines(), (std::vector<std::string>{"proximity"}));

  g_log.clear();
  control->SetFocus();
  panel->SetFocus();
  EXPECT_EQ(g_log, (std::vector<std::string>{"FocusGained", "FocusLost"}));
}

TEST_F(ControlBasesTest, ExceptionsOfWindowedControlsAreDroppedAndThoseOfGraphicOnesShown) {
  control->throw_on_press = true;
  HWND h = control->Handle();
  // The press throws with focus and capture already taken. The release must still arrive and give
  // the capture back, and the next press must work as the first did.
  play(h, {{Press, L, L, 10, 10, 1000}, {Release, L, None, 10, 10, 2000}});
  control->throw_on_press = false;
  play(h, {{Press, L, L, 11, 11, 3000}, {Release, L, None, 11, 11, 4000}});
  EXPECT_TRUE(boxes().empty());
  // As in the mouse table, focus entries are left out of the comparison.
  std::erase_if(g_log, [](const std::string& s) { return s.rfind("Focus", 0) == 0; });
  EXPECT_EQ(g_log, (std::vector<std::string>{"LDown 10,10 focus capture handle", "LUp 10,10",
                                             "LDown 11,11 focus capture handle", "LUp 11,11"}))
      << "the control keeps working";
  EXPECT_EQ(GetCapture(), nullptr);

  graphic->throw_on_press = true;
  play(panel->Handle(), {{Press, L, L, 160, 30, 5000}, {Release, L, None, 160, 30, 6000}});
  // The same error in a graphic control's press ends in exactly one message box carrying its text,
  // where the windowed control showed none.
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].text.find("error"), std::string::npos);
}

TEST_F(ControlBasesTest, DrawingHelpersDoNothingWithoutWindowsOrWhenHidden) {
  // The offset is added to the control's position: 150 + 3 and 20 + 4 log as 153,24. The second
  // call, made while the control is hidden, logs nothing.
  graphic->DrawAtOffset(nullptr, 3, 4);
  graphic->Hide();
  graphic->DrawAtOffset(nullptr, 3, 4);
  EXPECT_EQ(g_log, (std::vector<std::string>{"gDrawTo 153,24"}));

  // Parents without windows yet.
  auto* bare = new sgui::TPanel2(nullptr);
  // The two controls belong to bare, which has no owner itself, so the delete below frees all
  // three.
  auto* lone = new graphic_recorder(bare);
  lone->SetParent(bare);
  lone->DrawNow();
  auto* windowed = new recorder(bare);
  windowed->SetParent(bare);
  windowed->InvalidateNoErase();
  EXPECT_EQ(lone->draws, 0);
  // Neither call may create a window as a side effect. HandleAllocated() asks without creating
  // one, which Handle() would do.
  EXPECT_FALSE(bare->HandleAllocated());
  EXPECT_FALSE(windowed->HandleAllocated());
  delete bare;

  graphic->Show();
  // Read after Show() and compared with no pump in between, so the one extra draw is DrawNow()
  // painting at once.
  int before = graphic->draws;
  graphic->DrawNow();
  EXPECT_EQ(graphic->draws, before + 1);

  // With windows: the whole control repaints, its background not erased.
  HWND h = control->Handle();
  // Clears pending paints first, so the update rectangle read below comes from InvalidateNoErase()
  // alone.
  pump();
  HDC dc = GetDC(h);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 100, 80};
  FillRect(dc, &all, red);
  DeleteObject(red);
  ReleaseDC(h, dc);
  before = control->draws;
  control->InvalidateNoErase();
  RECT r;
  EXPECT_TRUE(GetUpdateRect(h, &r, FALSE));
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 80);
  pump();
  EXPECT_EQ(control->draws, before + 1);
  // Still red after the repaint: Draw() here just counts, so an erased background would have shown
  // through.
  EXPECT_EQ(kvtest::pixel(h, 50, 40), RGB(255, 0, 0));
}

TEST_F(ControlBasesTest, LayoutWidthGoesThroughTheControlsOwnOperation) {
  // An ordinary VCL panel has no SetLayoutWidth, so the helper sets its Width directly and the log
  // gains no entry for it.
  auto* plain = new TPanel(form);
  plain->SetParent(panel);
  sgui::set_control_layout_width(control, 70);
  sgui::set_control_layout_width(graphic, 71);
  sgui::set_control_layout_width(plain, 72);
  EXPECT_EQ(g_log, (std::vector<std::string>{"LayoutWidth 70", "gLayoutWidth 71"}));
  EXPECT_EQ(plain->Width(), 72);

  // Sets the control's real size to 90 × 33 and also keeps the y and width given in item_y and
  // item_width.
  sgui::set_scroll_item_rect(nullptr, control, 5, 600, 90, 33);
  EXPECT_EQ(control->item_y, 600);
  EXPECT_EQ(control->item_width, 90);
  EXPECT_EQ(control->Width(), 90);
  EXPECT_EQ(control->Height(), 33);
}

}  // namespace
