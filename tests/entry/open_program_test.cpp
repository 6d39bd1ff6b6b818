// Opening what cannot be read, in the running program: empty, cut, random
// and oversized images, files whose headers claim far more than they hold,
// types no reader takes, names of nothing and folders, each chosen in Open,
// dropped on window 0 or named on the command line, say "読み込みエラー" in
// the error box and open nothing; a named pipe is refused at once. A long
// open shows the readers' progress window with its Cancel button, which
// stops the open, takes the window down at once and leaves nothing open,
// up to the moment the picture is shown; keys typed at that window start no
// command meanwhile. Files dropped while a message box is up wait for its
// answer. Slightly damaged photos open with what they
// hold, and a 16-bit interlaced PNG as its 8-bit twin. Built for both pixel
// formats; the grey build runs as the grey edition.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/pipe_watchdog.h"
#include "../support/source_tree.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "../support/source_tree.h"
#include "app/app_access.h"
#include "app/documents/document_save.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "app/windows/tool_form.h"
#include "base/services.h"
#include "base/text/string_list.h"
#include "canvas/canvas_view.h"
#include "base/ids/cmd_ids.h"
#include "codec/cx_image.h"
#include "commands/execute_command.h"
#include "entry/program.h"
#include "formats/psd_form.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/command_line.h"
#include "platform/core/debug.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/window.h"
#include "raster/tiles/services.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "tools/tool_data.h"
#include "view/navi_view.h"

// Qt's signal keyword, an empty macro, would eat the name of the emitter's
// function.
#undef emit
#include "../codec/codec_fixtures.h"
#include "../formats/psd_emitter.h"

namespace {

using namespace paint;

// A picture of noise: what a photograph's detail costs a coder.
void fill_noise(cx_image& image) {
  std::mt19937 rng(11);
  for (int y = 0; y < image.height; y++) {
    unsigned char* p = image.pixel(0, y);
    for (int x = 0; x < 3 * image.width; x++) p[x] = uint8_t(rng());
  }
}

// The frame of a JPEG made to claim side × side; its scans stay.
std::string claim_jpeg_frame(std::string jpeg, int side) {
  for (size_t i = 2; i + 9 < jpeg.size();) {
    const size_t length = size_t(uint8_t(jpeg[i + 2]) << 8 | uint8_t(jpeg[i + 3]));
    if (uint8_t(jpeg[i + 1]) == 0xC0) {
      for (size_t at : {i + 5, i + 7}) {
        jpeg[at] = char(side >> 8);
        jpeg[at + 1] = char(side);
      }
      break;
    }
    i += 2 + length;
  }
  return jpeg;
}

// Drops the URLs on the window, as the window system hands over a drop.
void drop_urls(HWND window, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(kvtest::widget_of(window), &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(kvtest::widget_of(window), &drop);
}

// A file URL of the name, its bytes escaped whatever they are.
QUrl file_url(const std::string& path, const QByteArray& host = {}) {
  return QUrl::fromEncoded("file://" + host + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// Drops the files on the window: a list of file URLs.
void drop_on(HWND window, const std::vector<std::string>& paths) {
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(file_url(path));
  drop_urls(window, urls);
}

class OpenProgramTest : public kvtest::program_test {
protected:
  void TearDown() override {
    static const char* const args[] = {"kv7"};
    set_command_line(1, args);
  }

  // What cannot be read, as files and folders in the test's folder.
  std::vector<std::string> unreadable() {
    cx_image good(320, 320, 24);
    fill_noise(good);
    EXPECT_EQ(good.save(dir.file("good.jpg"), 90), 1);
    const std::string jpeg = kvtest::read_file(dir.file("good.jpg"));
    std::string oversized = "\x89PNG\r\n\x1a\n";
    psdtest::be32(oversized, 13);
    oversized += "IHDR";
    psdtest::be32(oversized, 40000);
    psdtest::be32(oversized, 10);
    oversized += std::string("\x08\x02\x00\x00\x00", 5);
    oversized += std::string(4, '\0');  // the check sum does not matter: the size is refused first
    std::string random = "BM";
    std::mt19937 rng(3);
    for (int i = 0; i < 4096; i++) random += char(rng());
    psdtest::document psd;
    psd.width = psd.height = 30000;
    psdtest::layer l;
    l.right = l.bottom = 30000;
    for (int id : {-1, 0, 1, 2}) {
      psdtest::channel c;
      c.id = id;
      c.use_override = true;
      if (id == -1)
        for (int i = 0; i < 5000; i++) psdtest::be16(c.raw_override, 2);  // 5000 of 30000 row counts
      l.channels.push_back(c);
    }
    psd.layers = {l};
    psd.blank_merged = false;
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.png", ""},
        {"cut before its scan.jpg", jpeg.substr(0, 200)},
        {"random.bmp", random},
        {"oversized.png", oversized},
        {"claims 30000 x 30000.jpg", claim_jpeg_frame(jpeg, 30000)},
        {"claims 30000 x 30000.psd", psdtest::emit(psd)},
        // Types no reader takes.
        {"animation.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"},
        {"notes.txt", "a note"},
        {"README", "no extension"},
        // Scans that end at once: a marker where the data should be, then
        // padding past the floor of bytes a block; an arithmetic-coded file
        // that would be made up from no data at all.
        {"scan ends at once.jpg", kvtest::empty_first_scan(claim_jpeg_frame(jpeg, 8000), [] {
           std::string tail("\xFF\xD9", 2);
           tail.resize(400000, '\x55');
           return tail;
         }())},
        {"arithmetic, 96 bytes.jpg", kvtest::empty_arithmetic_jpeg(12000)},
        // A frame whose one scan is a chroma component's, padded with
        // comments past the floor: comments pay for no blocks.
        {"a chroma scan, then comments.jpg",
         kvtest::component_scans_jpeg(8000, false, {2}, kvtest::jpeg_segments(0xFE, 300000))},
    };
    std::vector<std::string> paths;
    for (const auto& [name, bytes] : files) {
      kvtest::write_file(dir.file(name), bytes);
      paths.push_back(dir.file(name));
    }
    // Names of nothing: a file that is not there, a link to one.
    paths.push_back(dir.file("missing.psd"));
    std::filesystem::create_symlink(dir.file("gone.png"), dir.file("broken link.png"));
    paths.push_back(dir.file("broken link.png"));
    for (const char* folder : {"folder", "photos.png"}) {
      std::filesystem::create_directories(dir.file(folder));
      paths.push_back(dir.file(folder));
    }
    return paths;
  }

  static std::vector<message_box_call> boxes() { return test_hooks().message_box_log; }

  // The next run starts with the switches and then the paths on its command
  // line, and no message box shown yet.
  static void start_with(const std::vector<std::string>& paths, std::initializer_list<const char*> switches = {}) {
    std::vector<const char*> args = {"kv7"};
    args.insert(args.end(), switches);
    for (const std::string& path : paths) args.push_back(path.c_str());
    set_command_line(int(args.size()), args.data());
    test_hooks().message_box_log.clear();
  }
};

bool is_open_error(const message_box_call& call) {
  return call.text == "読み込みエラー" && call.flags == unsigned(MB_OK | MB_ICONERROR);
}

TEST_F(OpenProgramTest, WhatCannotBeReadShowsTheOpenErrorWhereverItIsOpenedFrom) {
  const std::vector<std::string> paths = unreadable();
  cx_image fine(40, 30, 24);
  ASSERT_EQ(fine.save(dir.file("fine.png"), 90), 1);

  // Chosen in Open, one at a time; then a good file, which opens quietly.
  run([&] {
    c_paint_app* app = get_app();
    for (const std::string& path : paths) {
      SCOPED_TRACE(path);
      test_hooks().message_box_log.clear();
      test_hooks().file_dialog = [path](const file_dialog_call&, std::string& name, int&) {
        name = path;
        return true;
      };
      execute_command(cmd::file_open);
      kvtest::pump();
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_TRUE(is_open_error(boxes()[0])) << boxes()[0].text;
      EXPECT_TRUE(app->pictures.empty());
      EXPECT_TRUE(app->views.empty());
    }
    test_hooks().message_box_log.clear();
    test_hooks().file_dialog = [&](const file_dialog_call&, std::string& name, int&) {
      name = dir.file("fine.png");
      return true;
    };
    execute_command(cmd::file_open);
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(app->pictures.size(), 1u);
    EXPECT_EQ(app->pictures[0]->width, 40);
  });

  // Dropped on window 0 all at once: a box for each.
  run([&] {
    test_hooks().message_box_log.clear();
    sgui::TKorvelPaintForm* w = get_active_main_form();
    ASSERT_NE(w, nullptr);
    drop_on(w->Handle(), paths);
    kvtest::pump();
    ASSERT_EQ(boxes().size(), paths.size());
    for (const message_box_call& call : boxes()) EXPECT_TRUE(is_open_error(call)) << call.text;
    EXPECT_TRUE(get_app()->pictures.empty());
  });

  // Named on the command line: a box for each as the program starts, and
  // none for the plug-in's debug switch, which names no file.
  start_with(paths, {"debug_kv_plus"});
  size_t at_start = 0;
  bool opened = true;
  run([&] {
    at_start = boxes().size();
    opened = !get_app()->pictures.empty();
  });
  EXPECT_EQ(at_start, paths.size());
  for (size_t i = 0; i < at_start; i++) EXPECT_TRUE(is_open_error(boxes()[i])) << boxes()[i].text;
  EXPECT_FALSE(opened);
}

// What the progress window showed while a file was read, as a user watching
// the screen saw it: looked at each time the program handled its input.
struct progress_seen {
  bool watching = false;
  bool shown = false;
  std::string label;
  bool others_disabled = false;
  bool press_cancel = false;
  int looks_before_cancel = 0;  // more looks at the shown window before Cancel
};
progress_seen seen;

TToolForm* progress_form() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (auto* f = dynamic_cast<TToolForm*>(Screen->Forms(i)); f && f->Visible() && f->Caption() == "読み込み中")
      return f;
  return nullptr;
}

// Posted to the application: handled with the next input the program takes,
// and posted again until the window is there.
void look_at_progress() {
  if (!seen.watching) return;
  TToolForm* form = progress_form();
  if (!form || (seen.press_cancel && seen.looks_before_cancel-- > 0)) {
    QMetaObject::invokeMethod(qApp, look_at_progress, Qt::QueuedConnection);
    return;
  }
  seen.watching = false;
  seen.shown = true;
  sgui::TKorvelPaintForm* main = get_active_main_form();
  seen.others_disabled = main && !IsWindowEnabled(main->Handle());
  TButton* cancel = nullptr;
  for (int i = 0; i < form->ControlCount(); ++i) {
    if (auto* l = dynamic_cast<TLabel*>(form->Controls(i))) seen.label = l->Caption();
    if (auto* b = dynamic_cast<TButton*>(form->Controls(i))) cancel = b;
  }
  if (seen.press_cancel && cancel) kvtest::click(cancel->Handle(), 10, 10);
}

// A file that takes a while to read shows the progress window, with the
// program's other windows taking no input meanwhile; Cancel stops it with no
// message and nothing open, and the window goes either way. (The program's
// clock is made to run fast: each look at it finds 300 ms gone.)
TEST_F(OpenProgramTest, ALongOpenShowsItsProgressAndCancelStopsIt) {
  cx_image big(1600, 1200, 24);
  fill_noise(big);
  ASSERT_EQ(big.save(dir.file("big.png"), 90), 1);
  psdtest::document psd;
  psd.width = psd.height = 512;
  for (int n = 0; n < 3; n++) {
    psdtest::layer l;
    l.right = l.bottom = 512;
    l.name = "layer " + std::to_string(n);
    for (int id : {-1, 0, 1, 2})
      l.channels.push_back(psdtest::make_channel(id, 512, 512, [n](int x, int y) { return (x * 7 + y * n) | 1; }));
    psd.layers.push_back(l);
  }
  kvtest::write_file(dir.file("big.psd"), psdtest::emit(psd));

  struct open_case {
    const char* file;
    bool cancel;
    const char* label;  // the window's label when the timer saw it
  };
  const open_case cases[] = {
      {"big.png", true, "big.png"},
      {"big.png", false, "big.png"},
      {"big.psd", true, ""},
      {"big.psd", false, ""},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.cancel ? " cancelled" : " read"));
    run([&] {
      c_paint_app* app = get_app();
      seen = {};
      seen.watching = true;
      seen.press_cancel = c.cancel;
      test_hooks().message_box_log.clear();
      QMetaObject::invokeMethod(qApp, look_at_progress, Qt::QueuedConnection);
      uint32_t now = 0;
      test_hooks().clock = [&now] { return now += 300; };
      Pic* pic = app->open_file(dir.file(c.file));
      test_hooks().clock = nullptr;
      seen.watching = false;
      EXPECT_TRUE(seen.shown);
      EXPECT_TRUE(seen.others_disabled);
      if (*c.label) {
        EXPECT_EQ(seen.label, c.label);
      }
      EXPECT_EQ(progress_form(), nullptr);
      sgui::TKorvelPaintForm* main = get_active_main_form();
      ASSERT_NE(main, nullptr);
      EXPECT_TRUE(IsWindowEnabled(main->Handle()));
      EXPECT_TRUE(boxes().empty());
      if (c.cancel) {
        EXPECT_EQ(pic, nullptr);
        EXPECT_TRUE(app->pictures.empty());
        EXPECT_TRUE(app->views.empty());
      } else {
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(app->pictures.size(), 1u);
      }
    });
  }
}

