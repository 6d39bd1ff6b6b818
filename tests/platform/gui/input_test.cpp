// Input turned into messages: mouse, wheel, keys with their virtual-key codes,
// input-method text, capture routing and the key-state table.
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <QInputMethodEvent>
#include <cstring>
#include <memory>
#include <string>

#include "gui_test_util.h"
#include "platform/gui/input.h"
#include "platform/gui/key_watch.h"
#include "platform/gui/virtual_key.h"

using namespace kvtest;

namespace {

class InputTest : public gui_fixture {};

constexpr Qt::MouseButton L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton, N = Qt::NoButton;
constexpr auto Press = QEvent::MouseButtonPress, Release = QEvent::MouseButtonRelease, Move = QEvent::MouseMove;

TEST_F(InputTest, MouseMessageStream) {
  HWND w = top(100, 50, 200, 150);
  paint::pump_messages();
  struct row {
    QEvent::Type type;
    int x, y;
    Qt::MouseButton button;
    Qt::MouseButtons held;  // after the event
    Qt::KeyboardModifiers mods;
    UINT msg;
    WPARAM keys;
  };
  const row rows[] = {
      {Move, 5, 6, N, N, Qt::NoModifier, WM_MOUSEMOVE, 0},
      {Press, 10, 20, L, L, Qt::NoModifier, WM_LBUTTONDOWN, MK_LBUTTON},
      {Move, 15, 22, N, L, Qt::NoModifier, WM_MOUSEMOVE, MK_LBUTTON},
      {Release, 15, 22, L, N, Qt::NoModifier, WM_LBUTTONUP, 0},
      {Press, 11, 21, L, L, Qt::NoModifier, WM_LBUTTONDBLCLK, MK_LBUTTON},  // second press, close by
      {Release, 11, 21, L, N, Qt::NoModifier, WM_LBUTTONUP, 0},
      {Press, 11, 21, L, L, Qt::NoModifier, WM_LBUTTONDOWN, MK_LBUTTON},  // a third press starts anew
      {Release, 11, 21, L, N, Qt::NoModifier, WM_LBUTTONUP, 0},
      {Press, 100, 100, R, R, Qt::ShiftModifier | Qt::ControlModifier, WM_RBUTTONDOWN,
       MK_RBUTTON | MK_SHIFT | MK_CONTROL},
      {Release, 100, 100, R, N, Qt::NoModifier, WM_RBUTTONUP, 0},
      {Press, 100, 100, R, R, Qt::NoModifier, WM_RBUTTONDBLCLK, MK_RBUTTON},
      {Release, 100, 100, R, N, Qt::NoModifier, WM_RBUTTONUP, 0},
      {Press, 50, 60, M, M, Qt::NoModifier, WM_MBUTTONDOWN, MK_MBUTTON},
      {Release, 50, 60, M, N, Qt::NoModifier, WM_MBUTTONUP, 0},
      {Press, 150, 60, L, L, Qt::NoModifier, WM_LBUTTONDOWN, MK_LBUTTON},  // far away: no double click
  };
  message_log().clear();
  for (const row& r : rows) mouse(w, r.type, r.x, r.y, r.button, r.held, r.mods);
  paint::pump_messages();
  auto got = log_of({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                     WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP});
  ASSERT_EQ(got.size(), std::size(rows));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].hwnd, w);
    EXPECT_EQ(got[i].msg, rows[i].msg);
    EXPECT_EQ(got[i].w, rows[i].keys);
    EXPECT_EQ(GET_X_LPARAM(got[i].l), rows[i].x);
    EXPECT_EQ(GET_Y_LPARAM(got[i].l), rows[i].y);
  }
  mouse(w, Release, 150, 60, L, N);
}

TEST_F(InputTest, WheelNotchesCarryTheDeltaAndTheScreenPoint) {
  HWND w = top(40, 30, 100, 100);
  paint::pump_messages();
  message_log().clear();
  const int deltas[] = {120, -120, 240, 0};
  for (int d : deltas) {
    QWheelEvent e(QPointF(10, 20), QPointF(screen_point(w, 10, 20)), QPoint(), QPoint(0, d), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget_of(w), &e);
  }
  paint::pump_messages();
  auto got = log_of({WM_MOUSEWHEEL});
  ASSERT_EQ(got.size(), 3u) << "a wheel event without an angle has no message";
  const int expect[] = {120, -120, 240};
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[i].w), expect[i]);
    EXPECT_EQ(LOWORD(got[i].w), MK_CONTROL);
    QPoint s = screen_point(w, 10, 20);
    EXPECT_EQ(GET_X_LPARAM(got[i].l), s.x());
    EXPECT_EQ(GET_Y_LPARAM(got[i].l), s.y());
  }
}

