// The message model: posting and sending, dead handles, the idle step, timers,
// focus, window positions and painting.
#include <atomic>
#include <chrono>
#include <thread>

#include "gui_test_util.h"
#include "platform/core/clock.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window_styles.h"

using namespace kvtest;

namespace {

class MessageTest : public gui_fixture {};

// Keeps only the message numbers, in log order, so a test can compare a whole sequence with one
// vector. Windows and parameters are lost; tests that need them read the log entries themselves.
std::vector<UINT> messages_of(const std::vector<logged>& log) {
  std::vector<UINT> out;
  for (const logged& m : log) out.push_back(m.msg);
  return out;
}

TEST_F(MessageTest, SentMessagesRunAtOncePostedOnesInOrder) {
  HWND w = top(0, 0, 50, 40);
  paint::pump_messages();
  message_log().clear();
  EXPECT_TRUE(PostMessageA(w, WM_USER + 1, 1, 0));
  // A send runs the window procedure before it returns, so this message is logged while WM_USER +
  // 1 still waits in the queue. That is why the check before pumping finds WM_USER + 2 alone.
  EXPECT_EQ(SendMessageA(w, WM_USER + 2, 2, 0), 0);
  EXPECT_TRUE(PostMessageA(w, WM_USER + 3, 3, 0));
  EXPECT_EQ(messages_of(log_of({WM_USER + 1, WM_USER + 2, WM_USER + 3})), std::vector<UINT>{WM_USER + 2});
  paint::pump_messages();
  // The two posted messages keep their order of posting behind the sent one, although the send
  // came between them.
  EXPECT_EQ(messages_of(log_of({WM_USER + 1, WM_USER + 2, WM_USER + 3})),
            (std::vector<UINT>{WM_USER + 2, WM_USER + 1, WM_USER + 3}));
}

TEST_F(MessageTest, DeadHandleIsIgnoredAndNeverReused) {
  HWND a = top(0, 0, 30, 30);
  EXPECT_TRUE(PostMessageA(a, WM_USER, 0, 0));  // waits in the queue while a dies
  ASSERT_TRUE(DestroyWindow(a));
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(PostMessageA(a, WM_USER + 1, 0, 0));
  EXPECT_EQ(SendMessageA(a, WM_USER + 2, 0, 0), 0);
  EXPECT_FALSE(DestroyWindow(a));
  // Clearing after the destroy leaves only what the pump delivers, so an empty result shows that
  // the message queued before the death was dropped as well.
  message_log().clear();
  paint::pump_messages();
  EXPECT_TRUE(log_of({WM_USER, WM_USER + 1, WM_USER + 2}).empty());
  // A window of the same size made right after the death is the likeliest one to get the old value
  // back. If it did, code still holding the dead handle would reach the new window.
  HWND b = top(0, 0, 30, 30);
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindow(a));
}

TEST_F(MessageTest, DestroySendsDestroyToParentThenChildren) {
  HWND t = top(0, 0, 60, 60);
  HWND c = child(t, 5, 5, 10, 10);
  message_log().clear();
  // Destroying the parent takes the child with it. The parent hears WM_DESTROY first, so its
  // handler can run before the child has had its own.
  DestroyWindow(t);
  auto d = log_of({WM_DESTROY});
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].hwnd, t);
  EXPECT_EQ(d[1].hwnd, c);
  EXPECT_FALSE(IsWindow(c));
}

TEST_F(MessageTest, PostFromAnotherThreadWakesTheLoopInOrder) {
  HWND w = top(0, 0, 30, 30);
  paint::pump_messages();
  message_log().clear();
  constexpr int n = 200;
  // Only w is captured; n is a constant and needs no capture.
  std::thread poster([w] {
    for (int i = 0; i < n; ++i) PostMessageA(w, WM_APP, WPARAM(i), 0);
  });
  int seen = 0;
  // The condition counts the log afresh each time and keeps the loop going while fewer than 200
  // messages have arrived. A post that failed to wake a waiting loop would leave it stuck here.
  paint::run_message_loop([&] { return (seen = int(log_of({WM_APP}).size())) < n; }, false);
  poster.join();
  auto got = log_of({WM_APP});
  ASSERT_EQ(got.size(), std::size_t(n));
  // Each message carries its loop index in wParam, so entry i must hold i. A lost, doubled or
  // swapped message shows up at its place.
  for (int i = 0; i < n; ++i) EXPECT_EQ(got[std::size_t(i)].w, WPARAM(i));
}