// A key as a hand types it at the window that has the keyboard: Ctrl and
// Shift pressed first and let go last, the program taking its input after
// each event, as a reader does between two looks at its window.
struct chord {
  const char* name;
  int key;  // 0: the window's close button instead
  Qt::KeyboardModifiers mods;
  QString text;
  bool cancels;  // the open stops: Esc is the window's Cancel
};

void key_at_focus(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  QKeyEvent e(type, key, mods, text);
  QCoreApplication::sendEvent(kvtest::widget_of(GetFocus()), &e);
  kvtest::pump();
}

void type_at_focus(const chord& c) {
  const std::pair<Qt::KeyboardModifier, int> modifiers[] = {{Qt::ControlModifier, Qt::Key_Control},
                                                            {Qt::ShiftModifier, Qt::Key_Shift}};
  Qt::KeyboardModifiers held;
  for (const auto& [mod, key] : modifiers)
    if (c.mods & mod) key_at_focus(QEvent::KeyPress, key, held |= mod);
  key_at_focus(QEvent::KeyPress, c.key, c.mods, c.text);
  key_at_focus(QEvent::KeyRelease, c.key, c.mods, c.text);
  for (const auto& [mod, key] : modifiers)
    if (c.mods & mod) key_at_focus(QEvent::KeyRelease, key, held &= ~Qt::KeyboardModifiers(mod));
}

// What a user typing at the progress window while a file is read met:
// looked at each time the program handles its input. A modal form that came
// up is noted and let go at once.
struct typing_seen {
  bool watching = false;
  const chord* keys = nullptr;
  bool typed = false;
  bool at_the_window = false;  // the keyboard was the progress window's
  bool modal_form = false;
};
typing_seen typing;

void type_while_reading() {
  if (!typing.watching) return;
  // Posted again first: what the keys run may take the input in a loop of
  // its own.
  QMetaObject::invokeMethod(qApp, type_while_reading, Qt::QueuedConnection);
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (TForm* f = Screen->Forms(i); f->Modal() && f->ModalResult == mrNone) {
      typing.modal_form = true;
      f->ModalResult = mrCancel;
    }
  TToolForm* form = progress_form();
  if (typing.typed || !form) return;
  typing.typed = true;
  kvtest::pump();  // the window comes forward
  HWND focus = GetFocus();
  typing.at_the_window = focus && GetAncestor(focus, GA_ROOT) == form->Handle();
  if (typing.keys->key == 0) {
    kvtest::widget_of(form->Handle())->close();  // as the window manager asks
    kvtest::pump();
  } else {
    type_at_focus(*typing.keys);
  }
}