TEST_F(InputTest, UnhandledWheelGoesUpTheParentChain) {
  HWND t = top(0, 0, 100, 100);
  HWND c = child(t, 10, 10, 50, 50);
  paint::pump_messages();
  message_log().clear();
  QWheelEvent e(QPointF(5, 5), QPointF(screen_point(c, 5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget_of(c), &e);
  paint::pump_messages();
  auto got = log_of({WM_MOUSEWHEEL});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, c);
  EXPECT_EQ(got[1].hwnd, t);
}

TEST_F(InputTest, CaptureRoutesOutsideTheWindowAndAfterRelease) {
  HWND t = top(0, 0, 300, 200);
  HWND a = child(t, 10, 10, 50, 50);
  HWND b = child(t, 100, 10, 50, 50);
  paint::pump_messages();
  message_log().clear();
  mouse(a, Press, 5, 5, L, L);
  SetCapture(a);
  // Over b, with the button held and after it is released: still a's, in a's
  // client coordinates (negative left of or above a).
  mouse(b, Move, 10, 10, N, L);
  mouse(b, Release, 10, 10, L, N);
  mouse(t, Move, 2, 3, N, N);
  EXPECT_EQ(GetCapture(), a);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  mouse(b, Move, 7, 8, N, N);
  paint::pump_messages();
  auto got = log_of({WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP});
  ASSERT_EQ(got.size(), 5u);
  struct expect {
    HWND h;
    UINT msg;
    int x, y;
  } want[] = {{a, WM_LBUTTONDOWN, 5, 5}, {a, WM_MOUSEMOVE, 100, 10}, {a, WM_LBUTTONUP, 100, 10},
              {a, WM_MOUSEMOVE, -8, -7}, {b, WM_MOUSEMOVE, 7, 8}};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].hwnd, want[i].h);
    EXPECT_EQ(got[i].msg, want[i].msg);
    EXPECT_EQ(GET_X_LPARAM(got[i].l), want[i].x);
    EXPECT_EQ(GET_Y_LPARAM(got[i].l), want[i].y);
  }
}

TEST_F(InputTest, KeysMapToVirtualKeysAndCharacters) {
  HWND w = top(0, 0, 50, 50);
  paint::pump_messages();
  struct row {
    int qt_key;
    Qt::KeyboardModifiers mods;
    const char* text;
    UINT msg;  // of the press
    int vk;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, kp = Qt::KeypadModifier, shift = Qt::ShiftModifier;
  const row rows[] = {
      {Qt::Key_A, none, "a", WM_KEYDOWN, 'A'},
      {Qt::Key_Z, shift, "Z", WM_KEYDOWN, 'Z'},
      {Qt::Key_7, none, "7", WM_KEYDOWN, '7'},
      {Qt::Key_5, kp, "5", WM_KEYDOWN, 0x65},
      {Qt::Key_Asterisk, kp, "*", WM_KEYDOWN, 0x6A},
      {Qt::Key_Plus, kp, "+", WM_KEYDOWN, 0x6B},
      {Qt::Key_Minus, kp, "-", WM_KEYDOWN, 0x6D},
      {Qt::Key_Period, kp, ".", WM_KEYDOWN, 0x6E},
      {Qt::Key_Slash, kp, "/", WM_KEYDOWN, 0x6F},
      {Qt::Key_F1, none, "", WM_KEYDOWN, 0x70},
      {Qt::Key_F12, none, "", WM_KEYDOWN, 0x7B},
      {Qt::Key_Colon, none, ":", WM_KEYDOWN, 186},
      {Qt::Key_Semicolon, none, ";", WM_KEYDOWN, 187},
      {Qt::Key_Plus, shift, "+", WM_KEYDOWN, 187},  // Shift+";" keeps the key's code
      {Qt::Key_Comma, none, ",", WM_KEYDOWN, 188},
      {Qt::Key_Minus, none, "-", WM_KEYDOWN, 189},
      {Qt::Key_Period, none, ".", WM_KEYDOWN, 190},
      {Qt::Key_Slash, none, "/", WM_KEYDOWN, 191},
      {Qt::Key_At, none, "@", WM_KEYDOWN, 192},
      {Qt::Key_BracketLeft, none, "[", WM_KEYDOWN, 219},
      {Qt::Key_yen, none, "", WM_KEYDOWN, 220},
      {Qt::Key_Backslash, none, "\\", WM_KEYDOWN, 226},
      {Qt::Key_BracketRight, none, "]", WM_KEYDOWN, 221},
      {Qt::Key_AsciiCircum, none, "^", WM_KEYDOWN, 222},
      {Qt::Key_Underscore, shift, "_", WM_KEYDOWN, 226},
      {Qt::Key_Henkan, none, "", WM_KEYDOWN, 0x1C},
      {Qt::Key_Muhenkan, none, "", WM_KEYDOWN, 0x1D},
      {Qt::Key_Escape, none, "\x1b", WM_KEYDOWN, 27},
      {Qt::Key_Tab, none, "\t", WM_KEYDOWN, 9},
      {Qt::Key_Left, none, "", WM_KEYDOWN, 0x25},
      {Qt::Key_Delete, none, "\x7f", WM_KEYDOWN, 0x2E},
      {Qt::Key_Alt, Qt::AltModifier, "", WM_SYSKEYDOWN, 18},
      {Qt::Key_F10, none, "", WM_SYSKEYDOWN, 0x79},
      {Qt::Key_S, Qt::AltModifier, "s", WM_SYSKEYDOWN, 'S'},
      {Qt::Key_S, Qt::AltModifier | Qt::ControlModifier, "", WM_KEYDOWN, 'S'},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.vk);
    message_log().clear();
    QString text = QString::fromUtf8(r.text);
    key(w, QEvent::KeyPress, r.qt_key, r.mods, text);
    key(w, QEvent::KeyRelease, r.qt_key, r.mods, text);
    paint::pump_messages();
    auto got = log_of({WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_CHAR});
    bool sys = r.msg == WM_SYSKEYDOWN;
    std::size_t chars = sys || !*r.text || r.text[0] == '\x7f' ? 0 : std::strlen(r.text);
    ASSERT_EQ(got.size(), 2 + chars);
    EXPECT_EQ(got[0].msg, r.msg);
    EXPECT_EQ(got[0].w, WPARAM(r.vk));
    EXPECT_EQ(got[0].l & (LPARAM(1) << 30), 0);
    for (std::size_t i = 0; i < chars; ++i) {
      EXPECT_EQ(got[1 + i].msg, UINT(WM_CHAR));
      EXPECT_EQ(got[1 + i].w, WPARAM(static_cast<unsigned char>(r.text[i])));
    }
    EXPECT_EQ(got.back().msg, sys ? UINT(WM_SYSKEYUP) : UINT(WM_KEYUP));
    EXPECT_EQ(got.back().w, WPARAM(r.vk));
  }
}

