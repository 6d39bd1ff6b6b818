// The open dialog of the running program draws its list of a folder from the
// entries' names alone: it reads no file to guess its type or icon, so a file
// whose read blocks for good (as /proc/kmsg does for root) cannot hang it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../support/program_test.h"
#include "../support/test_util.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/config_file.h"
#include "base/settings/tool_params.h"
#include "commands/execute_command.h"
#include "platform/core/test_hooks.h"

namespace {

using namespace paint;
using namespace std::chrono_literals;
using kvtest::pump;

// The toolkit's settings of the user (where its dialogs remember folders)
// are read from and written to the test's own folder, also when the dialog
// writes them where it should not.
class FileDialogProgramTest : public kvtest::program_test {
protected:
  void SetUp() override {
    program_test::SetUp();
    const char* had = std::getenv("XDG_CONFIG_HOME");
    if (had) config_home_before_ = had;
    had_config_home_ = had != nullptr;
    const std::string config = dir.file("config");
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config));
  }
  void TearDown() override {
    if (had_config_home_) ::setenv("XDG_CONFIG_HOME", config_home_before_.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  }

private:
  std::string config_home_before_;
  bool had_config_home_ = false;
};

// Opens the writing end of a named pipe once the time is up, and again while
// the watch lasts: a reader blocked on the pipe then goes on (it reads the
// end of the file), so a dialog that reads it fails the test instead of
// hanging it.
class pipe_release {
public:
  pipe_release(std::string path, std::chrono::milliseconds after)
      : thread_([this, path = std::move(path), after] {
          const auto due = std::chrono::steady_clock::now() + after;
          while (!stop_) {
            if (std::chrono::steady_clock::now() >= due) {
              // Without a reader this fails at once (ENXIO).
              const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) ::close(fd);
            }
            std::this_thread::sleep_for(20ms);
          }
        }) {}
  ~pipe_release() {
    stop_ = true;
    thread_.join();
  }
  pipe_release(const pipe_release&) = delete;
  pipe_release& operator=(const pipe_release&) = delete;

private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The entries of the folder whose contents were opened or read, from an
// inotify watch of it (the folder's own listing is left out).
std::vector<std::string> entries_opened(int watch) {
  std::vector<std::string> out;
  alignas(inotify_event) char buf[8192];
  for (;;) {
    const ssize_t n = ::read(watch, buf, sizeof buf);
    if (n <= 0) break;
    for (const char* p = buf; p < buf + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(p);
      if (e->len > 0 && !(e->mask & IN_ISDIR)) out.emplace_back(e->name);
      p += sizeof(inotify_event) + e->len;
    }
  }
  return out;
}

// The folder a user opens the dialog on: a picture, a subfolder, a file
// without an extension and a named pipe, which blocks whoever opens it to
// read, as /proc/kmsg does (the last two are not pictures: the list leaves
// them out, but the dialog still looks at every entry). The dialog starts
// there (the folder it remembers) and lists it; the test reads the list and
// cancels.
TEST_F(FileDialogProgramTest, TheOpenDialogListsAFolderWithoutReadingItsFiles) {
  const std::string folder = dir.file("listed");
  std::filesystem::create_directories(folder + "/sub");
  kvtest::write_file(folder + "/notes", "plain words, no extension\n");
  kvtest::write_file(folder + "/picture.kvi", std::string(64, '\x7f'));
  ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_OPEN | IN_ACCESS), 0);
  pipe_release release(folder + "/pipe", 8s);

  std::map<std::string, std::string> types;  // entry name -> the list's type text
  bool listed = false;
  test_hooks().file_dialog_open = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    // The list fills from a thread of the dialog's: wait until each entry
    // has its type (a minute at most, however busy the machine).
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!listed && std::chrono::steady_clock::now() < until) {
      pump();
      const QModelIndex parent = model->index(QString::fromStdString(folder));
      const int rows = model->rowCount(parent);
      types.clear();
      for (int r = 0; r < rows; ++r)
        types[model->index(r, 0, parent).data().toString().toStdString()] =
            model->index(r, 2, parent).data().toString().toStdString();
      listed = rows == 2;
      for (const auto& t : types) listed = listed && !t.second.empty();
      if (!listed) std::this_thread::sleep_for(10ms);
    }
    dialog->reject();
  };

  run([&] {
    c_config_file* settings = get_config_file();
    ASSERT_NE(settings, nullptr);
    settings->set_string("file_dialog.dir", folder);
    // Twice: the second dialog starts where the first one was.
    for (int i = 0; i < 2; ++i) {
      listed = false;
      execute_command(cmd::file_open);
    }
  });

  EXPECT_TRUE(listed);
  const std::map<std::string, std::string> expected = {{"picture.kvi", "kvi File"}, {"sub", "Folder"}};
  EXPECT_EQ(types, expected) << "types from the names";
  std::string opened;
  for (const std::string& name : entries_opened(watch)) opened += name + " ";
  // A dialog held in the pipe's open came back only when the pipe was let
  // go, and its open shows here.
  EXPECT_EQ(opened, "") << "files opened or read to draw the list";
  // Nor does it leave the folder in the toolkit's settings as the one to
  // start from: the next dialog (of any program) would list it as it is
  // made, before names-only icons could be set.
  const QUrl remembered = QSettings(QSettings::UserScope, "QtProject").value("FileDialog/lastVisited").toUrl();
  EXPECT_NE(remembered.toLocalFile().toStdString(), folder);
  ::close(watch);
}

// The dialog opens in the folder remembered for it, or, where that folder is
// gone, in the working folder; and the way back from there leads nowhere
// else (a folder the user cannot see was ever there, and where nothing saved
// would stay, is no place to go).
TEST_F(FileDialogProgramTest, TheDialogOpensInTheRememberedFolderOrTheWorkingOneAndGoesBackNowhereElse) {
  const std::string folder = dir.file("remembered");
  std::filesystem::create_directories(folder);
  const std::string working = QDir::currentPath().toStdString();
  struct start_case {
    std::string remembered, shown;
  };
  const std::vector<start_case> cases = {
      {folder, folder},              // remembered and there
      {folder + "/gone", working}};  // remembered, since removed

  std::string shown, after_back;
  test_hooks().file_dialog_open = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    pump();
    shown = dialog->directory().absolutePath().toStdString();
    auto* back = dialog->findChild<QToolButton*>("backButton");
    ASSERT_NE(back, nullptr);
    if (back->isEnabled()) back->click();
    pump();
    after_back = dialog->directory().absolutePath().toStdString();
    dialog->reject();
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.remembered);
    shown.clear();
    after_back.clear();
    run([&] {
      ASSERT_NE(get_config_file(), nullptr);
      get_config_file()->set_string("file_dialog.dir", c.remembered);
      execute_command(cmd::file_open);
    });
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(after_back, c.shown) << "Back from the first folder";
  }
}

}  // namespace