// Keys typed at a long open's progress window start nothing while it reads:
// no close, no second open, no new canvas, no save, no undo, no erase, no
// tool, no new layer, each of which ran inside the reader's handling of its
// input. The picture open before is as it was and the file opens; Esc and
// the window's close still cancel. (Each look at the clock finds 300 ms gone, so the window shows at
// once.)
TEST_F(OpenProgramTest, KeysTypedWhileAFileIsReadStartNothing) {
  cx_image big(1600, 1200, 24);
  fill_noise(big);
  ASSERT_EQ(big.save(dir.file("big.png"), 90), 1);
  cx_image small(40, 30, 24);
  ASSERT_EQ(small.save(dir.file("small.png"), 90), 1);
  test_hooks().file_dialog = [&](const file_dialog_call& call, std::string& name, int&) {
    name = dir.file("small.png");
    return !call.save;
  };

  const chord cases[] = {
      {"Ctrl+W", Qt::Key_W, Qt::ControlModifier, QString(QChar(23)), false},
      {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, QString(QChar(15)), false},
      {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, QString(QChar(14)), false},
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, QString(QChar(19)), false},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)), false},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, QString(QChar(127)), false},
      {"E", Qt::Key_E, Qt::NoModifier, "e", false},
      {"Ctrl+Shift+N", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(14)), false},
      {"Esc", Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)), true},
      {"the window's close", 0, Qt::NoModifier, {}, true},
  };
  for (const chord& c : cases) {
    SCOPED_TRACE(c.name);
    run([&] {
      c_paint_app* app = get_app();
      execute_command(cmd::file_new_with_last_size);
      Pic* first = get_active_pic();
      ASSERT_NE(first, nullptr);
      // A painted layer over the first, all of it selected: something to
      // undo and to erase.
      execute_command(cmd::layer_new);
      execute_command(cmd::select_all);
      execute_command(cmd::edit_fill);
      kvtest::pump();
      const int undo = first->undo_stack.size(), layers = first->get_layer_count();
      const int tool = get_current_tool_id();
      test_hooks().message_box_log.clear();
      test_hooks().file_dialog_log.clear();

      typing = {};
      typing.watching = true;
      typing.keys = &c;
      QMetaObject::invokeMethod(qApp, type_while_reading, Qt::QueuedConnection);
      uint32_t now = 0;
      test_hooks().clock = [&now] { return now += 300; };
      Pic* opened = app->open_file(dir.file("big.png"));
      test_hooks().clock = nullptr;
      typing.watching = false;

      ASSERT_TRUE(typing.typed);
      EXPECT_TRUE(typing.at_the_window);
      EXPECT_FALSE(typing.modal_form);
      EXPECT_TRUE(test_hooks().file_dialog_log.empty());
      EXPECT_TRUE(boxes().empty());
      ASSERT_TRUE(std::find(app->pictures.begin(), app->pictures.end(), first) != app->pictures.end());
      EXPECT_EQ(first->undo_stack.size(), undo);
      EXPECT_EQ(first->get_layer_count(), layers);
      EXPECT_EQ(get_current_tool_id(), tool);
      if (c.cancels) {
        EXPECT_EQ(opened, nullptr);
        EXPECT_EQ(app->pictures.size(), 1u);
      } else {
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(app->pictures.size(), 2u);
        EXPECT_EQ(get_active_pic(), opened);
      }
    });
  }
}

// A named pipe with a document's extension is refused at once with the open
// error, whichever reader the extension names: opened as a file, it would
// hold the program until something wrote to it. A vector layer file's pipe
// is refused as well (the command's own error).
TEST_F(OpenProgramTest, ANamedPipeIsRefusedAtOnce) {
  run([&] {
    c_paint_app* app = get_app();
    for (const char* name : {"pipe.psd", "pipe.kvi", "pipe.apd", "pipe.kv", "pipe.png", "pipe.PSD"}) {
      SCOPED_TRACE(name);
      const std::string pipe = dir.file(name);
      ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
      test_hooks().message_box_log.clear();
      test_hooks().file_dialog = [pipe](const file_dialog_call&, std::string& chosen, int&) {
        chosen = pipe;
        return true;
      };
      kvtest::pipe_watchdog watch(pipe);
      execute_command(cmd::file_open);
      EXPECT_FALSE(watch.stop()) << "the open waited for a writer";
      ASSERT_EQ(boxes().size(), 1u);
      EXPECT_TRUE(is_open_error(boxes()[0])) << boxes()[0].text;
      EXPECT_TRUE(app->pictures.empty());
      std::filesystem::remove(pipe);
    }
    execute_command(cmd::file_new_with_last_size);
    ASSERT_EQ(app->pictures.size(), 1u);
    const std::string pipe = dir.file("strokes.kw");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    test_hooks().message_box_log.clear();
    test_hooks().file_dialog = [pipe](const file_dialog_call&, std::string& chosen, int&) {
      chosen = pipe;
      return true;
    };
    kvtest::pipe_watchdog watch(pipe);
    execute_command(cmd::layer_load_vector);
    EXPECT_FALSE(watch.stop()) << "the load waited for a writer";
    EXPECT_EQ(boxes().size(), 1u);
  });
}

// A dropped file opens by its whole name, however long (no cut at the
// system's old path length).
TEST_F(OpenProgramTest, ADroppedFileOpensByItsWholeName) {
  std::string folder = dir.path();
  while (folder.size() < 300) folder += "/" + std::string(60, 'f');
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/long name " + std::string(40, 'n') + ".png";
  cx_image image(24, 16, 24);
  ASSERT_EQ(image.save(path, 90), 1);
  run([&] {
    test_hooks().message_box_log.clear();
    drop_on(get_active_main_form()->Handle(), {path});
    kvtest::pump();
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(get_app()->pictures.size(), 1u);
    EXPECT_EQ(get_app()->pictures[0]->folder + get_app()->pictures[0]->name, path);
  });
}

// A dropped file whose name is no UTF-8 (Shift-JIS or Latin-1 bytes, as
// older systems and archives name files) opens by the name's bytes as they
// are, as it does from the command line; so does a UTF-8 name with the
// characters a URL escapes.
TEST_F(OpenProgramTest, ADroppedFileOpensByTheBytesOfItsName) {
  cx_image image(24, 16, 24);
  ASSERT_EQ(image.save(dir.file("image.png"), 90), 1);
  const std::string png = kvtest::read_file(dir.file("image.png"));
  const std::vector<std::string> names = {"\x82\xa0\x82\xa2\x82\xa4.png", "caf\xe9 cr\xe8me.png",
                                          "\xe6\x97\xa5 100% #1?.png"};
  std::vector<std::string> paths;
  for (const std::string& name : names) {
    paths.push_back(dir.file(name));
    kvtest::write_file(paths.back(), png);
  }
  run([&] {
    test_hooks().message_box_log.clear();
    drop_on(get_active_main_form()->Handle(), paths);
    kvtest::pump();
    EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
    std::vector<std::string> opened;
    for (Pic* p : get_app()->pictures) opened.push_back(p->folder + p->name);
    EXPECT_EQ(opened, paths);
  });
}

// A URL naming this machine as "localhost" names a local file. One whose
// name holds an escaped NUL names no file: it is refused, and neither the
// file named by the bytes before the NUL nor anything else opens.
TEST_F(OpenProgramTest, ADroppedLocalhostUrlOpensItsFileAndANameWithANulIsRefused) {
  cx_image image(24, 16, 24);
  const std::string path = dir.file("image.png");
  ASSERT_EQ(image.save(path, 90), 1);
  struct drop_case {
    const char* name;
    QUrl url;
    bool opens;
  };
  const drop_case cases[] = {
      {"localhost", file_url(path, "localhost"), true},
      {"LOCALHOST", file_url(path, "LOCALHOST"), true},
      {"NUL after the name", QUrl::fromEncoded(file_url(path).toEncoded() + "%00.kv"), false},
      {"NUL inside the name", file_url(std::string(path).insert(path.size() - 4, 1, '\0')), false},
  };
  for (const drop_case& c : cases) {
    SCOPED_TRACE(c.name);
    run([&] {
      test_hooks().message_box_log.clear();
      drop_urls(get_active_main_form()->Handle(), {c.url});
      kvtest::pump();
      EXPECT_TRUE(boxes().empty()) << boxes()[0].text;
      std::vector<std::string> opened;
      for (Pic* p : get_app()->pictures) opened.push_back(p->folder + p->name);
      EXPECT_EQ(opened, c.opens ? std::vector<std::string>{path} : std::vector<std::string>{});
    });
  }
}