TEST_F(InputTest, CharactersComeOnePerUtf8Byte) {
  HWND w = top(0, 0, 50, 50);
  paint::pump_messages();
  message_log().clear();
  key(w, QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("é"));
  paint::pump_messages();
  auto got = log_of({WM_CHAR});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].w, WPARAM(0xC3));
  EXPECT_EQ(got[1].w, WPARAM(0xA9));
}

TEST_F(InputTest, AutoRepeatComesAsPressesWithBit30) {
  HWND w = top(0, 0, 50, 50);
  paint::pump_messages();
  message_log().clear();
  key(w, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  key(w, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ", true);  // dropped
  key(w, QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  key(w, QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  paint::pump_messages();
  auto got = log_of({WM_KEYDOWN, WM_KEYUP});
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].msg, UINT(WM_KEYDOWN));
  EXPECT_EQ(got[0].l & (LPARAM(1) << 30), 0);
  EXPECT_EQ(got[1].msg, UINT(WM_KEYDOWN));
  EXPECT_NE(got[1].l & (LPARAM(1) << 30), 0);
  EXPECT_EQ(got[2].msg, UINT(WM_KEYUP));
}

TEST_F(InputTest, KeyStateFollowsInput) {
  HWND w = top(0, 0, 50, 50);
  paint::pump_messages();
  paint::clear_key_state();
  key(w, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1);  // toggled by the press
  key(w, QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  mouse(w, Press, 1, 1, L, L);
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  mouse(w, Release, 1, 1, L, N);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  key(w, QEvent::KeyPress, Qt::Key_Muhenkan, Qt::NoModifier);
  EXPECT_LT(GetKeyState(VK_NONCONVERT), 0);
  key(w, QEvent::KeyRelease, Qt::Key_Muhenkan, Qt::NoModifier);
  paint::pump_messages();
}

// While the loop does not turn, a press waits in the queue: the watch finds
// it there and uses it up (with its character), so it does not act again;
// the release and other keys stay for the loop. A press the loop handled
// before the watch began does not count.
TEST_F(InputTest, KeyPressWatchTakesAQueuedPressOnce) {
  HWND w = top(0, 0, 50, 50);
  key(w, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  key(w, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  paint::pump_messages();
  message_log().clear();

  paint::c_key_press_watch watch(VK_ESCAPE);
  EXPECT_FALSE(watch.pressed());  // handled already; the offscreen platform has no keyboard to ask
  key(w, QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  key(w, QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  key(w, QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, "\x1b");
  key(w, QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_TRUE(watch.pressed());
  EXPECT_FALSE(watch.pressed());
  paint::pump_messages();
  auto got = log_of({WM_KEYDOWN, WM_KEYUP, WM_CHAR});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ((std::vector<std::pair<UINT, WPARAM>>{{got[0].msg, got[0].w}, {got[1].msg, got[1].w},
                                                   {got[2].msg, got[2].w}, {got[3].msg, got[3].w}}),
            (std::vector<std::pair<UINT, WPARAM>>{
                {WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, VK_ESCAPE}, {WM_KEYUP, 'A'}}));
}

TEST(KeyMap, UnshiftedKeysymsOfTheJapaneseLayout) {
  struct row {
    unsigned sym;
    int evdev;
    int vk;
  } rows[] = {
      {XKB_KEY_a, 30, 'A'},          {XKB_KEY_1, 2, '1'},
      {XKB_KEY_colon, 40, 186},      {XKB_KEY_semicolon, 39, 187},
      {XKB_KEY_comma, 51, 188},      {XKB_KEY_minus, 12, 189},
      {XKB_KEY_period, 52, 190},     {XKB_KEY_slash, 53, 191},
      {XKB_KEY_at, 26, 192},         {XKB_KEY_bracketleft, 27, 219},
      {XKB_KEY_backslash, 124, 220}, {XKB_KEY_backslash, 89, 226}, {XKB_KEY_backslash, 43, 226},
      {XKB_KEY_bracketright, 43, 221}, {XKB_KEY_asciicircum, 13, 222},
      {XKB_KEY_Henkan_Mode, 92, 0x1C}, {XKB_KEY_Muhenkan, 94, 0x1D},
      {XKB_KEY_Hiragana_Katakana, 93, 0x15}, {XKB_KEY_KP_5, 76, 0x65},
      {XKB_KEY_F5, 63, 0x74},        {XKB_KEY_Return, 28, 13},
      {XKB_KEY_Alt_L, 56, 18},       {XKB_KEY_dead_acute, 40, 0},
  };
  for (const row& r : rows) EXPECT_EQ(paint::vk_from_keysym(r.sym, r.evdev), r.vk) << std::hex << r.sym;
}

// A keymap compiled from the installed keymap data, so the keys are where
// each layout really puts them. layouts is one or more layouts ("us,fr").
class compiled_keymap {
public:
  explicit compiled_keymap(const char* layouts, const char* variants = "") {
    const xkb_rule_names names{"evdev", "pc105", layouts, variants, ""};
    keymap_.reset(xkb_keymap_new_from_names(context_.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
  }
  xkb_keymap* get() const { return keymap_.get(); }
  // The X key code of the key named in the keymap ("AE01", "LSGT").
  unsigned code(const char* key) const { return keymap_ ? xkb_keymap_key_by_name(keymap_.get(), key) : 0; }

private:
  std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                 xkb_context_unref};
  std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap_{nullptr, xkb_keymap_unref};
};

// "\" reaches the bindings of the "＼" key on every layout: the key that types
// it, unshifted, with Shift or behind AltGr.
TEST(KeyMap, TheKeyThatTypesABackslashIsTheBackslashKeyOnEveryLayout) {
  struct row {
    const char* layout;
    const char* key;  // the physical key's name in the keymap
    int qt_key;       // what the window system reports with the modifiers held
    const char* text;
    int vk;
  } rows[] = {
      {"us", "BKSL", Qt::Key_Backslash, "\\", 226},
      {"us", "BKSL", Qt::Key_Bar, "|", 226},  // Shift keeps the key's code
      {"us", "AB10", Qt::Key_Slash, "/", 191},
      {"gb", "LSGT", Qt::Key_Backslash, "\\", 226},
      {"jp", "AB11", Qt::Key_Backslash, "\\", 226},
      {"jp", "AE13", Qt::Key_Backslash, "\\", 220},  // the ¥ key keeps its own code
      {"de", "AE11", Qt::Key_Backslash, "\\", 226},  // AltGr+ß
      {"de", "AE11", Qt::Key_ssharp, "ß", 219},      // without AltGr the layout's own code
      {"fr", "AE08", Qt::Key_Backslash, "\\", 226},  // AltGr+8
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.layout) + " " + r.key + " " + r.text);
    const compiled_keymap keymap(r.layout);
    ASSERT_NE(keymap.get(), nullptr);
    const unsigned code = keymap.code(r.key);
    ASSERT_NE(code, XKB_KEYCODE_INVALID);
    EXPECT_EQ(paint::vk_from_key(keymap.get(), 0, code, r.qt_key, false, r.text), r.vk);
  }
}

// Each key has the code the layout's own keyboard driver gives it: the digit
// row is the digits whatever it types, letters are what they type, and the
// symbol keys have their layout's codes, which differ from layout to layout
// for the same place or the same character. The Japanese layout, on which
// the stored key tables were made, keeps its codes.
TEST(KeyMap, KeysHaveTheCodesTheirLayoutGivesThem) {
  struct row {
    const char* layout;  // "" for no keymap (the places are those of "us")
    const char* variant;
    unsigned group;      // the layout typed on, of several
    const char* key;
    int qt_key;
    const char* text;
    int vk;
  } rows[] = {
      // US: the reference places.
      {"us", "", 0, "TLDE", Qt::Key_QuoteLeft, "`", 192},
      {"us", "", 0, "AE01", Qt::Key_1, "1", '1'},
      {"us", "", 0, "AE03", Qt::Key_NumberSign, "#", '3'},  // with Shift
      {"us", "", 0, "AE11", Qt::Key_Minus, "-", 189},
      {"us", "", 0, "AE12", Qt::Key_Equal, "=", 187},
      {"us", "", 0, "AD11", Qt::Key_BracketLeft, "[", 219},
      {"us", "", 0, "AD12", Qt::Key_BracketRight, "]", 221},
      {"us", "", 0, "AC10", Qt::Key_Semicolon, ";", 186},
      {"us", "", 0, "AC11", Qt::Key_Apostrophe, "'", 222},
      {"us", "", 0, "AB08", Qt::Key_Comma, ",", 188},
      {"us", "", 0, "AB09", Qt::Key_Period, ".", 190},
      {"us", "", 0, "LSGT", Qt::Key_Less, "<", 226},
      {"us", "", 0, "ESC", Qt::Key_Escape, "\x1b", 27},
      {"us", "", 0, "FK05", Qt::Key_F5, "", 0x74},
      // UK: "#" is a key of its own, not Shift+3.
      {"gb", "", 0, "BKSL", Qt::Key_NumberSign, "#", 222},
      {"gb", "", 0, "AE03", Qt::Key_sterling, "£", '3'},
      {"gb", "", 0, "TLDE", Qt::Key_QuoteLeft, "`", 223},
      {"gb", "", 0, "AC11", Qt::Key_Apostrophe, "'", 192},
      {"gb", "", 0, "AC11", Qt::Key_At, "@", 192},
      // French: the digit row types symbols unshifted and is still the digits.
      {"fr", "", 0, "AE01", Qt::Key_Ampersand, "&", '1'},
      {"fr", "", 0, "AE01", Qt::Key_1, "1", '1'},  // with Shift
      {"fr", "", 0, "AE02", Qt::Key_Eacute, "é", '2'},
      {"fr", "", 0, "AE03", Qt::Key_QuoteDbl, "\"", '3'},
      {"fr", "", 0, "AE04", Qt::Key_Apostrophe, "'", '4'},
      {"fr", "", 0, "AE05", Qt::Key_ParenLeft, "(", '5'},
      {"fr", "", 0, "AE06", Qt::Key_Minus, "-", '6'},
      {"fr", "", 0, "AE07", Qt::Key_Egrave, "è", '7'},
      {"fr", "", 0, "AE08", Qt::Key_Underscore, "_", '8'},
      {"fr", "", 0, "AE09", Qt::Key_Ccedilla, "ç", '9'},
      {"fr", "", 0, "AE10", Qt::Key_Agrave, "à", '0'},
      {"fr", "", 0, "AD01", Qt::Key_A, "a", 'A'},
      {"fr", "", 0, "AB01", Qt::Key_W, "w", 'W'},
      {"fr", "", 0, "AC10", Qt::Key_M, "m", 'M'},
      {"fr", "", 0, "TLDE", Qt::Key_twosuperior, "²", 222},
      {"fr", "", 0, "AE11", Qt::Key_ParenRight, ")", 219},
      {"fr", "", 0, "AE12", Qt::Key_Equal, "=", 187},
      {"fr", "", 0, "AD11", Qt::Key_Dead_Circumflex, "", 221},
      {"fr", "", 0, "AD12", Qt::Key_Dollar, "$", 186},
      {"fr", "", 0, "AC11", Qt::Key_Ugrave, "ù", 192},
      {"fr", "", 0, "BKSL", Qt::Key_Asterisk, "*", 220},
      {"fr", "", 0, "LSGT", Qt::Key_Less, "<", 226},
      {"fr", "", 0, "AB07", Qt::Key_Comma, ",", 188},
      {"fr", "", 0, "AB08", Qt::Key_Semicolon, ";", 190},
      {"fr", "", 0, "AB09", Qt::Key_Colon, ":", 191},
      {"fr", "", 0, "AB10", Qt::Key_Exclam, "!", 223},
      {"fr", "oss", 0, "AE01", Qt::Key_Ampersand, "&", '1'},
      {"fr", "oss", 0, "AB10", Qt::Key_Exclam, "!", 223},
      // Belgian: "-" and "=" are elsewhere than on the French layout.
      {"be", "", 0, "AE12", Qt::Key_Minus, "-", 189},
      {"be", "", 0, "AB10", Qt::Key_Equal, "=", 187},
      {"be", "", 0, "AE06", Qt::Key_section, "§", '6'},
      // German: Y and Z by what they type; the letters with umlauts are symbol keys.
      {"de", "", 0, "AD06", Qt::Key_Z, "z", 'Z'},
      {"de", "", 0, "AB01", Qt::Key_Y, "y", 'Y'},
      {"de", "", 0, "TLDE", Qt::Key_Dead_Circumflex, "", 220},
      {"de", "", 0, "AE12", Qt::Key_Dead_Acute, "", 221},
      {"de", "", 0, "AD11", Qt::Key_Udiaeresis, "ü", 186},
      {"de", "", 0, "AD12", Qt::Key_Plus, "+", 187},
      {"de", "", 0, "AC10", Qt::Key_Odiaeresis, "ö", 192},
      {"de", "", 0, "AC11", Qt::Key_Adiaeresis, "ä", 222},
      {"de", "", 0, "BKSL", Qt::Key_NumberSign, "#", 191},
      {"de", "", 0, "AB10", Qt::Key_Minus, "-", 189},
      {"de", "", 0, "LSGT", Qt::Key_Less, "<", 226},
      {"de", "nodeadkeys", 0, "TLDE", Qt::Key_AsciiCircum, "^", 220},
      {"es", "", 0, "AC10", Qt::Key_Ntilde, "ñ", 192},
      {"it", "", 0, "AD11", Qt::Key_Egrave, "è", 186},
      // Swiss: the same places as German with codes of their own.
      {"ch", "", 0, "TLDE", Qt::Key_section, "§", 191},
      {"ch", "", 0, "AC10", Qt::Key_Odiaeresis, "ö", 222},
      {"ch", "", 0, "AC11", Qt::Key_Adiaeresis, "ä", 220},
      {"ch", "", 0, "BKSL", Qt::Key_Dollar, "$", 223},
      // Nordic and Portuguese: "+" right of 0 and right of P.
      {"se", "", 0, "AE11", Qt::Key_Plus, "+", 187},
      {"se", "", 0, "AE12", Qt::Key_Dead_Acute, "", 219},
      {"se", "", 0, "AD11", Qt::Key_Aring, "å", 221},
      {"no", "", 0, "AC10", Qt::Key_Ooblique, "ø", 192},
      {"pt", "", 0, "AD11", Qt::Key_Plus, "+", 187},
      {"pt", "", 0, "AD12", Qt::Key_Dead_Acute, "", 186},
      // Another script: the letter keys are the US letters of their places,
      // the symbol keys have the US codes of their places.
      {"ru", "", 0, "AD01", 0x419, "й", 'Q'},
      {"ru", "", 0, "AC10", 0x416, "ж", 186},
      {"ru", "", 0, "AB08", 0x411, "б", 188},
      {"ru", "", 0, "AB10", Qt::Key_Period, ".", 191},
      // A layout without codes of its own: the US codes of the places,
      // whatever their keys type.
      {"cz", "", 0, "TLDE", Qt::Key_Semicolon, ";", 192},
      {"cz", "", 0, "AE01", Qt::Key_Plus, "+", '1'},
      {"cz", "", 0, "AE11", Qt::Key_Equal, "=", 189},
      {"cz", "", 0, "AD11", Qt::Key_Uacute, "ú", 219},
      {"cz", "", 0, "AC10", 0x16E, "ů", 186},
      {"cz", "", 0, "AB10", Qt::Key_Minus, "-", 191},
      {"cz", "", 0, "LSGT", Qt::Key_Backslash, "\\", 226},
      // Dvorak: the symbol keys by what they type.
      {"us", "dvorak", 0, "AD01", Qt::Key_Apostrophe, "'", 222},
      {"us", "dvorak", 0, "AD02", Qt::Key_Comma, ",", 188},
      {"us", "dvorak", 0, "AB01", Qt::Key_Semicolon, ";", 186},
      {"us", "dvorak", 0, "AD04", Qt::Key_P, "p", 'P'},
      // Japanese: unchanged.
      {"jp", "", 0, "AE01", Qt::Key_1, "1", '1'},
      {"jp", "", 0, "AE11", Qt::Key_Minus, "-", 189},
      {"jp", "", 0, "AE12", Qt::Key_AsciiCircum, "^", 222},
      {"jp", "", 0, "AD11", Qt::Key_At, "@", 192},
      {"jp", "", 0, "AD12", Qt::Key_BracketLeft, "[", 219},
      {"jp", "", 0, "AC10", Qt::Key_Semicolon, ";", 187},
      {"jp", "", 0, "AC11", Qt::Key_Colon, ":", 186},
      {"jp", "", 0, "BKSL", Qt::Key_BracketRight, "]", 221},
      {"jp", "", 0, "AB10", Qt::Key_Slash, "/", 191},
      // The layout typed on, of several.
      {"us,fr", "", 0, "AD01", Qt::Key_Q, "q", 'Q'},
      {"us,fr", "", 1, "AD01", Qt::Key_A, "a", 'A'},
      {"us,fr", "", 1, "AE01", Qt::Key_Ampersand, "&", '1'},
      {"us,fr", "", 1, "AB10", Qt::Key_Exclam, "!", 223},
      {"us,fr", "", 5, "AB10", Qt::Key_Exclam, "!", 223},  // wraps, as the keyboard does
      {"fr,gb", "", 1, "BKSL", Qt::Key_NumberSign, "#", 222},
      // No keymap (no X server): the digit row by its place, the rest by what
      // the window system reports.
      {"", "", 0, "AE01", Qt::Key_Ampersand, "&", '1'},
      {"", "", 0, "AE10", Qt::Key_Agrave, "à", '0'},
      {"", "", 0, "AD01", Qt::Key_A, "a", 'A'},
      {"", "", 0, "AE08", Qt::Key_Backslash, "\\", 226},
  };
  std::unique_ptr<compiled_keymap> keymap;
  std::string compiled;
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.layout) + "(" + r.variant + ") group " + std::to_string(r.group) + " " + r.key +
                 " " + r.text);
    // Rows of a layout follow each other: each is compiled once.
    const char* layouts = *r.layout ? r.layout : "us";
    const std::string names = std::string(layouts) + "(" + r.variant + ")";
    if (names != compiled) {
      keymap = std::make_unique<compiled_keymap>(layouts, r.variant);
      compiled = names;
    }
    ASSERT_NE(keymap->get(), nullptr);
    const unsigned code = keymap->code(r.key);
    ASSERT_NE(code, XKB_KEYCODE_INVALID);
    xkb_keymap* given = *r.layout ? keymap->get() : nullptr;
    EXPECT_EQ(paint::vk_from_key(given, r.group, code, r.qt_key, false, r.text), r.vk);
  }
}

// Every Japanese layout keeps on every key the code of what the key types,
// the codes the stored key tables were made with: also as the second layout
// of a keymap and where the symbols are elsewhere (Dvorak). The keys of the
// kana layouts type kana, which have no codes: they have the codes of the
// standard layout's keys at their places, the 48 keys of the main block.
TEST(KeyMap, JapaneseLayoutsKeepTheirCodesOnEveryKey) {
  const compiled_keymap standard("jp");
  ASSERT_NE(standard.get(), nullptr);
  const struct {
    const char* layouts;
    const char* variants;
    unsigned group;
    int kana_keys;
  } layouts[] = {
      {"jp", "", 0, 0},         {"jp", "OADG109A", 0, 0}, {"jp", "dvorak", 0, 0},
      {"us,jp", ",", 1, 0},     {"jp", "kana", 0, 48},    {"jp", "mac", 0, 48},
      {"us,jp", ",kana", 1, 48},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(std::string(l.layouts) + "(" + l.variants + ") group " + std::to_string(l.group));
    const compiled_keymap keymap(l.layouts, l.variants);
    ASSERT_NE(keymap.get(), nullptr);
    int kana_keys = 0;
    for (xkb_keycode_t code = 9; code <= 255; ++code) {
      const xkb_keysym_t* syms = nullptr;
      const xkb_layout_index_t n = xkb_keymap_num_layouts_for_key(keymap.get(), code);
      if (n == 0 || xkb_keymap_key_get_syms_by_level(keymap.get(), code, l.group % n, 0, &syms) <= 0) continue;
      const int got = paint::vk_from_key(keymap.get(), l.group, code, 0, false, {});
      if (const int own = paint::vk_from_keysym(syms[0], int(code) - 8)) {
        EXPECT_EQ(got, own) << "key " << code;
      } else if (syms[0] >= XKB_KEY_kana_fullstop && syms[0] <= XKB_KEY_semivoicedsound) {
        ++kana_keys;
        EXPECT_EQ(got, paint::vk_from_key(standard.get(), 0, code, 0, false, {})) << "key " << code;
      }
    }
    EXPECT_EQ(kana_keys, l.kana_keys);
  }
}

// A keymap without layout names (one the user compiled from a file of their
// own) is Japanese when its keys type "@" and ":" where the Japanese layout
// has them: then ";" beside them is 187, as on that layout, not the US 186.
TEST(KeyMap, AKeymapWithoutNamesIsJapaneseByWhatItsKeysType) {
  const struct {
    const char* ad11;
    const char* ac11;
    int semicolon;
  } rows[] = {
      {"at", "colon", 187},
      {"bracketleft", "apostrophe", 186},
      {"at", "apostrophe", 186},  // both keys must match
  };
  std::unique_ptr<xkb_context, void (*)(xkb_context*)> context(xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                               xkb_context_unref);
  ASSERT_NE(context, nullptr);
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.ad11) + " " + r.ac11);
    const std::string text = std::string("xkb_keymap {\n"
                                         "  xkb_keycodes { <AD11> = 34; <AC10> = 47; <AC11> = 48; };\n"
                                         "  xkb_types { };\n"
                                         "  xkb_compat { };\n"
                                         "  xkb_symbols {\n"
                                         "    key <AD11> { [ ") +
                             r.ad11 + " ] };\n    key <AC10> { [ semicolon ] };\n    key <AC11> { [ " + r.ac11 +
                             " ] };\n  };\n};\n";
    std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)> keymap(
        xkb_keymap_new_from_string(context.get(), text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                   XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    ASSERT_NE(keymap, nullptr);
    ASSERT_EQ(xkb_keymap_layout_get_name(keymap.get(), 0), nullptr);
    EXPECT_EQ(paint::vk_from_key(keymap.get(), 0, 47, Qt::Key_Semicolon, false, ";"), r.semicolon);
  }
}

// A key let go after the modifier that chose its code still reports the code
// of its press, and leaves the key table.
TEST_F(InputTest, AReleaseReportsTheCodeOfItsPress) {
  HWND w = top(0, 0, 50, 50);
  paint::pump_messages();
  paint::clear_key_state();
  message_log().clear();
  const quint32 ssharp_key = 20;  // AltGr+ß types "\" on a German layout
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Backslash, Qt::GroupSwitchModifier, ssharp_key, 0, 0, "\\");
  QCoreApplication::sendEvent(widget_of(w), &press);
  EXPECT_LT(GetKeyState(226), 0);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_ssharp, Qt::NoModifier, ssharp_key, 0, 0, "ß");
  QCoreApplication::sendEvent(widget_of(w), &release);
  EXPECT_GE(GetKeyState(226), 0);
  paint::pump_messages();
  auto got = log_of({WM_KEYDOWN, WM_KEYUP});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].w, WPARAM(226));
  EXPECT_EQ(got[1].msg, UINT(WM_KEYUP));
  EXPECT_EQ(got[1].w, WPARAM(226));
}

