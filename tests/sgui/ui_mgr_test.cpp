// The UI manager: windows, views, the save prompt, closing, deferred deletion
// and start-up.
#include <gtest/gtest.h>

#include "platform/gui/vcl/dialogs.h"
#include "sgui/menu_form.h"
#include "support/edition_scope.h"
#include "ui_fixture.h"

namespace {

using namespace kvtest;
using paint::c_ui_mgr;
using paint::get_ui_mgr;
using sgui::TKorvelPaintForm;

// Drives the UI manager through the fixture's recording host. A test creates a manager, usually by
// start(), opens fake views into its windows, closes tabs, views or windows, and then compares the
// manager's own lists with what the host was told and which message boxes were logged. Closed
// windows and pages are deleted later, in host->idle(), so their pointers can still be looked at
// until a test runs that step. Calls that open views need a manager first, and the layout keys and
// window mode have to be stored before it is created.
class UiMgrTest : public ui_fixture {
protected:
  // The hidden form goes before the fixture destroys the manager. Application->MainForm is cleared
  // first so that it does not keep a pointer to a deleted form; a main form other than this one is
  // left alone. In tests without install_main_form() the delete gets null and does nothing.
  void TearDown() override {
    if (Application->MainForm == main_form) Application->MainForm = nullptr;
    delete main_form;
    ui_fixture::TearDown();
  }
  // A stand-in for the program's hidden main form, whose close ends the program.
  void install_main_form() {
    // Without an owner the form is freed by nobody else, hence the delete in TearDown().
    main_form = new TForm(nullptr);
    // Counting the closes shows whether an exit got past the save questions: 0 after a cancel, 1
    // after it went through.
    main_form->OnClose = [this](TObject*, TCloseAction&) { ++program_closes; };
    Application->MainForm = main_form;
  }
  // The windows open without the start page unless a test stores its key.
  c_ui_mgr* start(bool single, bool start_page = false) {
    // Covers windows 0 to 5, the highest number the tests use with start(). With start_page set
    // the loop body does not run, so keys a test stored itself stay as they are.
    for (int n = 0; n < 6 && !start_page; ++n) layout->set("main_form[" + std::to_string(n) + "].start", "-1");
    set_single_window(single);
    // Creation already opens the start-up windows, so the mode and the keys must be in place by
    // now.
    paint::create_ui_mgr();
    return get_ui_mgr();
  }
  // Counts every box logged so far, not those since the last check; a test that wants a count for
  // one step clears message_box_log before it.
  int prompts() const { return int(boxes().size()); }

  // Null unless the test calls install_main_form().
  TForm* main_form = nullptr;
  int program_closes = 0;
};

// In single-window mode window 0 outlives its last view: it stays in open_forms with no tabs and
// does not move to closed_forms.
TEST_F(UiMgrTest, SingleWindowKeepsWindowZeroOpenAndEmpty) {
  c_ui_mgr* m = start(true);
  ASSERT_EQ(m->open_forms.size(), 1u);
  TKorvelPaintForm* w0 = m->open_forms[0];
  EXPECT_EQ(w0->window_index, 0);
  EXPECT_TRUE(w0->Visible());
  EXPECT_EQ(paint::get_menu_form(), nullptr);
  paint::c_view* v = open_view(new_picture());
  ASSERT_EQ(w0->pages->CountViewTabs(), 1);
  m->close_view(v);
  EXPECT_EQ(host->closed, std::vector<paint::c_view*>{v});
  EXPECT_EQ(m->open_forms, std::vector<TKorvelPaintForm*>{w0});
  EXPECT_TRUE(m->closed_forms.empty());
  EXPECT_TRUE(w0->pages->tabs.empty());
  EXPECT_TRUE(paint::has_active_main_form());
}

// In multi-window mode there is a menu form, and a window whose last view closes goes away with
// it. Closing by view and closing by window are both tried, because they treat hidden side panels
// differently.
TEST_F(UiMgrTest, MultiWindowClosesAnEmptyWindowAndShowsHiddenPanels) {
  c_ui_mgr* m = start(false);
  EXPECT_TRUE(m->open_forms.empty());  // no "main_form[0].start" stored
  ASSERT_NE(paint::get_menu_form(), nullptr);
  EXPECT_TRUE(paint::get_menu_form()->Visible());
  paint::c_view* v = open_view(new_picture());  // makes window 0
  ASSERT_EQ(m->open_forms.size(), 1u);
  TKorvelPaintForm* w0 = m->open_forms[0];
  EXPECT_EQ(w0->pages->current_view, v);
  host->panels_hidden = true;
  m->close_view(v);
  EXPECT_TRUE(m->open_forms.empty());
  // The closed window is only parked in closed_forms until the idle step, which is why w0 can
  // still be read in the next checks.
  EXPECT_EQ(m->closed_forms, std::vector<TKorvelPaintForm*>{w0});
  EXPECT_FALSE(w0->is_open);
  EXPECT_FALSE(w0->Visible());
  EXPECT_FALSE(paint::has_active_main_form());
  // close_view does not show the panels; closing the last window does.
  EXPECT_EQ(host->panels_shown, 0);
  paint::c_view* v2 = open_view(new_picture());
  // No idle step has run since the first window closed, so number 0 is given out again while the
  // old window object still exists.
  TKorvelPaintForm* w = m->find_form_of_view(v2);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->window_index, 0);  // the number is free again
  // The panels are still hidden from before close_view(), so the one show_panels() call counted
  // below comes from here.
  m->close_form(w);
  EXPECT_EQ(host->closed.back(), v2);
  EXPECT_EQ(host->panels_shown, 1);
  EXPECT_FALSE(host->panels_hidden);
  host->idle();
  EXPECT_TRUE(m->closed_forms.empty());
}