// Files dropped while a message box is up wait for its answer: nothing
// opens behind the box, no box comes over it, and then they open in the
// order they came. So for the open error's box and for the question whether
// to save a picture that is being closed, whose answer must still be about
// a picture that is there.
TEST_F(OpenProgramTest, FilesDroppedWhileAMessageBoxIsUpWaitForItsAnswer) {
  cx_image image(24, 16, 24);
  for (const char* name : {"first.png", "second.png"}) ASSERT_EQ(image.save(dir.file(name), 90), 1);
  kvtest::write_file(dir.file("broken.png"), "\x89PNG but no image");
  kvtest::write_file(dir.file("notes.txt"), "no picture");
  struct box_case {
    const char* what;
    bool close_prompt;  // else the open error of a dropped file
  };
  for (const box_case c : {box_case{"the open error", false}, box_case{"the question to save", true}}) {
    SCOPED_TRACE(c.what);
    run([&] {
      c_paint_app* app = get_app();
      sgui::TKorvelPaintForm* w = get_active_main_form();
      ASSERT_NE(w, nullptr);
      Pic* closing = nullptr;
      if (c.close_prompt) {
        execute_command(cmd::file_new_with_last_size);
        execute_command(cmd::layer_new);  // a change, so closing asks
        closing = get_active_pic();
        ASSERT_NE(closing, nullptr);
      }
      bool dropped = false;
      size_t open_while_up = 0, boxes_while_up = 0;
      test_hooks().message_box_log.clear();
      test_hooks().message_box = [&](const message_box_call&) {
        if (dropped) return IDOK;
        // The user drops files while the box is up, and the box's loop
        // runs on.
        dropped = true;
        drop_on(w->Handle(), {dir.file("notes.txt")});
        drop_on(w->Handle(), {dir.file("first.png"), dir.file("second.png")});
        kvtest::pump();
        open_while_up = app->pictures.size();
        boxes_while_up = boxes().size();
        return IDNO;
      };
      if (c.close_prompt) {
        execute_command(cmd::file_close);
      } else {
        drop_on(w->Handle(), {dir.file("broken.png")});
      }
      kvtest::pump();
      ASSERT_TRUE(dropped);
      EXPECT_EQ(open_while_up, c.close_prompt ? 1u : 0u) << "a dropped file opened behind the box";
      EXPECT_EQ(boxes_while_up, 1u) << "another box came over it";
      // Answered: the picture asked about is closed, and the drops follow.
      EXPECT_EQ(std::count(app->pictures.begin(), app->pictures.end(), closing), 0);
      ASSERT_EQ(boxes().size(), 2u);
      EXPECT_TRUE(is_open_error(boxes()[1])) << boxes()[1].text;  // notes.txt
      ASSERT_EQ(app->pictures.size(), 2u);
      EXPECT_EQ(app->pictures[0]->name, "first.png");
      EXPECT_EQ(app->pictures[1]->name, "second.png");
    });
  }
}

// Closing a changed picture asks whether to save it; should the picture be
// closed by the time the answer comes (a second close, asked and answered
// "no" while the first question was up), a "yes" to the first is stale: it
// saves nothing and closes nothing more.
TEST_F(OpenProgramTest, AStaleYesSavesNoClosedPicture) {
  run([&] {
    c_paint_app* app = get_app();
    execute_command(cmd::file_new_with_last_size);
    Pic* picture = get_active_pic();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(save_picture_by_extension(app, picture, dir.file("kept.psd")));
    picture->folder = dir.path() + "/";
    picture->name = "kept.psd";
    const std::string saved = kvtest::read_file(dir.file("kept.psd"));
    execute_command(cmd::layer_new);  // a change not to be saved
    int asked = 0;
    test_hooks().message_box = [&](const message_box_call& call) {
      if (call.text.find("保存しますか") == std::string::npos) return IDOK;
      if (++asked == 1) {
        execute_command(cmd::file_close);  // asks again: "no"
        return IDYES;
      }
      return IDNO;
    };
    execute_command(cmd::file_close);
    kvtest::pump();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(app->pictures.empty());
    EXPECT_TRUE(kvtest::read_file(dir.file("kept.psd")) == saved) << "the closed picture was saved";
  });
}

// A progress window that notes each time the reading asks it, and what the
// debug log had said by then, and answers Cancel at the ask given.
struct asks_log {
  int asks = 0;
  int cancel_at = -1;  // -1: never
  bool cancel_once_read = false;  // Cancel at the first ask once the bar is full
  int live = 0;
  std::vector<int> stage;  // per ask: 0 reading, 1 first composition, 2 after it
  bool read = false;       // an ask found the bar full: every layer read
  bool drawn_when_gone = false;
  size_t bytes_when_gone = 0;  // tile_bytes_in_use() as the window went
  const debug_capture* log = nullptr;
};

// The heap bytes taken, less the free tile blocks kept for later.
size_t tile_bytes_in_use() {
  return kv_alloc_live_bytes() - size_t(get_tile_mgr()->free_raw.size()) * size_t(TileMgr::raw_alloc);
}

class asks_view : public c_progress_view {
public:
  explicit asks_view(asks_log& log) : log_(log) { ++log_.live; }
  // Whether the picture's view shows it: every tile of the view drawn and
  // presented.
  ~asks_view() override {
    --log_.live;
    log_.bytes_when_gone = tile_bytes_in_use();
    const CanvasView* canvas = kvtest::active_canvas_view();
    log_.drawn_when_gone = canvas && canvas->render_buffer &&
                           std::none_of(canvas->screen_tiles.begin(), canvas->screen_tiles.end(),
                                        [](const auto& t) { return t.needs_render || t.needs_present; });
  }
  void set_caption(const std::string&) override {}
  void set_label(const std::string&) override {}
  void set_range(int, int max) override { max_ = max; }
  void set_position(int position) override { position_ = position; }
  void repaint(int) override {}
  bool cancel_requested() override {
    if (log_.log)
      log_.stage.push_back(log_.log->contains("blend time:") ? 2 : log_.log->contains("time:") ? 1 : 0);
    log_.read = log_.read || (max_ > 0 && position_ >= max_);
    return ++log_.asks == log_.cancel_at || (log_.cancel_once_read && log_.read);
  }

private:
  asks_log& log_;
  int max_ = 0, position_ = 0;
};

class asks_ui : public c_progress_ui {
public:
  explicit asks_ui(asks_log& log) : log_(log) {}
  std::unique_ptr<c_progress_view> create_progress_view(bool reading) override {
    return reading ? std::make_unique<asks_view>(log_) : nullptr;
  }
  void message_box(const std::string&, const std::string&) override {}

private:
  asks_log& log_;
};

// The program's progress windows are asks_views noting into the log from now
// on (and the debug lines, when given, what the log had said at each ask).
void ask_through(asks_log& log, const debug_capture* lines = nullptr) {
  log.log = lines;
  get_services()->remove<c_progress_ui>();
  get_services()->add<c_progress_ui>(std::make_unique<asks_ui>(log));
}

