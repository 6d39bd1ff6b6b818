// Saving documents through the application: the writer by extension, the
// commit that never loses the previous file, the files written beside a PSD
// only after a good save, save as and its dialog, and the file dialogs'
// remembered folders and filters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/documents/document_save.h"
#include "app/documents/file_dialog_filters.h"
#include "app/paint_app.h"
#include "base/settings/kvconfig.h"
#include "base/services.h"
#include "base/files/stale_temps.h"
#include "base/files/stream.h"
#include "base/text/string_list.h"
#include "base/settings/tool_params.h"
#include "formats/apd.h"
#include "formats/image_import.h"
#include "formats/kvi.h"
#include "formats/psd_loader.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "sgui/dialogs/file_dialogs.h"

namespace {

using namespace paint;
namespace fs = std::filesystem;

// The length check has to come first: for a text shorter than the tail the subtraction would wrap
// round and substr would throw.
bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Width and height of a PNG or a baseline JPEG file.
std::pair<int, int> image_size(const std::string& bytes) {
  // Each byte goes through uint8_t because char may be signed; the bytes 0x01 0x2C give 256 + 44 =
  // 300. Nothing is range checked here, so the caller keeps at + 1 inside the string.
  auto be16 = [&](size_t at) { return uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]); };
  // PNG stores width and height as four big-endian bytes at 16 and 20. Only the low halves at 18
  // and 22 are read, which is right up to 65535. An empty string makes compare throw, since
  // position 1 lies past its end.
  if (bytes.compare(1, 3, "PNG") == 0) return {be16(18), be16(22)};
  // Starts behind the two-byte start marker. The bound of nine bytes ahead keeps the furthest
  // read, at + 8, inside the string.
  for (size_t at = 2; at + 9 < bytes.size();) {
    if (uint8_t(bytes[at]) != 0xFF) break;
    const int marker = uint8_t(bytes[at + 1]);
    // Both frame headers share one layout: marker, length, one precision byte, then height at 5
    // and width at 7. The pair is turned round here to give the width first.
    if (marker == 0xC0 || marker == 0xC2) return {be16(at + 7), be16(at + 5)};
    // A segment's length counts its own two bytes but not the marker's two. A first segment of
    // length 16 therefore moves at from 2 to 20.
    at += 2 + size_t(be16(at + 2));
  }
  // Reached for a stream without a frame header; no size the tests expect equals it, so the
  // comparison fails there.
  return {0, 0};
}

// Gives each test a temporary program folder, the application's services and an unsaved 200 by 160
// picture. The hooks take the place of message boxes, file dialogs and file steps, so a test
// scripts the user's answers and disk failures, then checks the files, the picture's saved mark
// and the recorded calls.
class DocumentSaveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A dialog whose kind has no remembered folder yet starts in this one, which the folder test
    // relies on.
    test_hooks().program_folder = dir.path();
    // Recording the call and answering IDOK keeps a failing save from waiting for a user, and lets
    // tests count the messages.
    test_hooks().message_box = [this](const message_box_call& c) {
      messages.push_back(c);
      return IDOK;
    };
    add_raster_services(services);
    main = services.add(std::make_unique<c_main_config>());
    kvconfig = services.add(std::make_unique<c_kvconfig>());
    app = add_app_services(services);
    build_file_dialog_filters(app);
    // The thumbnail and preview sizes expected further down, 50 by 40 and 100 by 80, follow from
    // this size.
    pic = std::make_unique<Pic>(get_tile_mgr(), 200, 160);
    pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = pic->get_layer(0);
    pic->new_layer(1);  // a change: the picture is not saved
    // Tests that wait for the saved mark prove something only if it starts out clear. A fatal
    // failure here also keeps the test body from running.
    ASSERT_FALSE(pic_is_saved(pic.get()));
  }

  // A null list counts as the path not being recorded.
  bool recent(const std::string& path) const { return app->recent_files && app->recent_files->index_of(path) >= 0; }
  // The search goes into subfolders, so temporary files left in a backup, thumbnail or preview
  // folder are found too.
  bool temp_files_left() const {
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      if (ends_with(entry.path().string(), ".kvtmp")) return true;
    return false;
  }
  // Answers the next file dialogs with the name (or cancels for "").
  void answer_dialogs(const std::string& name) {
    // The name is captured by copy because the hook lives on after this call. The chosen filter
    // index is left as the dialog passed it.
    test_hooks().file_dialog = [name](const file_dialog_call&, std::string& file_name, int&) {
      file_name = name;
      return !name.empty();
    };
  }

  // Members are destroyed in reverse order: the picture goes while the services with its tile
  // manager still exist, and the hooks go last.
  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_main_config* main = nullptr;
  c_kvconfig* kvconfig = nullptr;
  c_paint_app* app = nullptr;
  std::unique_ptr<Pic> pic;
  std::vector<message_box_call> messages;
};