TEST_F(InputTest, InputMethodResultArrivesOnceAsText) {
  HWND w = top(0, 0, 50, 50);
  paint::pump_messages();
  std::string read, cut;
  paint::set_message_hook([&](MSG& m, bool& handled) {
    if (m.message != WM_IME_COMPOSITION || !(m.lParam & GCS_RESULTSTR)) return;
    HIMC imc = ImmGetContext(m.hwnd);
    char buf[1035];
    LONG n = ImmGetCompositionStringA(imc, GCS_RESULTSTR, buf, 1034);
    read.assign(buf, std::size_t(n));
    char small[4];
    n = ImmGetCompositionStringA(imc, GCS_RESULTSTR, small, 4);
    cut.assign(small, std::size_t(n));
    ImmReleaseContext(m.hwnd, imc);
    handled = true;
  });
  message_log().clear();
  QInputMethodEvent preedit(QString::fromUtf8("にほ"), {});
  QCoreApplication::sendEvent(widget_of(w), &preedit);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("日本語"));
  QCoreApplication::sendEvent(widget_of(w), &commit);
  paint::pump_messages();
  EXPECT_EQ(read, "日本語");
  EXPECT_EQ(cut, "日") << "cut at a character boundary";
  auto got = log_of({WM_IME_COMPOSITION, WM_CHAR});
  ASSERT_EQ(got.size(), 1u) << "the preedit message reaches the window, the result none, and no WM_CHAR";
  EXPECT_EQ(got[0].l & GCS_RESULTSTR, 0);
}

