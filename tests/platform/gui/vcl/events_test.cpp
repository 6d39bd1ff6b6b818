// The event orders the program depends on, one scenario per rule: menu
// clicks, combo box changes, modal forms, closing, exceptions in handlers;
// and the timer, dialog and message-box behaviour around them.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <string>
#include <vector>

#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "vcl_test_util.h"



namespace {

// Forms created with Application as owner may be left standing at the end of a test; TearDown
// deletes whatever Screen still lists.
class EventsTest : public kvtest::vcl_fixture {
protected:
  void TearDown() override {
    // Deleting a form takes it off Screen's list, so going from the last to the first keeps the
    // remaining indexes valid. The test body's locals are gone by now: a form left for this loop
    // must have no OnDestroy handler that captures them.
    for (int i = Screen->FormCount() - 1; i >= 0; --i) delete Screen->Forms(i);
    vcl_fixture::TearDown();
  }
  // The active popup is the innermost one, so once a submenu is open this returns the submenu. It
  // is null when nothing is open or the popup is not a menu.
  static QMenu* open_menu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  static void key(QWidget* w, int k) { kvtest::key_to(w, k); }
};

// Chooses the item at row `index` (separators count) of the open popup.
void choose(QMenu* m, int index) {
  // Making the action active only highlights it; the Return key is what chooses it.
  m->setActiveAction(m->actions().at(index));
  kvtest::key_to(m, Qt::Key_Return);
}

TEST_F(EventsTest, MenuItemClickAlsoFiresWhenItsSubmenuOpens) {
  std::vector<std::string> seq;
  TPopupMenu menu(nullptr);
  // The handler looks its item up again by position because parent has a deduced type and cannot
  // be named inside its own initialiser.
  auto* parent = add_menu_item(menu.Items(), "&Recent", [&](TObject*) {
    seq.push_back("parent click");
    // A dynamic submenu: filled as it opens.
    TMenuItem* p = static_cast<TMenuItem*>(menu.Items()->Items(0));
    p->Clear();
    add_menu_item(p, "b.kvi", [&](TObject*) { seq.push_back("b.kvi"); });
  });
  // An item without children has no submenu to open. This one gives the Right key something to
  // open, and the handler clears it before the submenu is shown.
  add_menu_item(parent, "placeholder", nullptr);
  // Popup does not return until the menu closes, so the input has to be arranged beforehand and
  // runs while the menu is open.
  kvtest::later act([&] {
    QMenu* m = open_menu();
    ASSERT_NE(m, nullptr);
    m->setActiveAction(m->actions().at(0));
    key(m, Qt::Key_Right);  // opens the submenu
    QMenu* sub = open_menu();
    ASSERT_NE(sub, nullptr);
    // A single entry shows that the parent's handler ran before the submenu appeared: the
    // placeholder is gone and the new item is there.
    ASSERT_EQ(sub->actions().size(), 1);
    EXPECT_EQ(sub->actions().at(0)->text().toStdString(), "b.kvi");
    choose(sub, 0);
  });
  menu.Popup(10, 10);
  seq.push_back("popup returned");
  // The choice only queues the item's click; it runs here, which is why "popup returned" comes
  // before "b.kvi" in the sequence.
  pump();
  EXPECT_EQ(seq, (std::vector<std::string>{"parent click", "popup returned", "b.kvi"}));
}

TEST_F(EventsTest, ChosenItemClickRunsAfterTheMenuHasClosedAndPopupReturned) {
  std::vector<std::string> seq;
  auto* menu = new TPopupMenu(nullptr);
  menu->OnPopup = [&](TObject*) { seq.push_back("popup"); };
  add_menu_item(menu->Items(), "First", [&](TObject*) { seq.push_back("first"); });
  add_menu_item(menu->Items(), "-", nullptr);
  auto* second = add_menu_item(menu->Items(), "Second", [&](TObject*) {
    // Looking for an open popup from inside the handler records whether the menu had really closed
    // by the time the click ran.
    seq.push_back(std::string("second, menu open: ") + (open_menu() ? "yes" : "no"));
  });
  second->SetShortCutText("Ctrl+S");
  int idles = 0;
  Application->OnIdle = [&](TObject*, bool&) { ++idles; };
  kvtest::later act([&] {
    QMenu* m = open_menu();
    ASSERT_NE(m, nullptr);
    // The shortcut text travels in the action's text after a tab, which Qt menus show as a
    // separate column.
    EXPECT_EQ(m->actions().at(2)->text().toStdString(), "Second\tCtrl+S");
    EXPECT_TRUE(m->actions().at(1)->isSeparator());
    choose(m, 2);
  });
  menu->Popup(20, 20);
  seq.push_back("returned");
  EXPECT_EQ(idles, 0) << "no idle while the menu is open";
  // One turn of the loop is enough to run the queued click, and it comes before the menu is
  // deleted below.
  Application->HandleMessage();
  EXPECT_EQ(seq, (std::vector<std::string>{"popup", "returned", "second, menu open: no"}));
  delete menu;
}

TEST_F(EventsTest, ComboBoxChangesFromCodeNeverFireOnChangeUserChoicesDo) {
  auto* form = new TForm(Application);
  auto* combo = new TComboBox(form);
  combo->SetParent(form);
  combo->SetStyle(csDropDownList);
  for (const char* s : {"normal", "multiply", "screen"}) combo->Items()->Add(s);
  int changes = 0;
  combo->OnChange = [&](TObject*) { ++changes; };
  form->Show();
  pump();
  combo->SetItemIndex(1);
  // In a drop-down list, setting the text selects the matching item, so the index goes from 1 to
  // 2. The pump that follows would let a late notification be counted.
  combo->SetText("screen");
  pump();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(combo->ItemIndex(), 2);
  auto* qc = qobject_cast<QComboBox*>(paint::vcl::hosted_widget(combo));
  ASSERT_NE(qc, nullptr);
  EXPECT_EQ(qc->currentIndex(), 2);
  // The user picks with the keyboard.
  kvtest::key_to(qc, Qt::Key_Up);
  pump();
  // Up moves the choice from index 2 to 1. The count of 1 belongs to this key alone, since the two
  // changes from code left it at 0.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->Text(), "multiply");

  // An editable one: typing is a change, setting the text is not.
  auto* edit = new TComboBox(form);
  edit->SetParent(form);
  int edits = 0;
  // Assigned before SetText on purpose: the final count of 1 then shows that the typed 3 was
  // reported and the earlier "12" was not.
  edit->OnChange = [&](TObject*) { ++edits; };
  edit->SetText("12");
  // The style is left at its default here, which gives the Qt combo box a line edit; a drop-down
  // list would have none.
  ASSERT_NE(qobject_cast<QComboBox*>(paint::vcl::hosted_widget(edit))->lineEdit(), nullptr);
  QLineEdit* le = qobject_cast<QComboBox*>(paint::vcl::hosted_widget(edit))->lineEdit();
  EXPECT_EQ(le->text().toStdString(), "12");
  kvtest::key_to(le, Qt::Key_3, "3");
  pump();
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(edit->Text(), "123");

  // TEdit differs: programmatic changes fire too.
  auto* e = new TEdit(form);
  e->SetParent(form);
  int e_changes = 0;
  e->OnChange = [&](TObject*) { ++e_changes; };
  e->SetText("a");
  // Checked without a pump, so the edit's OnChange has to run inside SetText itself.
  EXPECT_EQ(e_changes, 1);
}

TEST_F(EventsTest, ShowModalKeepsIdleRunningAndEveryWayOfClosingGivesCancel) {
  auto* main = new TForm(Application);
  main->Show();
  auto* dlg = new TForm(Application);
  auto* ok = new TButton(dlg);
  ok->SetParent(dlg);
  ok->ModalResult = mrOk;
  ok->Default = true;
  auto* cancel = new TButton(dlg);
  cancel->SetParent(dlg);
  cancel->Cancel = true;
  cancel->ModalResult = mrCancel;
  cancel->SetTop(30);

  struct way {
    const char* name;
    std::function<void()> close;
    TModalResult expected;
  };
  // The same dialog is shown again for each entry, so a result left over from one round must not
  // leak into the next.
  std::vector<way> ways = {
      {"Close", [&] { dlg->Close(); }, mrCancel},
      {"posted WM_CLOSE", [&] { PostMessageA(dlg->Handle(), WM_CLOSE, 0, 0); }, mrCancel},
      {"title-bar close", [&] { paint::vcl::window_widget(dlg->Handle())->close(); }, mrCancel},
      {"Esc on the cancel button", [&] { PostMessageA(dlg->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }, mrCancel},
      {"button with ModalResult", [&] { ok->Click(); }, mrOk},
      {"Enter on the default button", [&] { PostMessageA(dlg->Handle(), WM_KEYDOWN, VK_RETURN, 0); }, mrOk},
  };
  for (const way& w : ways) {
    int idles = 0;
    bool main_enabled = true;
    // The handler refers to this round's w and counters, and is replaced before the dialog is
    // shown again. Closing on the third idle shows that idle runs inside the modal loop.
    Application->OnIdle = [&](TObject*, bool& done) {
      if (++idles == 3) {
        // Sampled while the dialog is up, because the main form is enabled again once ShowModal
        // returns.
        main_enabled = IsWindowEnabled(main->Handle());
        w.close();
      }
      // Never wait: a way that fails to close ends the loop with -1 instead of hanging.
      done = false;
      if (idles > 2000) dlg->ModalResult = -1;
    };
    TModalResult r = dlg->ShowModal();
    EXPECT_EQ(r, w.expected) << w.name;
    EXPECT_GE(idles, 3) << w.name;
    EXPECT_FALSE(main_enabled) << w.name << ": other forms take no input meanwhile";
    EXPECT_TRUE(IsWindowEnabled(main->Handle())) << w.name;
    EXPECT_FALSE(dlg->Visible()) << w.name;
  }
  // OnCloseQuery can refuse: the loop goes on until it agrees.
  int asked = 0;
  // The first request makes asked 1, and 1 > 1 refuses; the second makes it 2 and agrees.
  dlg->OnCloseQuery = [&](TObject*, bool& can) { can = ++asked > 1; };
  int idles = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    // The left operand is evaluated on each call, so idles goes up exactly once per idle. Close is
    // tried on idles 2 and 4: the first is refused, the second ends the loop.
    if (++idles == 2 || idles == 4) dlg->Close();
    if (idles > 2000) dlg->ModalResult = -1;
  };
  EXPECT_EQ(dlg->ShowModal(), mrCancel);
  EXPECT_EQ(asked, 2);
}

TEST_F(EventsTest, CloseRunsCloseQueryThenOnCloseThenHidesOrFrees) {
  std::vector<std::string> seq;
  auto* f = new TForm(Application);
  bool refuse = true;
  TCloseAction action = caHide;
  f->OnCloseQuery = [&](TObject*, bool& can) {
    seq.push_back("query");
    can = !refuse;
  };
  // The incoming action is logged before it is overwritten, so the sequence shows the form's
  // default and the test's own choice takes effect.
  f->OnClose = [&](TObject*, TCloseAction& a) {
    seq.push_back(std::string("close, default ") + (a == caHide ? "caHide" : "?"));
    a = action;
  };
  f->OnDestroy = [&](TObject*) { seq.push_back("destroy"); };
  f->Show();
  f->Close();
  // A refusal stops everything after the query: OnClose is not called and the form stays visible.
  EXPECT_EQ(seq, (std::vector<std::string>{"query"}));
  EXPECT_TRUE(f->Visible());
  refuse = false;
  action = caNone;
  f->Close();
  // With caNone the query agrees and OnClose runs, yet the form stays as it was.
  EXPECT_TRUE(f->Visible());
  action = caHide;
  PostMessageA(f->Handle(), WM_CLOSE, 0, 0);  // as the title bar's button does
  pump();
  EXPECT_FALSE(f->Visible());
  // The earlier rounds are dropped so that the final comparison covers the caFree close alone.
  seq.clear();
  f->Show();
  action = caFree;
  f->Close();
  // The form still exists when Close returns, so code that called Close can go on using it; the
  // pump below frees it and runs OnDestroy.
  EXPECT_EQ(Screen->FormCount(), 1) << "freed later, not inside Close";
  pump();
  EXPECT_EQ(Screen->FormCount(), 0);
  EXPECT_EQ(seq, (std::vector<std::string>{"query", "close, default caHide", "destroy"}));

  // Closing the main form ends the application's loop.
  auto* main = new TForm(Application);
  Application->MainForm = main;
  main->Show();
  // Posted before Run so that the loop finds it waiting. Run returns only because closing the main
  // form terminates the application.
  PostMessageA(main->Handle(), WM_CLOSE, 0, 0);
  Application->Run();
  EXPECT_TRUE(Application->Terminated);
  // Cleared so that Application does not keep pointing at a form that TearDown is about to delete.
  Application->MainForm = nullptr;
}

TEST_F(EventsTest, ExceptionEscapingAHandlerIsShownAndTheLoopGoesOn) {
  auto* f = new TForm(Application);
  auto* p = new TPanel(f);
  p->SetParent(f);
  f->Show();
  pump();
  struct thrower {
    std::function<void()> fn;
    std::string shown;
  };
  // The expected texts pin down the closing full stop: it is added where the message lacks one and
  // not doubled in "Done.". A thrown int carries no message, yet it still has to produce a box.
  std::vector<thrower> cases = {
      {[] { throw EConvertError("'x' is not a valid integer value"); }, "'x' is not a valid integer value."},
      {[] { throw Exception("Done."); }, "Done."},
      {[] { paint::throw_error("error"); }, "error."},
      {[] { throw paint::kv_bad_alloc(); }, "kv_bad_alloc."},
      {[] { throw 42; }, ""},
  };
  for (const thrower& c : cases) {
    kvtest::vcl_fixture::SetUp();  // fresh box log
    p->OnClick = [&](TObject*) { c.fn(); };
    // Each case clicks the same panel on the same form, so a loop or form broken by one exception
    // would fail the cases after it.
    kvtest::click(p->Handle(), 5, 5);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, c.shown);
    EXPECT_EQ(boxes()[0].caption, "KorvelPaint");
    EXPECT_EQ(boxes()[0].flags, UINT(MB_OK | MB_ICONERROR));
  }
  // From the idle: shown, and the next idle step starts over.
  boxes();
  // The last case above left a box in the log, which would spoil the count of 1 below.
  paint::test_hooks().message_box_log.clear();
  int idles = 0;
  Application->OnIdle = [&](TObject*, bool& done) {
    done = false;
    // Idle 1 throws, idle 2 does nothing and idle 3 terminates, so a count of 3 shows that the
    // exception did not end the loop.
    if (++idles == 1) throw EListError("List index out of bounds (3)");
    if (idles == 3) Application->Terminate();
  };
  Application->Run();
  EXPECT_EQ(idles, 3);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "List index out of bounds (3).");
}