TEST_F(MessageTest, MessageHookSeesQueuedMessagesFirstAndMayHandleThem) {
  HWND w = top(0, 0, 30, 30);
  paint::pump_messages();
  message_log().clear();
  std::vector<UINT> hooked;
  paint::set_message_hook([&](MSG& m, bool& handled) {
    hooked.push_back(m.message);
    // Setting handled keeps WM_USER + 1 from the window procedure. The hook therefore records both
    // messages while the log holds only WM_USER + 2.
    handled = m.message == WM_USER + 1;
  });
  PostMessageA(w, WM_USER + 1, 0, 0);
  PostMessageA(w, WM_USER + 2, 0, 0);
  paint::pump_messages();
  EXPECT_EQ(hooked, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
  EXPECT_EQ(messages_of(log_of({WM_USER + 1, WM_USER + 2})), std::vector<UINT>{WM_USER + 2});
}

// The idle step runs each time the queue is found empty, again at once while
// it leaves done false, and the loop waits only once it is done.
TEST_F(MessageTest, IdleRunsWhenTheQueueDrainsAndRepeatsWhileNotDone) {
  HWND w = top(0, 0, 30, 30);
  paint::pump_messages();
  message_log().clear();
  std::vector<std::string> events;
  int idle_calls = 0;
  paint::set_message_hook([&](MSG& m, bool&) {
    // Numbers below WM_USER belong to the system and may turn up at times the test does not
    // control, so they are left out of the events.
    if (m.message >= WM_USER) events.push_back("msg" + std::to_string(m.message - WM_USER));
  });
  paint::set_idle_hook([&](bool& done) {
    ++idle_calls;
    events.push_back("idle");
    // Calls 1 and 2 leave done false and so are repeated at once. Call 3 sets it, and without the
    // post below the next handle_message would wait with nothing to wake it.
    done = idle_calls >= 3;
    if (done) PostMessageA(w, WM_USER + 2, 0, 0);  // ends the wait that follows
  });
  PostMessageA(w, WM_USER + 1, 0, 0);
  // Each call handles one message or runs one idle step. Six calls give msg1, three idles, msg2
  // (posted by the third idle) and a fourth idle once the queue is empty again.
  for (int i = 0; i < 6; ++i) paint::handle_message();
  EXPECT_EQ(events, (std::vector<std::string>{"msg1", "idle", "idle", "idle", "msg2", "idle"}));
}

// Drawing on a window's DC is no message: an idle step that draws and says it
// is done waits for the next real message instead of running again at once.
TEST_F(MessageTest, IdleThatDrawsOnAWindowWaitsForTheNextMessage) {
  HWND w = top(0, 0, 30, 30);
  ShowWindow(w, SW_SHOW);
  paint::pump_messages();
  std::vector<std::string> events;
  std::thread poster;
  paint::set_message_hook([&](MSG& m, bool&) {
    if (m.message >= WM_USER) events.push_back("msg" + std::to_string(m.message - WM_USER));
  });
  paint::set_idle_hook([&](bool& done) {
    events.push_back("idle");
    HDC dc = GetDC(w);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 20, 20);
    ReleaseDC(w, dc);
    done = true;
    // The next message comes from elsewhere, while the loop waits.
    if (!poster.joinable())
      poster = std::thread([w] {
        // The pause gives the loop time to start waiting, so the post has to wake it rather than
        // be found already queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageA(w, WM_USER + 2, 0, 0);
      });
  });
  PostMessageA(w, WM_USER + 1, 0, 0);
  // The third call tells the cases apart: if the drawing counted as a message, it would run the
  // idle step again and log "idle" instead of "msg2".
  for (int i = 0; i < 3; ++i) paint::handle_message();
  // The thread is started by the first idle step, so it can be joined only because that step has
  // run. Joining before the function ends matters, since destroying a joinable std::thread
  // terminates the program.
  poster.join();
  EXPECT_EQ(events, (std::vector<std::string>{"msg1", "idle", "msg2"}));
}