TEST_F(UiMgrTest, APictureInTwoWindowsIsAskedAboutOnlyAtItsLastView) {
  c_ui_mgr* m = start(false);
  answer(IDNO);
  paint::Pic* p = new_picture();
  modify(p);
  paint::c_view* a = open_view(p);
  // The pending number directs the next opened view: no window 5 exists yet, so one is made and b
  // lands there instead of next to a.
  paint::set_pending_window_number(5);
  paint::c_view* b = open_view(p);
  TKorvelPaintForm* w5 = m->find_form(5);
  ASSERT_NE(w5, nullptr);
  EXPECT_EQ(m->find_form_of_view(b), w5);
  EXPECT_NE(m->find_form_of_view(a), w5);

  bool ok = true;
  m->query_save_form(w5, ok);  // the picture is also in window 0
  EXPECT_EQ(prompts(), 0);
  // The picture is modified, but a still shows it, so nothing would be lost and no question comes.
  // Once b is gone, closing a removes the last view and asks.
  m->close_view(b);
  EXPECT_EQ(prompts(), 0);
  m->close_view(a);
  ASSERT_EQ(prompts(), 1);
  // An untitled picture is named by its number; 1, 64 and 48 are the defaults of new_picture().
  EXPECT_EQ(boxes()[0].text, "(名前はまだない。 1) w=64 h=48 600dpi は更新されています。保存しますか？");
  EXPECT_EQ(boxes()[0].caption, "KorvelPaint");
  EXPECT_EQ(boxes()[0].flags, unsigned(MB_YESNOCANCEL | MB_ICONWARNING));
  EXPECT_EQ(host->closed, (std::vector<paint::c_view*>{b, a}));
}

// The save prompt carries the edition's English title under the Japanese
// interface too.
TEST_F(UiMgrTest, TheSavePromptCarriesTheEditionsEnglishTitle) {
  const paint::c_edition_settings* editions[] = {&paint::edition_a_settings, &paint::edition_b_settings,
                                                 &paint::edition_grey_settings};
  for (const paint::c_edition_settings* e : editions) {
    SCOPED_TRACE(e->english_title);
    // The edition has to be switched before start() and stay so until the manager is destroyed at
    // the end of the round.
    kvtest::edition_scope as(*e);
    c_ui_mgr* m = start(false);
    answer(IDNO);
    paint::Pic* p = new_picture();
    modify(p);
    m->close_view(open_view(p));
    ASSERT_FALSE(boxes().empty());
    // The log grows over the three rounds, so the newest entry is the one that belongs to this
    // edition.
    EXPECT_EQ(boxes().back().caption, e->english_title);
    paint::destroy_ui_mgr();
  }
}