TEST_F(EventsTest, TimerTicksFromTheLoopAndRestartsWhenItsIntervalChanges) {
  TTimer t(nullptr);
  t.SetInterval(10);
  int ticks = 0;
  t.OnTimer = [&](TObject*) {
    // The timer is switched off from within its own tick; the pump after the loop would expose a
    // further tick still waiting in the queue.
    if (++ticks == 3) t.SetEnabled(false);
  };
  while (ticks < 3) Application->HandleMessage();
  EXPECT_FALSE(t.Enabled());
  pump();
  EXPECT_EQ(ticks, 3);
  t.SetEnabled(true);
  // The interval changes while the timer is enabled, and the fourth tick has to arrive all the
  // same. The handler disables the timer only at exactly 3, so it keeps running for the next step.
  t.SetInterval(20);
  while (ticks < 4) Application->HandleMessage();
  t.OnTimer = [&](TObject*) { throw Exception("tick"); };
  while (boxes().empty()) Application->HandleMessage();
  EXPECT_EQ(boxes()[0].text, "tick.");

  // A timer that frees itself in its handler, which then still uses what it captured.
  auto* once = new TTimer(nullptr);
  once->SetInterval(10);
  std::string note = "ran";
  std::vector<std::string> out;
  // note is captured by value and so lives inside the handler. Deleting the timer destroys its
  // OnTimer, so reading note afterwards works only if the handler being run is kept alive
  // separately.
  once->OnTimer = [&out, note](TObject* s) {
    delete static_cast<TTimer*>(s);
    out.push_back(note);
  };
  while (out.empty()) Application->HandleMessage();
  EXPECT_EQ(out, (std::vector<std::string>{"ran"}));
}