TEST_F(MessageTest, TimersAreCoalescedAndComeAfterQueuedMessages) {
  HWND w = top(0, 0, 30, 30);
  paint::pump_messages();
  message_log().clear();
  ASSERT_EQ(SetTimer(w, 7, 10, nullptr), UINT_PTR(7));
  // Let the timer fire several times without taking messages.
  auto start = std::chrono::steady_clock::now();
  // With a 10 ms period the timer can run out about eight times in 80 ms. Handling Qt events lets
  // that happen without taking anything from the message queue.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(80))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  PostMessageA(w, WM_USER, 0, 0);
  MSG m;
  std::vector<UINT> order;
  // The post was made after the timer had run out, yet it must come out first: a timer message is
  // handed over only when no posted message waits. Dispatching sends both to the recording
  // procedure, so the log can be counted afterwards.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_TIMER || m.message == WM_USER) order.push_back(m.message);
    DispatchMessageA(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_TIMER}));
  auto timers = log_of({WM_TIMER});
  // All the expiries in the 80 ms collapse into one pending message instead of one for each
  // period.
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].w, WPARAM(7));
  EXPECT_TRUE(KillTimer(w, 7));
  // The first call removed the timer, so the second finds none and reports failure.
  EXPECT_FALSE(KillTimer(w, 7));
}

std::vector<UINT_PTR> g_timer_ids;
// A timer callback is a plain function pointer and cannot capture, so the ids go to a global that
// the test clears before use.
void timer_callback(HWND, UINT msg, UINT_PTR id, DWORD) {
  if (msg == WM_TIMER) g_timer_ids.push_back(id);
}

TEST_F(MessageTest, WindowlessTimerGetsAFreshIdAndItsCallback) {
  g_timer_ids.clear();
  UINT_PTR id = SetTimer(nullptr, 99, 10, timer_callback);
  ASSERT_NE(id, 0u);
  UINT_PTR second = SetTimer(nullptr, 99, 10, timer_callback);
  EXPECT_NE(second, id);  // the caller's id is ignored
  // This timer is stopped before any events are handled, so the first id recorded has to be that
  // of the other timer.
  KillTimer(nullptr, second);
  auto start = std::chrono::steady_clock::now();
  // Handling Qt events lets the timer run out, and pumping dispatches its message to the callback.
  // The five-second limit turns a timer that never fires into a failed assertion instead of a
  // hang.
  while (g_timer_ids.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    paint::pump_messages();
  }
  // Stopped before the assertions, because a failing ASSERT leaves the function at once and would
  // leave the timer running.
  KillTimer(nullptr, id);
  ASSERT_FALSE(g_timer_ids.empty());
  EXPECT_EQ(g_timer_ids[0], id);
}