TEST_F(DocumentSaveTest, TheWriterFollowsTheExtension) {
  struct Case {
    const char* name;
    const char* magic;  // "" for no file
    bool layered;       // recent files entry and saved mark
  } cases[] = {
      {"a.psd", "8BPS", true},     {"b.PSD", "8BPS", true},  {"c.kvi", "KVI0", true},
      {"d.apd", "AZPDATA", true},  {"e.png", "\x89PNG", false}, {"f.bmp", "BM", false},
      {"g.jpg", "\xFF\xD8", false}, {"h.jpeg", "", false},    {"i.txt", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A layered row leaves the picture saved, so without a new change the e.png row would find the
    // mark left by d.apd and fail.
    pic->new_layer(1);  // changed again
    const std::string path = dir.file(c.name);
    const bool written = *c.magic != 0;
    EXPECT_EQ(save_picture_by_extension(app, pic.get(), path), written);
    // In the rows without a file this compares zero characters and holds for an empty result; the
    // exists check on the next line is what decides them.
    EXPECT_EQ(kvtest::read_file(path).compare(0, strlen(c.magic), c.magic), 0);
    EXPECT_EQ(fs::exists(path), written);
    EXPECT_EQ(recent(path), c.layered);
    // A png, bmp or jpg save returns true, yet it neither clears the change nor enters the recent
    // files.
    EXPECT_EQ(pic_is_saved(pic.get()), c.layered);
    EXPECT_FALSE(fs::exists(path + ".bak")) << "no earlier file, no backup";
  }
  EXPECT_FALSE(temp_files_left());
  EXPECT_EQ(pic->command_id, 0) << "the save's command scope ended";
  EXPECT_FALSE(save_picture_by_extension(app, nullptr, dir.file("n.psd")));
}

TEST_F(DocumentSaveTest, AFailedCommitKeepsThePreviousFileAndTheChange) {
  struct Case {
    const char* what;
    file_step step;
    const char* temp_of;  // the step works on a temporary file of this target
    int nth;
  } cases[] = {
      {"a write part way", file_step::write, "doc.psd", 3},
      {"the sync", file_step::sync, "doc.psd", 1},
      {"the backup", file_step::link, "doc.psd.bak", 1},
      {"the final rename", file_step::rename, "doc.psd", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("doc.psd");
    kvtest::write_file(path, "the previous document");
    messages.clear();
    int seen = 0;
    // Returning true makes the step fail. The hook is asked about each file step, so it has to
    // pick out the one the row means.
    test_hooks().fail_file_step = [&](file_step step, std::string_view file) {
      // In the backup row copies are refused as well, so that a copy cannot stand in for the
      // failed link. They return before the counter and are not part of seen.
      if (c.step == file_step::link && step == file_step::copy) return true;
      // The order of the conditions matters: seen goes up only for the right step on the right
      // target. In the write row the first two writes to doc.psd's temporary file pass and the
      // third fails.
      return step == c.step && temp_file_target(ExtractFileName(file)) == c.temp_of && ++seen == c.nth;
    };
    // Both extra files are switched on so that their absence below shows that a failed commit
    // stops before writing them.
    kvconfig->set_int("create_thumbnail", 1);
    kvconfig->set_int("create_preview", 1);
    // With a folder, stored with its trailing slash, and a name, save writes straight to doc.psd
    // and opens no dialog.
    pic->folder = dir.path() + "/";
    pic->name = "doc.psd";

    EXPECT_FALSE(app->save(pic.get()));
    // Equality shows two things: the step was reached, and it was not tried again on that target
    // after the failure.
    EXPECT_EQ(seen, c.nth);
    EXPECT_EQ(kvtest::read_file(path), "the previous document");
    EXPECT_FALSE(temp_files_left());
    EXPECT_FALSE(pic_is_saved(pic.get()));
    EXPECT_FALSE(recent(path));
    EXPECT_FALSE(fs::exists(thumbnail_path(path)));
    EXPECT_FALSE(fs::exists(preview_path(path)));
    // This has to be fatal, as the lines after it index the first message.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "ファイルの保存に失敗しました");
    EXPECT_EQ(messages[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
  }
  // The same picture saves once nothing fails, and the previous file becomes
  // the backup.
  test_hooks().fail_file_step = nullptr;
  EXPECT_TRUE(app->save(pic.get()));
  EXPECT_TRUE(pic_is_saved(pic.get()));
  EXPECT_EQ(kvtest::read_file(dir.file("doc.psd.bak")), "the previous document");
}

TEST_F(DocumentSaveTest, BackupsGoWhereTheOptionsSay) {
  const std::string path = dir.file("doc.kvi");
  fs::create_directories(dir.file("baks"));
  struct Case {
    const char* what;
    bool backup;
    const char* folder;
    const char* bak;  // where the previous file is kept, "" nowhere
  } cases[] = {
      {"beside", true, "", "doc.kvi.bak"},
      {"in a folder", true, "baks", "baks/doc.kvi.bak"},
      {"off", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both places are cleared because a backup left by the row before would be taken for this
    // row's.
    fs::remove(dir.file("doc.kvi.bak"));
    fs::remove(dir.file("baks/doc.kvi.bak"));
    kvtest::write_file(path, "previous");
    kvconfig->set_int("create_bak_file", c.backup);
    // An empty folder setting means beside the document.
    kvconfig->set_string("bak_file_folder", *c.folder ? dir.file(c.folder) : "");
    // From the second row on the picture is already marked saved, and the file must be written all
    // the same.
    ASSERT_TRUE(save_picture_by_extension(app, pic.get(), path));
    EXPECT_EQ(kvtest::read_file(path).compare(0, 4, "KVI0"), 0);
    // Both places are checked in each row, so a backup in the wrong one fails too. The row with an
    // empty bak matches neither name and expects no backup at all.
    for (const char* where : {"doc.kvi.bak", "baks/doc.kvi.bak"})
      EXPECT_EQ(fs::exists(dir.file(where)), std::string_view(where) == c.bak) << where;
    if (*c.bak) { EXPECT_EQ(kvtest::read_file(dir.file(c.bak)), "previous"); }
  }
}

TEST_F(DocumentSaveTest, AnApdSaveOfAPictureWithAFolderOrAClipStaysChanged) {
  for (const bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "folder" : "clipped layer");
    pic->new_layer(1);
    if (folder)
      pic->get_layer(1)->kind = layer_kind_open_folder;
    else
      pic->get_layer(1)->group_prev = 1;
    // Each check must see its own case and not the other, so the two rounds test them separately.
    EXPECT_EQ(has_layer_folder(pic.get()), folder);
    EXPECT_EQ(has_clipped_layer(pic.get()), !folder);
    const std::string path = dir.file(folder ? "f.apd" : "c.apd");
    EXPECT_TRUE(save_picture_by_extension(app, pic.get(), path));
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(recent(path));
    // The file is written and listed as recent, but the picture keeps its change because of the
    // folder or the clip.
    EXPECT_FALSE(pic_is_saved(pic.get()));
    // Both fields go back to plain values because the layer stays in the picture; a folder left
    // from the first round would make has_layer_folder true in the second.
    pic->get_layer(1)->kind = layer_kind_layer;
    pic->get_layer(1)->group_prev = 0;
  }
}

TEST_F(DocumentSaveTest, APsdSaveWritesTheThumbnailAndThePreview) {
  struct Case {
    const char* format;
    const char* thumbnail_folder;
    const char* preview_folder;
  } cases[] = {{"png", "", ""}, {"jpg", "thumbs", "previews"}};
  // The folders are made beforehand, so the test does not depend on a save creating them.
  fs::create_directories(dir.file("thumbs"));
  fs::create_directories(dir.file("previews"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    kvconfig->set_int("create_thumbnail", 1);
    // The picture's longer side is scaled to this size: 200 becomes 50, and 160 * 50 / 200 gives
    // 40.
    kvconfig->set_int("thumbnail_size", 50);
    kvconfig->set_string("thumbnail_folder", *c.thumbnail_folder ? dir.file(c.thumbnail_folder) : "");
    kvconfig->set_int("create_preview", 1);
    kvconfig->set_string("preview_file_format", c.format);
    kvconfig->set_string("preview_folder", *c.preview_folder ? dir.file(c.preview_folder) : "");
    // The two dots tell the naming rules apart. The thumbnail adds .jpg to the whole file name,
    // while the preview keeps only what stands before the first dot, giving art.preview and not
    // art.v2.preview.
    const std::string path = dir.file("art.v2.psd");
    ASSERT_TRUE(save_picture_by_extension(app, pic.get(), path));

    const std::string thumbnail = dir.file(std::string(*c.thumbnail_folder ? "thumbs/" : "") + "art.v2.psd.jpg");
    const std::string preview =
        dir.file(std::string(*c.preview_folder ? "previews/" : "") + "art.preview." + c.format);
    // The path functions are compared with names built by hand before the files are read, so a
    // wrong name and a missing file show up as different failures.
    EXPECT_EQ(thumbnail_path(path), thumbnail);
    EXPECT_EQ(preview_path(path), preview);
    EXPECT_EQ(image_size(kvtest::read_file(thumbnail)), std::make_pair(50, 40));
    EXPECT_EQ(image_size(kvtest::read_file(preview)), std::make_pair(100, 80));
    fs::remove(thumbnail);
    fs::remove(preview);
  }
  // Neither for the other layered formats.
  ASSERT_TRUE(save_picture_by_extension(app, pic.get(), dir.file("art.kvi")));
  EXPECT_FALSE(fs::exists(dir.file("art.kvi.jpg")));
  EXPECT_FALSE(fs::exists(dir.file("art.preview.jpg")));
}

TEST_F(DocumentSaveTest, AFailedImageExportLeavesTheEarlierImage) {
  const std::string path = dir.file("flat.png");
  kvtest::write_file(path, "earlier image");
  for (const file_step step : {file_step::sync, file_step::rename}) {
    // No target is compared here: the step fails for whichever file it is tried on. The hook
    // refers to the loop's variable and is replaced in each round.
    test_hooks().fail_file_step = [&](file_step s, std::string_view) { return s == step; };
    EXPECT_FALSE(save_picture_by_extension(app, pic.get(), path));
    EXPECT_EQ(kvtest::read_file(path), "earlier image");
    EXPECT_FALSE(temp_files_left());
  }
}

TEST_F(DocumentSaveTest, SaveAsAsksForTheNameAndTakesIt) {
  pic->name = "sketch.kvi";
  // Cancel: nothing written, no message.
  answer_dialogs("");
  EXPECT_FALSE(app->save_as(pic.get()));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(pic->name, "sketch.kvi");

  // A flat image takes the name but leaves the picture changed.
  answer_dialogs(dir.file("flat.png"));
  // The result tells that a file was written, not that the picture counts as saved.
  EXPECT_TRUE(app->save_as(pic.get()));
  EXPECT_EQ(pic->folder, dir.path() + "/");
  EXPECT_EQ(pic->name, "flat.png");
  EXPECT_FALSE(pic_is_saved(pic.get()));
  // The entry is read before the next dialog adds to the log, since a growing container may move
  // its entries.
  const file_dialog_call& asked = test_hooks().file_dialog_log.back();
  EXPECT_TRUE(asked.save);
  EXPECT_EQ(asked.file_name, "sketch");
  EXPECT_EQ(asked.default_ext, "psd");
  EXPECT_NE(asked.options & ofOverwritePrompt, 0u);

  // A layered one marks it saved; save then writes there without asking.
  answer_dialogs(dir.file("final.psd"));
  EXPECT_TRUE(app->save_as(pic.get()));
  EXPECT_TRUE(pic_is_saved(pic.get()));
  pic->new_layer(1);
  // The log's length before the save shows afterwards whether a dialog was opened; it is used
  // again for the count at the end.
  const size_t asked_before = test_hooks().file_dialog_log.size();
  EXPECT_TRUE(app->save_picture(pic.get()));
  EXPECT_EQ(test_hooks().file_dialog_log.size(), asked_before);
  EXPECT_TRUE(fs::exists(dir.file("final.psd.bak")));

  // A name no writer takes fails with the message; the name stays.
  answer_dialogs(dir.file("photo.jpeg"));
  EXPECT_FALSE(app->save_as(pic.get()));
  EXPECT_EQ(pic->name, "final.psd");
  // The cancelled dialog and the good saves added no message, so this one belongs to photo.jpeg.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "ファイルの保存に失敗しました");

  // An unnamed picture's save goes through the dialog.
  Pic unnamed(get_tile_mgr(), 10, 10);
  answer_dialogs("");
  EXPECT_FALSE(app->save(&unnamed));
  // The two are the photo.jpeg dialog and the one for the unnamed picture. The null calls come
  // after this count.
  EXPECT_EQ(test_hooks().file_dialog_log.size(), asked_before + 2);
  EXPECT_FALSE(app->save(nullptr));
  EXPECT_FALSE(app->save_as(nullptr));
}

// Save As with a bare name writes the type chosen under "Files of type", for
// every type the dialog offers; a typed extension still decides. Each file
// is read back by its own reader, which knows it by its signature.
TEST_F(DocumentSaveTest, SaveAsWithABareNameWritesTheChosenType) {
  // The arguments are English and grey; the colour edition is needed because the grey one has no
  // apd entry.
  const std::string filter = document_save_filter(false, false);
  const std::vector<std::string> offered = {"psd", "kvi", "apd", "bmp", "jpg", "png"};
  // The loop below picks a filter by its place in this list, so the list must have as many entries
  // as the dialog.
  ASSERT_EQ(vcl::qt_name_filters(filter).size(), offered.size());
  // The reader of each type, on a file of any name.
  auto read_back = [](const std::string& type, const std::string& path) -> std::unique_ptr<Pic> {
    // The flat types share one reader that returns a picture the caller owns; the layered readers
    // have the same signature, so one function pointer serves all three.
    if (type == "bmp" || type == "jpg" || type == "png") return std::unique_ptr<Pic>(open_image_file(path));
    Pic* (*read)(TileMgr*, c_read_stream*) = type == "psd" ? load_psd_picture
                                             : type == "kvi" ? load_kvi_picture
                                                             : load_apd_picture;
    c_read_stream stream(new TFileStream(path, fmOpenRead));
    return std::unique_ptr<Pic>(read(get_tile_mgr(), &stream));
  };
  for (size_t i = 0; i < offered.size(); ++i) {
    const std::string& type = offered[i];
    SCOPED_TRACE(type);
    const std::string bare = dir.file("chosen_" + type);
    test_hooks().file_dialog = [&](const file_dialog_call&, std::string& file_name, int& index) {
      file_name = bare;
      // The dialog counts its filters from 1, so psd at i = 0 is index 1 and png at i = 5 is index
      // 6.
      index = int(i) + 1;
      return true;
    };
    ASSERT_TRUE(app->save_as(pic.get()));
    // The picture takes the completed name, for example chosen_kvi.kvi, and the next check makes
    // sure nothing was written under the bare one.
    EXPECT_EQ(pic->name, "chosen_" + type + "." + type);
    EXPECT_FALSE(fs::exists(bare));
    std::unique_ptr<Pic> back;
    ASSERT_NO_THROW(back = read_back(type, bare + "." + type));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, pic->width);
    EXPECT_EQ(back->height, pic->height);
  }
  // A typed extension wins over the chosen type.
  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& file_name, int& index) {
    file_name = dir.file("typed.png");
    index = 2;  // .kvi
    return true;
  };
  ASSERT_TRUE(app->save_as(pic.get()));
  EXPECT_EQ(kvtest::read_file(dir.file("typed.png")).compare(0, 4, "\x89PNG"), 0);
  // The chosen type may neither replace the typed extension nor be added behind it.
  EXPECT_FALSE(fs::exists(dir.file("typed.kvi")));
  EXPECT_FALSE(fs::exists(dir.file("typed.png.kvi")));
}

TEST_F(DocumentSaveTest, TheSaveDialogOffersOnlyPlainNamesWithoutTheirExtension) {
  struct Case {
    const char* name;
    const char* offered;
  } cases[] = {
      {"sketch.kvi", "sketch"}, {"a.b.psd", "a.b"},     {"noext", "noext"},      {"作品.psd", "作品"},
      {"/pics/x.psd", ""},      {"C:\\pics\\x.psd", ""}, {"a,b.psd", ""},         {"what?.psd", ""},
      {"", ""},
  };
  c_kv_save_dialog dialog("file_dialog");
  // Each dialog is cancelled: the test is about the name the dialog was opened with, which the log
  // keeps either way.
  answer_dialogs("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(dialog.execute(c.name));
    EXPECT_EQ(test_hooks().file_dialog_log.back().file_name, c.offered);
  }
  EXPECT_EQ(strip_extension("a.b.c"), "a.b");
  EXPECT_EQ(strip_extension("none"), "none");
  // Comma and semicolon are refused along with the characters Windows forbids, which agrees with
  // a,b.psd being offered as an empty name above.
  for (char bad : std::string("\\/:,;*?\"<>|")) EXPECT_FALSE(is_valid_file_name(std::string("a") + bad)) << bad;
  EXPECT_TRUE(is_valid_file_name("ok name.psd"));
}

TEST_F(DocumentSaveTest, EachKindOfDialogRemembersItsFolder) {
  fs::create_directories(dir.file("one"));
  fs::create_directories(dir.file("two"));
  auto initial_dir = [] { return test_hooks().file_dialog_log.back().initial_dir; };

  // The two objects share one kind on purpose: a folder chosen in the first has to show up in the
  // second.
  c_kv_open_dialog brushes("file_dialog3"), strokes("file_dialog3");
  c_kv_save_dialog documents("file_dialog"), exports("file_dialog2"), unnamed("");
  answer_dialogs("");
  EXPECT_FALSE(brushes.execute());
  EXPECT_EQ(initial_dir(), dir.path()) << "the program folder at first";

  answer_dialogs(dir.file("one/a.kvb"));
  EXPECT_TRUE(brushes.execute());
  EXPECT_EQ(brushes.get_file_name(), dir.file("one/a.kvb"));
  // The folder is kept in the main configuration under the kind plus .dir, not in the dialog
  // object.
  EXPECT_EQ(main->get_string("file_dialog3.dir", ""), dir.file("one"));
  answer_dialogs("");
  EXPECT_FALSE(strokes.execute());
  EXPECT_EQ(initial_dir(), dir.file("one")) << "one kind, one folder";

  answer_dialogs(dir.file("two/b.psd"));
  EXPECT_TRUE(documents.execute("b"));
  answer_dialogs("");
  EXPECT_FALSE(exports.execute("b"));
  EXPECT_EQ(initial_dir(), dir.path()) << "file_dialog2 keeps its own";
  EXPECT_FALSE(documents.execute("b"));
  EXPECT_EQ(initial_dir(), dir.file("two"));
  EXPECT_EQ(main->get_string("file_dialog3.dir", ""), dir.file("one")) << "cancel changes nothing";

  answer_dialogs(dir.file("one/c.png"));
  EXPECT_TRUE(unnamed.execute(""));
  // An empty kind is no special case: its key is just .dir.
  EXPECT_EQ(main->get_string(".dir", ""), dir.file("one"));
}

// Every edition, language and direction: the grey edition lists no .apd
// entry, the colour editions put "*.apd;" into the all-formats pattern and
// the apd pair after the kvi pair.
TEST_F(DocumentSaveTest, TheDocumentDialogsGetTheirFilters) {
  struct row {
    bool english, grey, open;
    const char* filter;
  } const rows[] = {
      {true, false, true,
       "all formats|*.kv;*.psd;*.apd;*.kvi;*.bmp;*.jpg;*.jpeg;*.png|psd|*.psd|kvi|*.kvi|apd|*.apd|bmp|*.bmp|jpg|"
       "*.jpg;*.jpeg"},
      {false, false, true,
       "すべてのﾌｧｲﾙ|*.kv;*.psd;*.apd;*.kvi;*.bmp;*.jpg;*.jpeg;*.png|psdﾌｧｲﾙ|*.psd|kviﾌｧｲﾙ|*.kvi|apdﾌｧｲﾙ|*.apd|"
       "bmpﾌｧｲﾙ|*.bmp|jpgﾌｧｲﾙ|*.jpg;*.jpeg"},
      {true, true, true,
       "all formats|*.kv;*.psd;*.kvi;*.bmp;*.jpg;*.jpeg;*.png|psd|*.psd|kvi|*.kvi|bmp|*.bmp|jpg|*.jpg;*.jpeg"},
      {false, true, true,
       "すべてのﾌｧｲﾙ|*.kv;*.psd;*.kvi;*.bmp;*.jpg;*.jpeg;*.png|psdﾌｧｲﾙ|*.psd|kviﾌｧｲﾙ|*.kvi|"
       "bmpﾌｧｲﾙ|*.bmp|jpgﾌｧｲﾙ|*.jpg;*.jpeg"},
      {true, false, false, "psd|*.psd|kvi|*.kvi|apd|*.apd|bmp|*.bmp|jpeg|*.jpg|png|*.png"},
      {false, false, false,
       "psdﾌｧｲﾙ|*.psd|kviﾌｧｲﾙ|*.kvi|apdﾌｧｲﾙ|*.apd|bmpﾌｧｲﾙ|*.bmp|jpegﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png"},
      {true, true, false, "psd|*.psd|kvi|*.kvi|bmp|*.bmp|jpeg|*.jpg|png|*.png"},
      {false, true, false, "psdﾌｧｲﾙ|*.psd|kviﾌｧｲﾙ|*.kvi|bmpﾌｧｲﾙ|*.bmp|jpegﾌｧｲﾙ|*.jpg|pngﾌｧｲﾙ|*.png"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.open ? "open" : "save") + (r.english ? ", English" : ", Japanese") +
                 (r.grey ? ", grey" : ", colour"));
    // The whole string is compared because the order of the pairs counts too: a chosen index is
    // turned into a type by position.
    EXPECT_EQ(r.open ? document_open_filter(r.english, r.grey) : document_save_filter(r.english, r.grey), r.filter);
  }

  answer_dialogs("");
  // The fixture built the application's dialogs with build_file_dialog_filters, and the expected
  // text is the Japanese colour one.
  app->open_dialog.execute();
  EXPECT_EQ(test_hooks().file_dialog_log.back().filter, document_open_filter(false, false));
  app->brush_save_dialog.execute("");
  EXPECT_EQ(test_hooks().file_dialog_log.back().filter, "kvb|*.kvb");
  EXPECT_EQ(test_hooks().file_dialog_log.back().default_ext, "kvb");
}

}  // namespace