// A layered document asks its progress window all along its open: while it
// is read, while its picture is first composed, and while it is made ready
// to paint, so that Cancel answers there too; stopped at any of those asks,
// the open ends with no message and nothing open, and its window goes. Not
// stopped, the window stays until the picture is drawn. (Each look at the
// clock finds 300 ms gone, so every check asks.)
TEST_F(OpenProgramTest, ALayeredOpenStopsAtEveryAskOfItsProgressWindow) {
  psdtest::document psd;
  psd.width = psd.height = 300;
  psd.channels = 4;  // a saved selection beside the layers
  for (int n = 0; n < 2; n++) {
    psdtest::layer l;
    l.right = l.bottom = 300;
    l.name = "layer " + std::to_string(n);
    for (int id : {-1, 0, 1, 2})
      l.channels.push_back(psdtest::make_channel(id, 300, 300, [n](int x, int y) { return (x * 5 + y * n) | 1; }));
    psd.layers.push_back(l);
  }
  for (int c = 0; c < 4; c++) psd.merged.push_back(psdtest::flat_channel(c, 300, 300, 40 * c));
  kvtest::write_file(dir.file("layers.psd"), psdtest::emit(psd));

  run([&] {
    c_paint_app* app = get_app();
    asks_log log;
    debug_capture lines;
    ask_through(log, &lines);
    uint32_t now = 0;
    test_hooks().clock = [&now] { return now += 300; };
    test_hooks().message_box_log.clear();

    // Stopped at the first ask, then the second, and so on until an open asks
    // fewer times and ends with its picture.
    std::set<int> stopped_in;
    Pic* opened = nullptr;
    for (int k = 1; !opened && k < 10000; k++) {
      SCOPED_TRACE("stopped at ask " + std::to_string(k));
      lines.clear();
      log = {};
      log.log = &lines;
      log.cancel_at = k;
      opened = app->open_file(dir.file("layers.psd"));
      EXPECT_EQ(log.live, 0);
      if (opened) break;
      ASSERT_EQ(log.asks, k);
      stopped_in.insert(log.stage.back());
      EXPECT_TRUE(app->pictures.empty());
      EXPECT_TRUE(app->views.empty());
    }
    EXPECT_EQ(stopped_in, (std::set<int>{0, 1, 2}));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(app->pictures.size(), 1u);
    EXPECT_TRUE(log.drawn_when_gone);
    EXPECT_TRUE(boxes().empty());
    test_hooks().clock = nullptr;
  });
}

// Three full layers of 1024 × 1024 whose tiles all hold pixels (12 MB).
std::string three_full_layers() {
  psdtest::document psd;
  psd.width = psd.height = 1024;
  for (int n = 0; n < 3; n++) {
    psdtest::layer l;
    l.right = l.bottom = 1024;
    for (int id : {-1, 0, 1, 2})
      l.channels.push_back(psdtest::make_channel(id, 1024, 1024, [n, id](int x, int y) {
        return id == -1 ? 255 : (x * (3 + n) + y * (id + 2)) & 255;
      }));
    psd.layers.push_back(l);
  }
  return psdtest::emit(psd);
}

// Cancel pressed once every layer is read (the bar full) takes the window
// down at once, and only then is what was read let go (for a large picture
// that takes a while); the open leaves nothing: no picture, no view, no tab,
// no recent file, its memory given back. (Each look at the clock finds
// 300 ms gone, so every check asks.)
TEST_F(OpenProgramTest, ACancelOnceTheLayersAreReadTakesTheWindowDownBeforeLettingGo) {
  kvtest::write_file(dir.file("layers.psd"), three_full_layers());
  constexpr size_t layers_bytes = size_t(3) * 256 * TileMgr::raw_alloc;

  run([&] {
    c_paint_app* app = get_app();
    sgui::TKorvelPaintForm* form = get_active_main_form();
    ASSERT_NE(form, nullptr);
    const size_t tabs = form->pages->tabs.size();
    const int recent = app->recent_files ? app->recent_files->count() : 0;
    asks_log log;
    log.cancel_once_read = true;
    ask_through(log);
    uint32_t now = 0;
    test_hooks().clock = [&now] { return now += 300; };
    test_hooks().message_box_log.clear();
    const size_t before = tile_bytes_in_use();

    EXPECT_EQ(app->open_file(dir.file("layers.psd")), nullptr);
    test_hooks().clock = nullptr;
    EXPECT_TRUE(log.read);
    EXPECT_EQ(log.live, 0);
    // The picture was still held as the window went, and is given back now.
    EXPECT_GE(log.bytes_when_gone, before + layers_bytes);
    EXPECT_LT(tile_bytes_in_use(), before + layers_bytes / 4);
    EXPECT_TRUE(app->pictures.empty());
    EXPECT_TRUE(app->views.empty());
    EXPECT_EQ(form->pages->tabs.size(), tabs);
    EXPECT_EQ(app->recent_files ? app->recent_files->count() : 0, recent);
    EXPECT_TRUE(boxes().empty());
  });
}

// However quick an open, the window is asked once more as the picture is
// about to be shown, after it was read, composed and made ready to paint: a
// Cancel pressed up to then is answered. (The clock stands still, so that
// only that last question is asked.)
TEST_F(OpenProgramTest, TheLastAskOfAnOpenComesAsThePictureIsAboutToBeShown) {
  kvtest::write_file(dir.file("layers.psd"), three_full_layers());
  run([&] {
    c_paint_app* app = get_app();
    asks_log log;
    debug_capture lines;
    ask_through(log, &lines);
    test_hooks().clock = [] { return 0u; };
    log.cancel_at = 1;
    EXPECT_EQ(app->open_file(dir.file("layers.psd")), nullptr);
    EXPECT_EQ(log.asks, 1);
    EXPECT_EQ(log.stage, std::vector<int>{2});
    EXPECT_TRUE(app->pictures.empty());
    EXPECT_TRUE(app->views.empty());

    log = {};
    log.log = &lines;
    Pic* opened = app->open_file(dir.file("layers.psd"));
    test_hooks().clock = nullptr;
    EXPECT_NE(opened, nullptr);
    EXPECT_EQ(log.asks, 1);
    EXPECT_TRUE(log.drawn_when_gone);
  });
}

// A PSD whose packed rows end with the header -128, as ImageMagick writes
// them, opens from the command line with its pixels (-128 is no run).
TEST_F(OpenProgramTest, AnImageMagickPackedPsdOpens) {
  const char* const convert = "/usr/bin/convert";
  if (!std::filesystem::exists(convert)) GTEST_SKIP() << "ImageMagick is not installed";
  const std::string path = dir.file("packed.psd");
  const std::string command = std::string(convert) + " -size 70x50 gradient:red-blue -depth 8 -compress RLE " + path;
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string bytes = kvtest::read_file(path);
  ASSERT_NE(bytes.find(std::string("\xbb\xff\x80", 3)), std::string::npos);  // a run of 70, then -128

  const char* args[] = {"kv7", path.c_str()};
  set_command_line(2, args);
  test_hooks().message_box_log.clear();
  run([&] {
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(get_app()->pictures.size(), 1u);
    Pic* pic = get_app()->pictures[0];
    EXPECT_EQ(pic->width, 70);
    EXPECT_EQ(pic->height, 50);
    ASSERT_GT(pic->get_layer_count(), 0);
    unsigned char top[4], bottom[4];
    pic->get_layer(0)->get_pixel(top, 10, 0);
    pic->get_layer(0)->get_pixel(bottom, 10, 49);
    EXPECT_GT(top[0], 200);  // red above, blue below
    EXPECT_LT(bottom[0], 10);
    EXPECT_EQ(top[3], 255);
  });
}

// Resident bytes of the process, and its peak since the last reset.
size_t resident_bytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}
void reset_peak_resident() { std::ofstream("/proc/self/clear_refs") << "5"; }
size_t peak_resident() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return size_t(std::stoll(line.substr(6))) * 1024;
  return 0;
}

// The tiles of the layer, and of them those packed.
std::pair<int, int> packed_tiles(Layer* layer) {
  int tiles = 0, packed = 0;
  for (int row = 0; row < layer->picture->tile_rows; row++)
    for (int col = 0; col < layer->picture->tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      tiles++;
      packed += tile && tile->data && tile->state == tile_packed;
    }
  return {tiles, packed};
}