TEST_F(MessageTest, MessageTimeUsesTheClockOfTimeGetTime) {
  HWND w = top(0, 0, 30, 30);
  paint::pump_messages();
  DWORD before = timeGetTime();
  PostMessageA(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  DWORD after = timeGetTime();
  EXPECT_EQ(GetMessageTime(), m.time);
  // Comparing differences in DWORD arithmetic survives the wrap of the millisecond counter. With
  // before at 0xFFFFFFF0 and a message time of 5 the difference is 21, while a plain comparison
  // would call the message older.
  EXPECT_LE(DWORD(m.time - before), DWORD(after - before));
}

TEST_F(MessageTest, FocusChangeTellsBothWindowsInOrder) {
  HWND t = top(0, 0, 100, 100);
  HWND a = child(t, 0, 0, 20, 20);
  HWND b = child(t, 30, 0, 20, 20);
  // Starting without focus makes SetFocus(a) produce a single WM_SETFOCUS, with no window losing
  // it. The move to b then adds two messages, which gives three in all.
  SetFocus(nullptr);
  message_log().clear();
  SetFocus(a);
  SetFocus(b);
  SetFocus(b);  // no change, no messages
  auto f = log_of({WM_SETFOCUS, WM_KILLFOCUS});
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0].msg, UINT(WM_SETFOCUS));
  EXPECT_EQ(f[0].hwnd, a);
  EXPECT_EQ(f[1].msg, UINT(WM_KILLFOCUS));
  EXPECT_EQ(f[1].hwnd, a);
  // wParam names the other window in the change: the one gaining the focus in WM_KILLFOCUS, the
  // one losing it in WM_SETFOCUS.
  EXPECT_EQ(f[1].w, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(f[2].msg, UINT(WM_SETFOCUS));
  EXPECT_EQ(f[2].hwnd, b);
  EXPECT_EQ(f[2].w, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(GetFocus(), b);
}

TEST_F(MessageTest, WindowPosChangedOnlyOnChange) {
  HWND t = top(0, 0, 100, 100);
  HWND c = child(t, 10, 10, 20, 20);
  // flags_set lists bits that must be present in the reported flags, not the full value. Zero
  // there checks no flag at all.
  struct step {
    const char* what;
    std::function<void()> act;
    bool expect_message;
    UINT flags_set;
  };
  // The steps build on each other and must keep their order. The resize, for example, passes x =
  // 12 because the move left the child there, so only the width differs.
  std::vector<step> steps = {
      {"same bounds", [&] { MoveWindow(c, 10, 10, 20, 20, TRUE); }, false, 0},
      {"move", [&] { MoveWindow(c, 12, 10, 20, 20, TRUE); }, true, SWP_NOSIZE},
      {"resize", [&] { MoveWindow(c, 12, 10, 25, 20, TRUE); }, true, SWP_NOMOVE},
      {"hide", [&] { ShowWindow(c, SW_HIDE); }, true, SWP_HIDEWINDOW},
      {"hide again", [&] { ShowWindow(c, SW_HIDE); }, false, 0},
      {"show", [&] { ShowWindow(c, SW_SHOW); }, true, SWP_SHOWWINDOW},
      {"zero size is legal", [&] { SetWindowPos(c, nullptr, -100, -100, 0, 0, SWP_NOZORDER); }, true, 0},
  };
  for (const step& s : steps) {
    message_log().clear();
    s.act();
    auto got = log_of({WM_WINDOWPOSCHANGED});
    // The exact count also catches a change that is reported twice.
    EXPECT_EQ(got.size(), s.expect_message ? 1u : 0u) << s.what;
    if (!got.empty()) {
      EXPECT_EQ(got[0].hwnd, c) << s.what;
      EXPECT_EQ(got[0].pos_flags & s.flags_set, s.flags_set) << s.what;
    }
  }
  RECT r;
  // A client rectangle starts at 0,0, so right and bottom are its width and height. Both being
  // zero shows that the last step's empty size was really kept and not raised to some minimum.
  GetClientRect(c, &r);
  EXPECT_EQ(r.right, 0);
  EXPECT_EQ(r.bottom, 0);
}

TEST_F(MessageTest, InvalidationPaintsOnceAndErasesInBeginPaint) {
  HWND t = top(0, 0, 80, 60);
  paint::pump_messages();
  message_log().clear();
  RECT r{5, 5, 20, 20};
  InvalidateRect(t, &r, TRUE);
  // The second call merges into the area already pending. Its FALSE must not cancel the erase that
  // the first call asked for.
  InvalidateRect(t, &r, FALSE);
  paint::pump_messages();
  EXPECT_EQ(messages_of(log_of({WM_ERASEBKGND, WM_PAINT})), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}))
      << "WM_PAINT is dispatched and its BeginPaint sends WM_ERASEBKGND";
  message_log().clear();
  paint::pump_messages();
  EXPECT_TRUE(log_of({WM_PAINT}).empty());
}