// A box asked for after the program asked to end, as the settings written at
// exit do when one cannot be written: the box's loop does not meet the quit,
// which is queued again, with its code, once the box is answered.
TEST_F(EventsTest, AMessageBoxAfterAQuitIsAnsweredBeforeTheQuit) {
  PostQuitMessage(3);
  bool quit_in_box = false;
  // The hook plays the part of the box's own loop. PM_REMOVE takes messages out for good, so a
  // quit met here would be lost to the program's loop.
  paint::test_hooks().message_box = [&](const paint::message_box_call&) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) quit_in_box |= m.message == WM_QUIT;
    return IDOK;
  };
  EXPECT_EQ(Application->MessageBox("保存エラー", "KorvelPaint", MB_OK), IDOK);
  EXPECT_FALSE(quit_in_box);
  MSG m;
  // The exit code travels in the quit message's wParam; -1 remains if no quit arrives.
  int quit_code = -1;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message == WM_QUIT) quit_code = int(m.wParam);
  EXPECT_EQ(quit_code, 3);
}

TEST_F(EventsTest, MessageBoxesAndFileDialogsAreAnsweredByHooksAndLogged) {
  auto& h = paint::test_hooks();
  // The low four bits of the flags hold the button set, so the mask drops the icon: MB_YESNOCANCEL
  // | MB_ICONWARNING is 0x33, and 0x33 & 0x0F is 3, MB_YESNOCANCEL.
  h.message_box = [](const paint::message_box_call& c) { return (c.flags & 0x0F) == MB_YESNOCANCEL ? IDNO : IDOK; };
  EXPECT_EQ(Application->MessageBox("Save changes?", "KorvelPaint", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
  ShowMessage("hello");
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[1].caption, "KorvelPaint");
  EXPECT_EQ(boxes()[1].flags, UINT(MB_OK));
  // Without a hook and without a screen nothing blocks: the cancel-like answer.
  h.message_box = nullptr;
  EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_OKCANCEL), IDCANCEL);

  h.file_dialog = [](const paint::file_dialog_call& c, std::string& name, int& index) {
    EXPECT_TRUE(c.save);
    name = "/tmp/pictures/cat";
    // Filter indexes count from 1, so 2 selects the PSD entry, and the name without an extension
    // gets .psd.
    index = 2;
    return true;
  };
  TSaveDialog save(nullptr);
  save.Filter = "KorvelPaint (*.kvi)|*.kvi|PSD|*.psd;*.PSD";
  save.DefaultExt = "psd";
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, "/tmp/pictures/cat.psd");
  EXPECT_EQ(save.FilterIndex, 2);
  h.file_dialog = [](const paint::file_dialog_call&, std::string&, int&) { return false; };
  TOpenDialog open(nullptr);
  open.FileName = "keep";
  EXPECT_FALSE(open.Execute());
  // A cancelled dialog leaves the name it was given untouched.
  EXPECT_EQ(open.FileName, "keep");
  EXPECT_EQ(h.file_dialog_log.size(), 2u);
  // The filter alternates descriptions and patterns. Each pair becomes one Qt filter, with the
  // patterns in brackets and spaces in place of semicolons.
  EXPECT_EQ(paint::vcl::qt_name_filters(save.Filter),
            (std::vector<std::string>{"KorvelPaint (*.kvi) (*.kvi)", "PSD (*.psd *.PSD)"}));
  // The dot in the directory name does not count as an extension; only the last part of the path
  // is looked at.
  EXPECT_EQ(paint::vcl::with_default_ext("a.b/c", "kvi"), "a.b/c.kvi");
  EXPECT_EQ(paint::vcl::with_default_ext("x.png", "kvi"), "x.png");
  // A bare name takes the chosen type's extension; the default only where
  // that type names none; a typed extension stays.
  struct type_case {
    const char* name;
    int index;
    const char* want;
  };
  // Entry 3 lists two patterns and the first one, .jpg, wins. Entries 4 to 6 hold wildcards that
  // name no single extension, entry 7 has no pattern at all and index 9 lies past the end, so
  // these fall back to .bmp.
  const std::string filter = "psd|*.psd|kvi|*.kvi|jpeg|*.jpg;*.jpeg|all| *.* |none|*|wild|*.p?g|open";
  for (const type_case& c : {type_case{"/tmp/cat", 1, "/tmp/cat.psd"}, type_case{"/tmp/cat", 2, "/tmp/cat.kvi"},
                             type_case{"/tmp/cat", 3, "/tmp/cat.jpg"}, type_case{"/tmp/cat", 4, "/tmp/cat.bmp"},
                             type_case{"/tmp/cat", 5, "/tmp/cat.bmp"}, type_case{"/tmp/cat", 6, "/tmp/cat.bmp"},
                             type_case{"/tmp/cat", 7, "/tmp/cat.bmp"}, type_case{"/tmp/cat", 9, "/tmp/cat.bmp"},
                             type_case{"/tmp/cat.png", 2, "/tmp/cat.png"}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.index));
    h.file_dialog = [&c](const paint::file_dialog_call&, std::string& name, int& index) {
      name = c.name;
      index = c.index;
      return true;
    };
    // A new dialog for each case, so no file name or index carries over from the one before.
    TSaveDialog typed(nullptr);
    typed.Filter = filter;
    typed.DefaultExt = "bmp";
    ASSERT_TRUE(typed.Execute());
    EXPECT_EQ(typed.FileName, c.want);
  }
  // Without a default extension nothing is appended, whatever the type.
  h.file_dialog = [](const paint::file_dialog_call&, std::string& name, int& index) {
    name = "/tmp/cat";
    index = 2;
    return true;
  };
  TSaveDialog plain(nullptr);
  plain.Filter = filter;
  ASSERT_TRUE(plain.Execute());
  EXPECT_EQ(plain.FileName, "/tmp/cat");

  std::vector<std::string> opened;
  h.shell_execute = [&](const std::string& op, const std::string& f) { opened.push_back(op + " " + f); };
  ShellExecuteA(nullptr, "open", "/tmp/index.html", nullptr, nullptr, 1);
  EXPECT_EQ(opened, (std::vector<std::string>{"open /tmp/index.html"}));
}