// Layered files whose merged image is missing or short (with layers it is
// not read), named on the command line: an ImageMagick PSD missing its last
// byte, the same ending after its layer section, and a stored .kv file,
// whose merged image is its compression field alone. Each opens with no
// message and every layer as the whole file has it.
TEST_F(OpenProgramTest, ALayeredFileWithoutItsWholeMergedImageOpensWithItsLayers) {
  const std::string psd = kvtest::read_file(kvtest::test_data_dir() + "/psd/imagemagick_layered.psd");
  // The layer section ends after the header and three blocks, each its
  // length field and that many bytes.
  size_t section_end = 26;
  for (int block = 0; block < 3; block++) {
    ASSERT_LE(section_end + 4, psd.size());
    const auto b = [&](size_t i) { return size_t(uint8_t(psd[section_end + i])); };
    section_end += 4 + (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
  }
  ASSERT_LT(section_end + 2, psd.size());
  kvtest::write_file(dir.file("whole.psd"), psd);
  kvtest::write_file(dir.file("missing its last byte.psd"), psd.substr(0, psd.size() - 1));
  kvtest::write_file(dir.file("ends after its layers.psd"), psd.substr(0, section_end));
  kvtest::write_file(dir.file("stored.kv"), kvtest::read_file(kvtest::test_data_dir() + "/kv/small.kv"));

  // What a picture's layers hold: each one's name and every pixel.
  const auto layers_of = [](Pic* pic) {
    std::vector<std::string> layers;
    for (int i = 0; i < pic->get_layer_count(); i++) {
      Layer* layer = pic->get_layer(i);
      std::string bytes = layer->name + ":";
      for (int y = 0; y < pic->height; y++)
        for (int x = 0; x < pic->width; x++) {
          unsigned char p[4];
          layer->get_pixel(p, x, y);
          bytes.append(reinterpret_cast<const char*>(p), 4);
        }
      layers.push_back(bytes);
    }
    return layers;
  };
  struct open_case {
    const char* file;
    const char* whole;  // the file whose layers it has, or null
    std::vector<std::string> names;
  };
  const open_case cases[] = {
      {"whole.psd", nullptr, {}},
      {"missing its last byte.psd", "whole.psd", {}},
      {"ends after its layers.psd", "whole.psd", {}},
      {"stored.kv", nullptr, {"masked", "ink"}},
  };
  std::map<std::string, std::vector<std::string>> opened;
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.file(c.file);
    const char* args[] = {"kv7", path.c_str()};
    set_command_line(2, args);
    test_hooks().message_box_log.clear();
    run([&] {
      EXPECT_TRUE(boxes().empty());
      ASSERT_EQ(get_app()->pictures.size(), 1u);
      opened[c.file] = layers_of(get_app()->pictures[0]);
    });
    const std::vector<std::string>& layers = opened[c.file];
    if (c.whole) {
      EXPECT_EQ(layers.size(), opened[c.whole].size());
      EXPECT_TRUE(layers == opened[c.whole]) << "the layers differ from the whole file's";
    }
    ASSERT_GE(layers.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); i++) EXPECT_EQ(layers[i].substr(0, layers[i].find(':')), c.names[i]);
  }
  EXPECT_EQ(opened["whole.psd"].size(), 2u);
}

// A 21 KB PSD of 30000 × 30000 whose two small layers are whole and whose
// merged image (10.5 KB of its row counts) is cut: it claims no more than
// its canvas, and named on the command line it opens at what a new canvas
// of the size with two layers costs the program (its peak resident size
// within a few MB).
TEST_F(OpenProgramTest, ACanvasClaimOpensAtTheCostOfANewCanvasOfItsSize) {
  constexpr int side = 30000;
  psdtest::document small_layers;
  small_layers.width = small_layers.height = side;
  for (int n = 0; n < 2; n++) {
    psdtest::layer s;
    s.right = 70;
    s.bottom = 50;
    for (int id : {-1, 0, 1, 2}) s.channels.push_back(psdtest::flat_channel(id, 70, 50, 200));
    small_layers.layers.push_back(s);
  }
  small_layers.blank_merged = false;
  std::string bytes = psdtest::emit(small_layers);
  for (int i = 0; i < 5250; i++) psdtest::be16(bytes, 2);
  ASSERT_LT(bytes.size(), size_t(22000));
  kvtest::write_file(dir.file("small layers on 30000 x 30000.psd"), bytes);

  // The peak resident size a run of the program adds.
  const auto peak_growth = [&](const std::function<void()>& scenario) {
    reset_peak_resident();
    const size_t before = resident_bytes();
    run(scenario);
    return peak_resident() - std::min(before, peak_resident());
  };
  const size_t new_canvas_cost = peak_growth([] {
    ASSERT_NE(new_canvas(side, side, 72, ""), nullptr);
    execute_command(cmd::layer_new);
    kvtest::pump();
    ASSERT_EQ(get_app()->pictures[0]->get_layer_count(), 2);
  });
  const std::string path = dir.file("small layers on 30000 x 30000.psd");
  const char* args[] = {"kv7", path.c_str()};
  set_command_line(2, args);
  test_hooks().message_box_log.clear();
  const size_t open_cost = peak_growth([&] {
    kvtest::pump();
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(get_app()->pictures.size(), 1u);
    Pic* pic = get_app()->pictures[0];
    EXPECT_EQ(pic->width, side);
    ASSERT_EQ(pic->get_layer_count(), 2);
    unsigned char p[4];
    pic->get_layer(1)->get_pixel(p, 69, 49);
    EXPECT_EQ(p[3], 200);  // R, G, B, A
  });
  EXPECT_LE(open_cost, new_canvas_cost + (size_t(32) << 20))
      << "a new canvas: " << (new_canvas_cost >> 20) << " MB, the file: " << (open_cost >> 20) << " MB";
}

// Small files that claim a large picture, and hold it: named on the command
// line, each opens at a cost of what it holds. A 1-bit interlaced PNG of
// 16000 × 16000 (whose pixels at 8 bits would take 768 MB, and its tiles
// raw 1 GB) takes its passes at one bit and packs its one-colour tiles; a
// canvas of 8000 × 8000 with two small layers composes only where they are;
// a layer without channels is filled as packed one-colour tiles.
TEST_F(OpenProgramTest, WhatAFileHoldsIsWhatItCosts) {
  kvtest::write_file(dir.file("interlaced.png"), kvtest::blank_interlaced_png(16000));
  psdtest::document small;
  small.width = small.height = 8000;
  for (int n = 0; n < 2; n++) {
    psdtest::layer l;
    l.top = 1000 + 3000 * n, l.left = 2000 + 4000 * n;
    l.bottom = l.top + 50, l.right = l.left + 70;
    for (int id : {-1, 0, 1, 2})
      l.channels.push_back(psdtest::make_channel(id, 70, 50, [](int x, int y) { return x ^ y; }));
    small.layers.push_back(l);
  }
  kvtest::write_file(dir.file("small layers.psd"), psdtest::emit_with_white_merged_image(small));
  psdtest::document filled;
  filled.width = filled.height = 8000;
  psdtest::layer l;
  l.right = l.bottom = 8000;
  filled.layers.push_back(l);
  kvtest::write_file(dir.file("filled.psd"), psdtest::emit_with_white_merged_image(filled));

  struct open_case {
    const char* file;
    std::function<void(Pic*)> check;
  };
  const open_case cases[] = {
      {"interlaced.png", [](Pic* pic) {
         EXPECT_EQ(pic->width, 16000);
         const auto [tiles, packed] = packed_tiles(pic->get_layer(0));
         EXPECT_EQ(packed, tiles);
       }},
      {"small layers.psd", nullptr},
      {"filled.psd", [](Pic* pic) {
         const auto [tiles, packed] = packed_tiles(pic->get_layer(0));
         EXPECT_EQ(packed, tiles);
       }},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.file(c.file);
    if (!c.check) {
      // Opened: composed are the tiles of the layers and those the view
      // shows, the rest wait until a view shows them.
      run([&] {
        Pic* pic = get_app()->open_file(path);
        ASSERT_NE(pic, nullptr);
        EXPECT_GT(pic->unwritten_tiles.load(), pic->tile_cols * pic->tile_rows * 9 / 10);
      });
      continue;
    }
    const char* args[] = {"kv7", path.c_str()};
    set_command_line(2, args);
    test_hooks().message_box_log.clear();
    reset_peak_resident();
    const size_t before = resident_bytes();
    run([&] {
      EXPECT_TRUE(boxes().empty());
      c_paint_app* app = get_app();
      ASSERT_EQ(app->pictures.size(), 1u);
      c.check(app->pictures[0]);
    });
    // Of the peak, a few hundred MB are the new picture's own planes made
    // ready to paint.
    EXPECT_LT(peak_resident(), before + (size_t(1) << 30));
  }
}