TEST_F(MessageTest, ResizeKeepsTopLeftContentAndInvalidatesTheClient) {
  HWND t = top(0, 0, 40, 30);
  HWND c = child(t, 0, 0, 20, 20);
  // Paints pending from creation are dealt with first; otherwise a later one could erase the pixel
  // set below.
  paint::pump_messages();
  HDC dc = GetDC(c);
  SetPixel(dc, 3, 4, RGB(10, 20, 30));
  ReleaseDC(c, dc);
  message_log().clear();
  MoveWindow(c, 0, 0, 30, 25, TRUE);
  dc = GetDC(c);
  // The pixel lies inside both the old and the new size, so growing the window must carry it over.
  EXPECT_EQ(GetPixel(dc, 3, 4), RGB(10, 20, 30));
  ReleaseDC(c, dc);
  RECT u;
  EXPECT_TRUE(GetUpdateRect(c, &u, FALSE));
  // The update area is the whole new 30 by 25 client, not just the strips that were added to 20 by
  // 20.
  EXPECT_EQ(u.right, 30);
  EXPECT_EQ(u.bottom, 25);
  // Shrinking uncovers part of the parent, which is invalidated too.
  ValidateRect(t, nullptr);
  // Going from 30 by 25 to 10 by 10 uncovers an L-shaped area of the parent. Its bounding box
  // reaches 30 and 25, and since the parent was validated just before, this can only come from the
  // shrink.
  MoveWindow(c, 0, 0, 10, 10, TRUE);
  EXPECT_TRUE(GetUpdateRect(t, &u, FALSE));
  EXPECT_EQ(u.right, 30);
  EXPECT_EQ(u.bottom, 25);
  paint::pump_messages();
  EXPECT_FALSE(GetUpdateRect(c, &u, FALSE));
}

// A subclass chains to the previous procedure.
WNDPROC g_prev_proc = nullptr;
// Answers WM_USER + 5 itself and hands the rest on. Chaining goes through CallWindowProcA, as
// Windows requires for a procedure taken from GWLP_WNDPROC.
LRESULT subclass_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 5) return 55;
  return CallWindowProcA(g_prev_proc, h, msg, w, l);
}

TEST_F(MessageTest, WindowProcedureCanBeSubclassed) {
  HWND t = top(0, 0, 30, 30);
  // The swap returns the procedure it replaces, and subclass_proc has nothing to chain to until
  // that is stored.
  g_prev_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(t, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
  ASSERT_EQ(g_prev_proc, &recording_proc);
  message_log().clear();
  EXPECT_EQ(SendMessageA(t, WM_USER + 5, 0, 0), 55);
  SendMessageA(t, WM_USER + 6, 0, 0);
  // The whole log is compared, not a filtered part: WM_USER + 5 stops in the subclass, and only
  // WM_USER + 6 reaches the recorder.
  EXPECT_EQ(messages_of(message_log()), std::vector<UINT>{WM_USER + 6});
  SetWindowLongPtrA(t, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(t, GWLP_USERDATA), 1234);
}

TEST_F(MessageTest, TextsTreeAndRegistry) {
  HWND t = CreateWindowExA(0, recording_class(), "KorvelPaintRecorder", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                           nullptr, nullptr);
  HWND c = child(t, 0, 0, 5, 5);
  EXPECT_EQ(FindWindowA(nullptr, "KorvelPaintRecorder"), t);
  EXPECT_EQ(FindWindowA(nullptr, "nobody"), nullptr);
  EXPECT_EQ(GetParent(c), t);
  EXPECT_EQ(GetAncestor(c, GA_ROOT), t);
  char buf[8];
  // Eight bytes hold seven characters and the terminator; the returned length leaves the
  // terminator out.
  EXPECT_EQ(GetWindowTextA(t, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "KorvelP");
  SetWindowTextA(t, "日本");  // 6 bytes: a cut never splits a character
  // Five bytes leave four for text. The first character takes three and the second would need six
  // in all, so only the first is copied.
  char small[5];
  EXPECT_EQ(GetWindowTextA(t, small, sizeof small), 3);
  EXPECT_STREQ(small, "日");
  EXPECT_EQ(GetClassNameA(c, buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "KvTestW");
  int count = 0;
  // A lambda without captures converts to the callback pointer, so the counter travels through the
  // LPARAM. Returning TRUE keeps the enumeration going.
  EnumWindows([](HWND, LPARAM l) -> BOOL { ++*reinterpret_cast<int*>(l); return TRUE; }, reinterpret_cast<LPARAM>(&count));
  EXPECT_GE(count, 1);
  // The length of 3 covers the letters without the terminator. The cast is needed because lpData
  // is not const.
  COPYDATASTRUCT cd{7, 3, const_cast<char*>("abc")};
  message_log().clear();
  SendMessageA(t, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd));
  ASSERT_EQ(log_of({WM_COPYDATA}).size(), 1u);
  DestroyWindow(t);
}

}  // namespace

namespace {

class ActivationTest : public gui_fixture {};

TEST_F(ActivationTest, ActivationMovesBetweenTopLevelWindows) {
  HWND a = top(0, 0, 40, 40);
  HWND b = top(50, 0, 40, 40);
  // With a active first, activating b has a window to deactivate, which gives the pair of messages
  // checked below.
  SetForegroundWindow(a);
  paint::pump_messages();
  message_log().clear();
  SetForegroundWindow(b);
  paint::pump_messages();
  auto got = log_of({WM_ACTIVATE});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, a);
  // The state sits in the low word; the high word tells whether the window is minimized and is
  // left out of the comparison.
  EXPECT_EQ(LOWORD(got[0].w), WA_INACTIVE);
  EXPECT_EQ(got[1].hwnd, b);
  EXPECT_EQ(LOWORD(got[1].w), WA_ACTIVE);
  EXPECT_EQ(got[1].l, reinterpret_cast<LPARAM>(a));
  EXPECT_EQ(GetActiveWindow(), b);
  // Front to back: the active window first.
  std::vector<HWND> order;
  EnumWindows([](HWND h, LPARAM l) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&order));
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], b);
}