TEST_F(UiMgrTest, SavePromptAnswers) {
  // The field ok is what ask_save() leaves in its argument, saved whether the host was asked to
  // save at all. They differ when a save fails: the host was asked, yet closing must stop just as
  // after a cancel.
  struct scenario {
    const char* name;
    int button;
    bool save_works;
    bool ok;
    bool saved;
  };
  const scenario cases[] = {
      {"yes", IDYES, true, true, true},
      {"yes, the save fails", IDYES, false, false, true},
      {"no", IDNO, true, true, false},
      {"cancel", IDCANCEL, true, false, false},
  };
  c_ui_mgr* m = start(true);
  paint::get_mode_flags()->ui_language_english = 1;
  for (const scenario& c : cases) {
    SCOPED_TRACE(c.name);
    paint::Pic* p = new_picture();
    p->name = "a.kvi";
    p->folder = "/tmp/";
    modify(p);
    answer(c.button);
    host->save_works = c.save_works;
    host->saved.clear();
    // Cleared for each case, so that entry 0 and the count of 1 below refer to this case's prompt.
    paint::test_hooks().message_box_log.clear();
    bool ok = true;
    m->ask_save(p, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(!host->saved.empty(), c.saved);
    ASSERT_EQ(prompts(), 1);
    // A named picture is shown by folder and name joined as they are, so the folder brings its own
    // trailing slash.
    EXPECT_EQ(boxes()[0].text, "Save changes to \"/tmp/a.kvi w=64 h=48 600dpi\" before closing?");
    // An unmodified picture and none are not asked about.
    p->push_saved_marker();
    m->ask_save(p, ok);
    m->ask_save(nullptr, ok);
    EXPECT_EQ(prompts(), 1);
  }
}

TEST_F(UiMgrTest, CancelDuringExitKeepsEverythingAndNoForAllAsksOnce) {
  c_ui_mgr* m = start(true);
  install_main_form();
  paint::Pic* p1 = new_picture(64, 48, 1);
  paint::Pic* p2 = new_picture(64, 48, 2);
  paint::c_view* v1 = open_view(p1);
  open_view(p2);
  modify(p1);
  modify(p2);
  TKorvelPaintForm* w0 = m->open_forms[0];

  answer(IDCANCEL);
  // The cancel at p1 ends the questions at once: p2 is modified too, but the count stays at 1 and
  // no view is closed.
  w0->Close();  // window 0 in single-window mode: the whole program
  EXPECT_EQ(prompts(), 1);
  EXPECT_EQ(program_closes, 0);
  EXPECT_EQ(w0->pages->CountViewTabs(), 2);
  EXPECT_TRUE(host->closed.empty());
  // The prompt selected the tab of the picture asked about.
  EXPECT_EQ(w0->pages->current_view, v1);

  answer(IDNO);
  w0->Close();
  // One prompt from the cancelled try and one for each of the two modified pictures now: 1 + 2 =
  // 3. The cancelled try left no answer behind, so p1 is asked about again.
  EXPECT_EQ(prompts(), 3);
  EXPECT_EQ(program_closes, 1);
  EXPECT_EQ(host->closed.size(), 2u);
  EXPECT_TRUE(host->saved.empty());
  bool ok = true;
  // The confirmation is kept in the manager. Both pictures are still modified, since nothing was
  // saved, yet no further prompt comes.
  m->query_save_all(ok);  // the exit was confirmed once
  EXPECT_TRUE(ok);
  EXPECT_EQ(prompts(), 3);
}

// The program's close stores the notebook's page first when a picture is
// current (the page left is saved, so it is not asked about); without a
// notebook or a current picture every modified picture is asked about; an
// exit already confirmed stores nothing.
TEST_F(UiMgrTest, TheExitStoresTheNotebookPageBeforeAskingWhenAPictureIsCurrent) {
  // The first three fields set up the case, the last two are what the measured query_save_all()
  // must produce: the pages gone to and the number of prompts.
  struct exit_case {
    const char* name;
    int page;
    bool current;
    bool confirmed;
    std::vector<int> gone_to;
    int prompts;
  };
  const exit_case cases[] = {
      {"notebook and a current picture", 4, true, false, {4}, 1},
      {"no current picture", 4, false, false, {}, 2},
      {"no notebook", -1, true, false, {}, 2},
      {"exit confirmed before", 4, true, true, {}, 0},
  };
  for (const exit_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's own list keeps the pictures of earlier rounds alive; the host must forget
    // them, or they would be asked about again and spoil the counts.
    host->pictures.clear();
    host->open_views.clear();
    host->pages_gone_to.clear();
    c_ui_mgr* m = start(true);  // a new manager: no exit confirmed yet
    paint::Pic* page = new_picture(64, 48, 1);
    paint::Pic* other = new_picture(64, 48, 2);
    open_view(page);
    open_view(other);
    modify(page);
    modify(other);
    host->page = c.page;
    // The notebook's picture and the current one are different on purpose. Going to page 4 marks
    // the first as saved, which leaves one prompt, for the other; without that step both are asked
    // about.
    host->page_picture = page;
    host->active = c.current ? other : nullptr;
    answer(IDNO);
    bool ok = true;
    if (c.confirmed) {
      // The earlier confirmation runs without a notebook, so it stores no page itself and
      // pages_gone_to shows only what the measured call does.
      host->page = -1;
      m->query_save_all(ok);
      host->page = c.page;
    }
    paint::test_hooks().message_box_log.clear();
    m->query_save_all(ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(host->pages_gone_to, c.gone_to);
    EXPECT_EQ(prompts(), c.prompts);
  }
}

TEST_F(UiMgrTest, ClosingAStartPageDeletesItAtTheNextIdleStep) {
  c_ui_mgr* m = start(true, true);
  TKorvelPaintForm* w0 = m->open_forms[0];
  ASSERT_EQ(w0->pages->FindPageTab(sgui::kStartPageId), 0);  // no key stored: the start page opens
  w0->pages->OpenPage(sgui::kStartPageId);
  sgui::TKVTab* tab = w0->pages->tabs.at(0);
  TControl* page = tab->page_control;
  // Tells whether the page still exists without touching the page, which may be deleted by then.
  const TObjectGuard alive(page);
  pump();
  click(tab->close_button->Handle(), 5, 5);
  EXPECT_EQ(w0->pages->tabs.size(), 1u);  // only posted
  ASSERT_EQ(host->messages.size(), 1u);
  // The message runs first in the idle step, the deletion comes last.
  std::unique_ptr<paint::c_app_message> message = std::move(host->messages.front());
  // The message is taken out and run by hand, because idle() would run it and delete the page in
  // one go and the state in between could not be checked.
  host->messages.pop_front();
  message->run();
  EXPECT_TRUE(w0->pages->tabs.empty());
  // The tab is gone at once, but its page merely waits in the deletion list until ui_mgr_idle()
  // frees it.
  EXPECT_EQ(m->deletion_list, std::vector<TControl*>{page});
  EXPECT_TRUE(alive.Alive());
  host->idle();
  EXPECT_FALSE(alive.Alive());
  EXPECT_TRUE(m->deletion_list.empty());
}

TEST_F(UiMgrTest, CloseButtonOfAViewTabClosesTheViewUnlessCancelled) {
  c_ui_mgr* m = start(true);
  paint::Pic* p = new_picture();
  paint::c_view* v = open_view(p);
  modify(p);
  sgui::TKVTab* tab = m->open_forms[0]->pages->tabs.at(0);
  answer(IDCANCEL);
  // The host's queue holds the message in a unique_ptr, so it is freed after it has run and
  // nothing is deleted here.
  paint::post_app_message(new paint::c_am_close_tab(tab));
  host->idle();
  EXPECT_EQ(m->open_forms[0]->pages->tabs.size(), 1u);
  EXPECT_TRUE(host->closed.empty());
  answer(IDNO);
  paint::post_app_message(new paint::c_am_close_tab(tab));
  host->idle();
  EXPECT_EQ(host->closed, std::vector<paint::c_view*>{v});
  // A message for a tab that left its window meanwhile does nothing.
  paint::post_app_message(new paint::c_am_close_tab(tab));
  host->idle();
  EXPECT_EQ(host->closed.size(), 1u);
}

// Window 0 opens in single-window mode, or in multi-window mode when its start page is stored;
// windows 1 and 2 follow their visible keys. The notebook case stores the key for window 1 and
// still gets window 0 alone.
TEST_F(UiMgrTest, StartUpWindowsFromTheLayout) {
  struct scenario {
    const char* name;
    bool single;
    bool notebook;
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<int> windows;
  };
  const scenario cases[] = {
      {"single window", true, false, {}, {0}},
      {"multi, no start key", false, false, {}, {}},
      {"multi, start page stored", false, false, {{"main_form[0].start", "0"}}, {0}},
      {"multi, window 1 visible", false, false, {{"main_form[0].start", "0"}, {"main_form[1].visible", "1"}}, {0, 1}},
      {"single, windows 1 and 2", true, false, {{"main_form[1].visible", "1"}, {"main_form[2].visible", "1"}}, {0, 1, 2}},
      {"notebook edition", true, true, {{"main_form[1].visible", "1"}}, {0}},
  };
  for (const scenario& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh layout for each case, so that keys of an earlier one do not open windows here. The
    // fixture's pointer must be renewed too, as the old object is gone.
    services->remove<paint::c_layout_config>();
    layout = services->add(std::make_unique<paint::c_layout_config>());
    for (const auto& [k, v] : c.keys) layout->set(k, v);
    kvtest::edition_scope as(c.notebook ? paint::edition_a_settings : paint::edition_b_settings);
    // Passing true keeps start() from overwriting the stored start keys with -1.
    c_ui_mgr* m = start(c.single, true);
    std::vector<int> numbers;
    for (TKorvelPaintForm* f : m->open_forms) numbers.push_back(f->window_index);
    EXPECT_EQ(numbers, c.windows);
    EXPECT_EQ(paint::get_menu_form() != nullptr, !c.single);
    // Destroyed while the layout it was created with still exists; the next round replaces that.
    paint::destroy_ui_mgr();
  }
}

TEST_F(UiMgrTest, CommandLineFilesOpenInTabsOfTheFocusedWindow) {
  const char* argv[] = {"kv7", "/tmp/a.png", "/tmp/b.png"};
  paint::set_command_line(3, argv);
  set_single_window(true);
  // Stands for loading a file: the path is ignored and a new picture is opened. It runs inside
  // create_ui_mgr(), so the manager must already accept views at that point.
  host->on_open = [this](const std::string&) { open_view(new_picture()); };
  paint::create_ui_mgr();
  EXPECT_EQ(host->opened, (std::vector<std::string>{"/tmp/a.png", "/tmp/b.png"}));
  c_ui_mgr* m = get_ui_mgr();
  ASSERT_EQ(m->open_forms.size(), 1u);
  // Only view tabs are counted, so a start page in the same window would not matter.
  EXPECT_EQ(m->open_forms[0]->pages->CountViewTabs(), 2);
  pump();
  EXPECT_TRUE(m->open_forms[0]->Active() || m->open_forms[0]->Focused());
}

TEST_F(UiMgrTest, ActivatingAPictureTabAndTheActiveWindow) {
  c_ui_mgr* m = start(false);
  paint::Pic* p = new_picture(64, 48, 1);
  paint::Pic* q = new_picture(64, 48, 2);
  paint::c_view* q0 = open_view(q);
  paint::c_view* p0 = open_view(p);
  paint::set_pending_window_number(3);
  paint::c_view* p3 = open_view(p);
  TKorvelPaintForm* w0 = m->find_form(0);
  TKorvelPaintForm* w3 = m->find_form(3);
  ASSERT_TRUE(w0 && w3);
  // Window 0 shows q again, so activating p has a tab to switch there, while window 3 shows p
  // already.
  w0->pages->SelectTab(w0->pages->FindViewTab(q0), false);
  host->told.clear();
  paint::activate_picture_tab(p);
  EXPECT_EQ(w0->pages->current_view, p0);  // window 0 comes first
  EXPECT_EQ(w3->pages->current_view, p3);
  EXPECT_EQ(host->told, std::vector<paint::c_view*>{p0});
  EXPECT_EQ(m->find_picture_tab(p), w0->pages->FindViewTab(p0));

  // Switching the tab in window 0 did not make window 0 the active one.
  EXPECT_EQ(paint::get_active_main_form(), w3);  // the newest window
  host->told.clear();
  m->set_active_main_form(w0);
  EXPECT_EQ(paint::get_active_main_form(), w0);
  EXPECT_EQ(host->told, std::vector<paint::c_view*>{p0});
  m->set_active_main_form(w0);  // already active: nothing told
  EXPECT_EQ(host->told.size(), 1u);
  m->set_active_main_form(w3);
  EXPECT_EQ(paint::get_main_form_view(w3), p3);
  EXPECT_EQ(paint::get_main_form_view(nullptr), nullptr);
  EXPECT_TRUE(paint::is_tab_bar_visible(w3));
  // Acts on the active window, here window 3, and stores the choice under that window's number.
  paint::toggle_tab_bar();
  EXPECT_FALSE(paint::is_tab_bar_visible(w3));
  EXPECT_FALSE(w3->pages->tab_strip->Visible());
  EXPECT_EQ(layout->get_string("main_form[3].tab_visible", ""), "0");
  EXPECT_FALSE(paint::is_page_open(sgui::kStartPageId));
  paint::open_page(sgui::kStartPageId);
  EXPECT_TRUE(paint::is_page_open(sgui::kStartPageId));
}

// The active view is what the active window shows. A tab closed in another
// window hands over to its neighbour there without telling the application;
// the neighbour is reported once that window is activated. In the active
// window the neighbour is reported at once.
TEST_F(UiMgrTest, ATabClosedInAnInactiveWindowLeavesTheActiveView) {
  c_ui_mgr* m = start(false);
  paint::Pic* p = new_picture(64, 48, 1);
  paint::Pic* q = new_picture(64, 48, 2);
  paint::c_view* p0 = open_view(p);
  paint::c_view* q0 = open_view(q);
  paint::set_pending_window_number(3);
  paint::c_view* p3 = open_view(p);
  paint::c_view* q3 = open_view(q);
  TKorvelPaintForm* w0 = m->find_form(0);
  TKorvelPaintForm* w3 = m->find_form(3);
  ASSERT_EQ(paint::get_active_main_form(), w3);
  ASSERT_EQ(host->current, q3);
  host->told.clear();

  m->close_view(q0);  // window 0's current tab
  EXPECT_TRUE(host->told.empty());
  EXPECT_EQ(host->current, q3);
  EXPECT_EQ(w0->pages->current_view, p0);
  // Window 3 still shows p, and window 0 is not active, so it closes without a prompt and without
  // changing the active view.
  m->close_view(p0);  // its last tab: window 0 closes
  EXPECT_TRUE(host->told.empty());
  EXPECT_EQ(host->current, q3);
  EXPECT_EQ(m->open_forms, std::vector<TKorvelPaintForm*>{w3});

  m->close_view(q3);  // the active window's current tab
  EXPECT_EQ(host->told, std::vector<paint::c_view*>{p3});
  // The host drops its current view when that view is closed, so p3 can only have come from the
  // manager's report.
  EXPECT_EQ(host->current, p3);

  // A window closing its current tab while inactive reports its new one when
  // it becomes active again.
  paint::set_pending_window_number(5);
  paint::c_view* q5 = open_view(q);
  paint::c_view* p5 = open_view(p);
  TKorvelPaintForm* w5 = m->find_form(5);
  ASSERT_EQ(w5->pages->current_view, p5);
  m->set_active_main_form(w3);
  host->told.clear();
  // Window 5 now shows q5, but window 3 is active, so the report waits for the activation below.
  m->close_view(p5);
  EXPECT_TRUE(host->told.empty());
  m->set_active_main_form(w5);
  EXPECT_EQ(host->told, std::vector<paint::c_view*>{q5});
}

TEST_F(UiMgrTest, ExitRemembersWhichOfWindowsOneAndTwoHeldAPage) {
  c_ui_mgr* m = start(false);
  install_main_form();
  // With -1 each window takes the lowest free number, so three calls give 0, 1 and 2.
  m->create_main_form(-1);  // 0
  TKorvelPaintForm* w1 = m->create_main_form(-1);
  m->create_main_form(-1);  // 2
  w1->pages->OpenPage(sgui::kStartPageId);
  ASSERT_EQ(m->find_form(2)->pages->FindPageTab(sgui::kStartPageId), -1);
  m->close_all_forms();
  // These are the same keys from which the start-up test opens windows 1 and 2: the one with a
  // page is stored as 1, the empty one as 0.
  EXPECT_EQ(layout->get_string("main_form[1].visible", ""), "1");
  EXPECT_EQ(layout->get_string("main_form[2].visible", ""), "0");
  EXPECT_TRUE(m->open_forms.empty());
  EXPECT_EQ(m->closed_forms.size(), 3u);
  EXPECT_EQ(program_closes, 1);
}

TEST_F(UiMgrTest, WindowNumbersAndTheCursorOfAViewsWindow) {
  c_ui_mgr* m = start(false);
  m->create_main_form(0);
  m->create_main_form(2);
  // 0 and 2 are taken: the gap at 1 is filled first, and the next free number is then 3.
  EXPECT_EQ(m->create_main_form(-1)->window_index, 1);
  EXPECT_EQ(m->create_main_form(-1)->window_index, 3);
  // View numbers are counted on their own from 0, whatever windows exist.
  EXPECT_EQ(m->next_view_number(), 0);
  EXPECT_EQ(m->next_view_number(), 1);
  paint::c_view* v = open_view(new_picture());
  paint::set_view_form_cursor(v, 5);
  EXPECT_EQ(m->find_form_of_view(v)->Cursor(), TCursor(5));
}

}  // namespace