TEST_F(EventsTest, WaitCursorShowsOnlyAfterTheDelay) {
  std::uint32_t now = 1000;
  // Time moves only when the test changes now, so the delay is checked without waiting.
  paint::test_hooks().clock = [&] { return now; };
  Screen->SetCursor(crCross);
  {
    paint::c_set_cursor wait(500);
    now += 100;
    // 100 of the 500 have passed, so nothing changes yet; the next step makes it 600 and the
    // hourglass appears.
    wait.tick();
    EXPECT_FALSE(wait.shown());
    EXPECT_EQ(Screen->Cursor(), crCross);
    now += 500;
    wait.tick();
    EXPECT_TRUE(wait.shown());
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->SetCursor(crArrow);
    // A cursor set by other code while the wait is showing is replaced by the hourglass at the
    // next tick.
    wait.tick();
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
  }
  // Leaving the block restores the cursor from before the wait, not the arrow set during it.
  EXPECT_EQ(Screen->Cursor(), crCross);
  Screen->SetCursor(crDefault);
}

}  // namespace

namespace {

TEST_F(EventsTest, MessageHookSeesQueuedMessagesFirstAndCanSwallowThem) {
  auto* f = new TForm(Application);
  std::vector<WPARAM> keys;
  f->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
  f->Show();
  std::vector<UINT> seen;
  Application->OnMessage = [&](MSG& m, bool& handled) {
    // Other traffic in the queue is ignored, so seen holds only the keys posted to this form.
    if (m.hwnd != f->Handle() || (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN)) return;
    seen.push_back(m.message);
    // As the program does with Alt and Alt+Space: recorded, never dispatched.
    if (m.message == WM_SYSKEYDOWN && (m.wParam == VK_MENU || m.wParam == VK_SPACE)) handled = true;
    // Thrown while handled is still unset, so the T goes on to the form after the box has been
    // shown.
    if (m.message == WM_KEYDOWN && m.wParam == 'T') throw Exception("hook");
  };
  PostMessageA(f->Handle(), WM_SYSKEYDOWN, VK_MENU, 0);
  PostMessageA(f->Handle(), WM_KEYDOWN, 'A', 0);
  PostMessageA(f->Handle(), WM_KEYDOWN, 'T', 0);
  PostMessageA(f->Handle(), WM_KEYDOWN, 'B', 0);
  pump();
  // The hook sees all four messages, while OnKeyDown below gets three: the swallowed Alt never
  // reaches the form.
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSKEYDOWN, WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN}));
  // The hook's exception is shown; that message is still dispatched and the loop goes on.
  EXPECT_EQ(keys, (std::vector<WPARAM>{'A', 'T', 'B'}));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "hook.");
}

}  // namespace