// A view zoomed out on a large canvas with small layers reads a reduced copy:
// the tiles where no layer has pixels show the background there without being
// composed, so the flattened image stays unwritten; and the view shows what
// it shows once every tile is composed.
TEST_F(OpenProgramTest, AZoomedOutViewComposesOnlyWhereLayersHavePixels) {
  psdtest::document canvas;
  canvas.width = 9000, canvas.height = 7000;  // 141 × 110 tiles
  for (int n = 0; n < 2; n++) {
    psdtest::layer l;
    l.top = 3200 + 600 * n, l.left = 4200 + 500 * n;
    l.bottom = l.top + 50, l.right = l.left + 70;
    for (int id : {-1, 0, 1, 2})
      l.channels.push_back(
          psdtest::make_channel(id, 70, 50, [id](int x, int y) { return id < 0 ? 255 : (x * (id + 2) + y) & 255; }));
    canvas.layers.push_back(l);
  }
  kvtest::write_file(dir.file("canvas.psd"), psdtest::emit_with_white_merged_image(canvas));
  struct view_case {
    double scale, angle;  // the whole canvas in view, or most of it
  };
  // Levels 1/8 (and 1/2 antialiased), 1/4 and 1/2 (and the full size), turned.
  const view_case cases[] = {{0.03, 0}, {0.1, 0.4}, {0.2, 0}};
  for (const view_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << " angle " << c.angle);
    run([&] {
      Pic* pic = get_app()->open_file(dir.file("canvas.psd"));
      ASSERT_NE(pic, nullptr);
      PicView* view = kvtest::active_canvas_view();
      ASSERT_NE(view, nullptr);
      view->set_view(4500, 3500, c.scale, c.angle);
      // The first pass and the antialiased one: each reads its own level.
      auto render = [&] {
        view->invalidate_all_tiles();
        view->redraw_rect(0, 0, view->client_width, view->client_height, 0);
        view->invalidate_all_tiles();
        view->last_transform_change = timeGetTime() - 10000;
        view->redraw_rect(0, 0, view->client_width, view->client_height, 100000);
        const c_dib24& b = *view->render_buffer;
        return std::string(reinterpret_cast<const char*>(b.bits), size_t(b.stride) * size_t(b.height));
      };
      const std::string lazy = render();
      // Written: the layers' tiles with one around them, the canvas's last
      // column and row, and at 1/5 what the antialiased pass reads at full size.
      const int tiles = pic->tile_cols * pic->tile_rows;
      EXPECT_GT(pic->unwritten_tiles.load(), tiles * 3 / 4);
      for (int n = 0; n < 2; n++) {
        const c_dpoint at = view->canvas_to_view(4235 + 500 * n, 3225 + 600 * n);
        const unsigned char* p = view->render_buffer->get_ptr(int(at.x), int(at.y));
        EXPECT_LT(p[0] + p[1] + p[2], 3 * 220) << "layer " << n << " shows";
      }
      pic->compose_unwritten();
      EXPECT_EQ(pic->unwritten_tiles.load(), 0);
      EXPECT_TRUE(render() == lazy);
    });
  }
}

// What an open that failed or was cancelled took, and what a closed picture
// held, goes back to the system: the tile blocks beyond those kept ready for
// a stroke are freed, and the process shrinks again.
TEST_F(OpenProgramTest, AFailedCancelledOrClosedOpenGivesItsMemoryBack) {
  // 4000 × 4000, no tile of one colour: 65 MB of tiles.
  cx_image pattern(4000, 4000, 24);
  for (int y = 0; y < 4000; y++)
    for (int x = 0; x < 4000; x++) {
      unsigned char* p = pattern.pixel(x, y);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
    }
  ASSERT_EQ(pattern.save(dir.file("pattern.png"), 90), 1);
  const std::string whole = kvtest::read_file(dir.file("pattern.png"));
  kvtest::write_file(dir.file("cut.png"), whole.substr(0, whole.size() - 2000));
  cx_image tiny(8, 8, 24);
  ASSERT_EQ(tiny.save(dir.file("tiny.png"), 90), 1);

  constexpr size_t ready = size_t(1024) * 16388;  // blocks kept for a stroke
  run([&] {
    c_paint_app* app = get_app();
    // A first picture opened and closed: what a view leaves behind for good.
    ASSERT_NE(app->open_file(dir.file("tiny.png")), nullptr);
    execute_command(cmd::file_close);
    kvtest::pump();
    ASSERT_TRUE(app->pictures.empty());
    bool idle_done = true;
    if (Application->OnIdle) Application->OnIdle(Application, idle_done);
    const size_t live = kv_alloc_live_bytes(), resident = resident_bytes();
    auto expect_given_back = [&](const char* after) {
      SCOPED_TRACE(after);
      EXPECT_LE(kv_alloc_live_bytes(), live + ready);
      EXPECT_LE(get_tile_mgr()->free_raw.size(), 1024);
      EXPECT_LT(resident_bytes(), resident + ready + (size_t(12) << 20));
    };

    test_hooks().message_box_log.clear();
    EXPECT_EQ(app->open_file(dir.file("cut.png")), nullptr);
    ASSERT_EQ(boxes().size(), 1u);
    expect_given_back("a failed open");

    seen = {};
    seen.watching = true;
    seen.press_cancel = true;
    seen.looks_before_cancel = 40;  // of 63 bands
    QMetaObject::invokeMethod(qApp, look_at_progress, Qt::QueuedConnection);
    uint32_t now = 0;
    test_hooks().clock = [&now] { return now += 300; };
    EXPECT_EQ(app->open_file(dir.file("pattern.png")), nullptr);
    test_hooks().clock = nullptr;
    EXPECT_TRUE(seen.shown);
    expect_given_back("a cancelled open");

    ASSERT_NE(app->open_file(dir.file("pattern.png")), nullptr);
    EXPECT_GT(kv_alloc_live_bytes(), live + (size_t(64) << 20));
    execute_command(cmd::file_close);
    kvtest::pump();
    ASSERT_TRUE(app->pictures.empty());
    // A closed picture is deleted by the next idle step.
    bool done = true;
    if (Application->OnIdle) Application->OnIdle(Application, done);
    expect_given_back("a close");
  });
}

// The pixels of a picture's first layer, row by row.
std::string layer_pixels(Pic* pic) {
  std::string pixels;
  unsigned char p[4];
  for (int y = 0; y < pic->height; y++)
    for (int x = 0; x < pic->width; x++) {
      pic->get_layer(0)->get_pixel(p, x, y);
      pixels.append(reinterpret_cast<const char*>(p), pixel_bytes);
    }
  return pixels;
}

// The picture of that name among those open, or null.
Pic* open_picture(const std::string& name) {
  for (Pic* pic : get_app()->pictures)
    if (pic->name == name) return pic;
  return nullptr;
}