TEST_F(InputTest, InputMethodResultLeftToTheDefaultProcedureBecomesCharacters) {
  HWND w = top(0, 0, 50, 50);
  paint::pump_messages();
  message_log().clear();
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("aé"));
  QCoreApplication::sendEvent(widget_of(w), &commit);
  paint::pump_messages();
  auto chars = log_of({WM_CHAR});
  ASSERT_EQ(chars.size(), 3u);  // one per UTF-8 byte
  EXPECT_EQ(chars[0].w, WPARAM('a'));
  EXPECT_EQ(chars[1].w, WPARAM(0xC3));
  EXPECT_EQ(chars[2].w, WPARAM(0xA9));
}

}  // namespace

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/gui/drop.h"

namespace {

class DropTest : public gui_fixture {};

TEST_F(DropTest, LocalFilesDroppedOnAnAcceptingWindowArePostedInOrder) {
  HWND t = top(0, 0, 100, 100);
  HWND c = child(t, 10, 10, 50, 50);
  DragAcceptFiles(t, TRUE);
  paint::pump_messages();
  message_log().clear();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/b.png"), QUrl("http://example.invalid/x.png"),
                QUrl::fromLocalFile(QString::fromUtf8("/tmp/日本.kvi"))});
  // Dropped over a child: the top-level window that accepts files gets it.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget_of(c), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop_event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget_of(c), &drop_event);
  paint::pump_messages();
  auto got = log_of({WM_DROPFILES});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, t);
  auto drop = reinterpret_cast<HDROP>(got[0].w);
  ASSERT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  char buf[1024];
  EXPECT_EQ(DragQueryFileA(drop, 0, buf, sizeof buf), 10u);
  EXPECT_STREQ(buf, "/tmp/b.png");
  EXPECT_EQ(DragQueryFileA(drop, 1, nullptr, 0), 15u);
  char small[8];
  EXPECT_EQ(DragQueryFileA(drop, 1, small, sizeof small), 5u) << "cut before the first character that does not fit";
  EXPECT_STREQ(small, "/tmp/");
  EXPECT_EQ(DragQueryFileA(drop, 2, buf, sizeof buf), 0u);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 0u);
}

}  // namespace