TEST_F(ActivationTest, ANoActivateWindowComesToTheFrontWithoutTakingTheActivation) {
  HWND a = top(0, 0, 40, 40);
  SetForegroundWindow(a);
  paint::pump_messages();
  ASSERT_EQ(GetActiveWindow(), a);
  HWND popup = CreateWindowExA(WS_EX_NOACTIVATE | WS_EX_TOPMOST, recording_class(), "popup", WS_POPUP, 60, 0, 30,
                               30, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(popup);
  message_log().clear();
  // As a popup is shown: made visible, then brought forward.
  ShowWindow(popup, SW_SHOW);
  SetForegroundWindow(popup);
  paint::pump_messages();
  EXPECT_TRUE(IsWindowVisible(popup));
  // Coming to the front and being active are separate here: the popup leads the enumeration below
  // while a stays active and no WM_ACTIVATE is logged.
  EXPECT_EQ(GetActiveWindow(), a);
  EXPECT_TRUE(log_of({WM_ACTIVATE}).empty());
  std::vector<HWND> order;
  EnumWindows([](HWND h, LPARAM l) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&order));
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order[0], popup);
  DestroyWindow(popup);
}

}  // namespace

namespace {

// Calls DestroyWindow from inside the destruction, where it must fail instead of starting a second
// round. It logs WM_DESTROY by hand because windows of this class do not use the recording
// procedure.
LRESULT self_destroying_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_DESTROY) {
    EXPECT_FALSE(DestroyWindow(h)) << "already on its way";
    kvtest::message_log().push_back(kvtest::logged{h, msg, w, l});
  }
  return DefWindowProcA(h, msg, w, l);
}

class DestroyTest : public gui_fixture {};

TEST_F(DestroyTest, DestroyingAgainFromWmDestroyIsHarmless) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = self_destroying_proc;
  wc.lpszClassName = "KvSelfDestroying";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "KvSelfDestroying", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(DestroyWindow(h));
  // The refused inner call must not stop the outer one: the handle is dead afterwards and
  // WM_DESTROY came exactly once.
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(log_of({WM_DESTROY}).size(), 1u);
  // WM_CLOSE's default destroys the window.
  HWND t = top(0, 0, 10, 10);
  PostMessageA(t, WM_CLOSE, 0, 0);
  paint::pump_messages();
  EXPECT_FALSE(IsWindow(t));
}

}  // namespace

namespace {

class LockTest : public gui_fixture {};

// There is one lock for all windows. While a holds it, b is refused; passing null releases it, and
// b can then take it. The last call releases it again, so that no lock outlives the test.
TEST_F(LockTest, OneWindowTreeIsLockedAtATime) {
  HWND a = top(0, 0, 20, 20);
  HWND b = top(30, 0, 20, 20);
  EXPECT_TRUE(LockWindowUpdate(a));
  EXPECT_FALSE(widget_of(a)->updatesEnabled());
  EXPECT_FALSE(LockWindowUpdate(b));
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_TRUE(widget_of(a)->updatesEnabled());
  EXPECT_TRUE(LockWindowUpdate(b));
  EXPECT_TRUE(LockWindowUpdate(nullptr));
}

}  // namespace