// Slightly damaged photos, named on the command line, open with what they
// hold as other viewers show them, no error told: cut at 60 % or 99 % of
// their bytes (the rows before the cut as in the whole photo, the rest
// filled), missing only their end marker (the whole photo), and progressive
// with three bytes changed (near the whole photo throughout).
TEST_F(OpenProgramTest, ADamagedPhotoOpensWithWhatItHolds) {
  const std::string baseline = kvtest::read_file(kvtest::test_data_dir() + "/photos/photo.jpg");
  const std::string progressive = kvtest::read_file(kvtest::test_data_dir() + "/photos/photo_progressive.jpg");
  ASSERT_GT(baseline.size(), 5000u);
  ASSERT_GT(progressive.size(), 5000u);
  std::string changed = progressive;
  for (size_t at : {1076, 2240, 6900}) changed[at] = char(uint8_t(changed[at]) ^ 0x5A);
  struct damaged_case {
    const char* name;
    std::string bytes;
    const char* whole;
    int same_rows;  // rows from the top as in the whole photo
    int most_off;   // the largest mean difference of a byte from the whole photo's
  };
  const damaged_case cases[] = {
      {"cut at 60 %.jpg", baseline.substr(0, baseline.size() * 6 / 10), "photo.jpg", 80, 40},
      {"cut at 99 %.jpg", baseline.substr(0, baseline.size() * 99 / 100), "photo.jpg", 160, 2},
      {"no end marker.jpg", baseline.substr(0, baseline.size() - 2), "photo.jpg", 180, 0},
      {"progressive, three bytes changed.jpg", changed, "photo progressive.jpg", 0, 12},
  };
  kvtest::write_file(dir.file("photo.jpg"), baseline);
  kvtest::write_file(dir.file("photo progressive.jpg"), progressive);
  std::vector<std::string> paths = {dir.file("photo.jpg"), dir.file("photo progressive.jpg")};
  for (const damaged_case& c : cases) {
    kvtest::write_file(dir.file(c.name), c.bytes);
    paths.push_back(dir.file(c.name));
  }
  start_with(paths);
  run([&] {
    EXPECT_TRUE(boxes().empty());
    for (const damaged_case& c : cases) {
      SCOPED_TRACE(c.name);
      Pic* damaged = open_picture(c.name);
      Pic* whole = open_picture(c.whole);
      ASSERT_NE(whole, nullptr);
      if (!damaged || damaged->width != 240 || damaged->height != 180) {
        ADD_FAILURE() << "not opened, or not 240 × 180";
        continue;
      }
      const std::string got = layer_pixels(damaged), want = layer_pixels(whole);
      const size_t row = size_t(240) * pixel_bytes;
      int same = 0;
      while (same < 180 && got.compare(size_t(same) * row, row, want, size_t(same) * row, row) == 0) same++;
      EXPECT_GE(same, c.same_rows);
      int64_t off = 0;
      for (size_t i = 0; i < got.size(); i++) off += std::abs(int(uint8_t(got[i])) - int(uint8_t(want[i])));
      EXPECT_LE(off, int64_t(c.most_off) * int64_t(got.size()));
    }
  });
}

// Padding pays for no blocks of a JPEG the user opens: the 96-byte
// arithmetic-coded frame of 30000 × 30000 after a 64 KB comment, and a
// progressive 22000 × 22000 whose scans take 600 bytes around 1 MB of
// comments, chosen in Open, say "読み込みエラー" and open nothing, as they do
// without the padding. Photos, whole and cut at 60 % of their bytes, with a
// 64 KB APP1 segment before their frame and 200 KB of comments between their
// scans, named on the command line, open as they do without them.
TEST_F(OpenProgramTest, PaddingPaysForNoBlocksOfAJpeg) {
  std::string arithmetic = kvtest::empty_arithmetic_jpeg(30000);
  arithmetic.insert(2, kvtest::jpeg_segments(0xFE, 65537));
  const std::vector<std::pair<std::string, std::string>> padded = {
      {"arithmetic after a comment.jpg", arithmetic},
      {"progressive around comments.jpg",
       kvtest::progressive_jpeg(22000, 1, kvtest::first_scan::ac_before_dc, kvtest::jpeg_segments(0xFE, 1 << 20))},
  };
  for (const auto& [name, bytes] : padded) kvtest::write_file(dir.file(name), bytes);
  run([&] {
    for (const auto& [name, bytes] : padded) {
      SCOPED_TRACE(name);
      test_hooks().message_box_log.clear();
      test_hooks().file_dialog = [path = dir.file(name)](const file_dialog_call&, std::string& chosen, int&) {
        chosen = path;
        return true;
      };
      const size_t open_before = get_app()->pictures.size();
      execute_command(cmd::file_open);
      kvtest::pump();
      EXPECT_EQ(boxes().size(), 1u);
      EXPECT_TRUE(!boxes().empty() && is_open_error(boxes()[0]));
      EXPECT_EQ(get_app()->pictures.size(), open_before);
    }
  });

  std::vector<std::string> paths;
  for (const char* photo : {"photo", "photo_progressive"}) {
    const std::string whole = kvtest::read_file(kvtest::test_data_dir() + "/photos/" + photo + ".jpg");
    ASSERT_GT(whole.size(), 5000u);
    for (int percent : {100, 60}) {
      const std::string plain = whole.substr(0, whole.size() * size_t(percent) / 100);
      const std::string name = std::string(photo) + " " + std::to_string(percent);
      kvtest::write_file(dir.file(name + ".jpg"), plain);
      kvtest::write_file(dir.file(name + " padded.jpg"),
                         kvtest::jpeg_with_segments(kvtest::jpeg_with_segments(plain, kvtest::jpeg_segments(0xFE, 200000), false),
                                                    kvtest::jpeg_segments(0xE1, 65537), true));
      paths.push_back(dir.file(name + ".jpg"));
      paths.push_back(dir.file(name + " padded.jpg"));
    }
  }
  start_with(paths);
  run([&] {
    EXPECT_TRUE(boxes().empty());
    for (size_t i = 0; i < paths.size(); i += 2) {
      const std::string name = std::filesystem::path(paths[i]).stem().string();
      SCOPED_TRACE(name);
      Pic* plain = open_picture(name + ".jpg");
      Pic* padded = open_picture(name + " padded.jpg");
      ASSERT_NE(plain, nullptr);
      ASSERT_NE(padded, nullptr);
      ASSERT_EQ(padded->width, 240);
      ASSERT_EQ(padded->height, 180);
      EXPECT_TRUE(layer_pixels(padded) == layer_pixels(plain));
    }
  });
}

// A 16-bit interlaced PNG opens as its 8-bit twin does: with the same pixels
// (each sample rounded to 8 bits, alpha too), and within the memory of the
// twin, its passes held at 8 bits a sample. A blank 6000 × 6000 RGBA picture
// takes 144 MB so, and would take 288 MB at its file's 16 bits.
TEST_F(OpenProgramTest, A16BitInterlacedPngOpensAsItsEightBitTwin) {
  kvtest::png_file deep;
  deep.width = 150, deep.height = 100;
  deep.depth = 16, deep.colour = PNG_COLOR_TYPE_RGB_ALPHA, deep.interlaced = true;
  for (int y = 0; y < deep.height; y++)
    for (int x = 0; x < deep.width; x++)
      for (uint32_t v : {uint32_t(x * 437 + y * 3), uint32_t(y * 655), uint32_t((x ^ y) * 257 + x % 7), uint32_t(x * 440 + 129)})
        deep.samples.push_back(uint16_t(v));
  kvtest::png_file twin = deep;
  twin.depth = 8, twin.interlaced = false;
  for (uint16_t& v : twin.samples) v = uint16_t((uint32_t(v) * 255 + 32767) / 65535);
  ASSERT_TRUE(kvtest::write_png(dir.file("deep.png"), deep));
  ASSERT_TRUE(kvtest::write_png(dir.file("twin.png"), twin));
  const char* args[] = {"kv7", nullptr, nullptr};
  const std::string deep_path = dir.file("deep.png"), twin_path = dir.file("twin.png");
  args[1] = deep_path.c_str(), args[2] = twin_path.c_str();
  set_command_line(3, args);
  test_hooks().message_box_log.clear();
  run([&] {
    EXPECT_TRUE(boxes().empty());
    Pic* opened = open_picture("deep.png");
    Pic* expected = open_picture("twin.png");
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(opened->width, 150);
    EXPECT_TRUE(layer_pixels(opened) == layer_pixels(expected));
  });

  constexpr int side = 6000;
  size_t growth[2] = {};
  for (int depth : {8, 16}) {
    SCOPED_TRACE(testing::Message() << depth << " bits");
    const std::string path = dir.file("blank " + std::to_string(depth) + ".png");
    kvtest::write_file(path, kvtest::blank_interlaced_png(side, depth, PNG_COLOR_TYPE_RGB_ALPHA));
    const char* blank_args[] = {"kv7", path.c_str()};
    set_command_line(2, blank_args);
    test_hooks().message_box_log.clear();
    kv_trim_heap();
    reset_peak_resident();
    const size_t before = resident_bytes();
    run([&] {
      EXPECT_TRUE(boxes().empty());
      ASSERT_EQ(get_app()->pictures.size(), 1u);
      EXPECT_EQ(get_app()->pictures[0]->width, side);
    });
    growth[depth / 16] = peak_resident() - before;
    std::filesystem::remove(path);
  }
  EXPECT_LT(growth[1], growth[0] + (size_t(48) << 20));
}

}  // namespace
