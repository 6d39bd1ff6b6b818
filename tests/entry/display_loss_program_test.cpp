// The display going away under a running kv7: the program, as built, runs on
// an X server of the test's own, which is killed once kv7's windows show.
// The window system's library ends the process then; kv7 must end by that
// exit, with no signal (no crash, no core) and without hanging, as each
// edition. Skipped where Xvfb is not installed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "../support/test_util.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Guards against a hang only; a slow machine meets the waits long before.
constexpr auto start_guard = 180s;
constexpr auto end_guard = 120s;

std::string find_in_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  for (std::size_t at = 0; at <= folders.size();) {
    std::size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    const std::string candidate = folders.substr(at, end - at) + "/" + program;
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return {};
}

// This process's environment with the given "NAME=value" entries in place of
// those of their names.
std::vector<std::string> environment_with(const std::vector<std::string>& set) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& s : set) replaced = replaced || s.compare(0, name.size(), name) == 0;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), set.begin(), set.end());
  return env;
}

// Polls until done() holds or the guard runs out; false then.
bool wait_for(const std::function<bool()>& done, std::chrono::seconds guard) {
  const auto until = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A child process, killed and waited for when the object goes unless it has
// been waited for.
class child_process {
public:
  // Starts path with the arguments (argv[0] included) and environment, its
  // output to log (or nowhere); fd_to_keep stays open in the child.
  child_process(const std::string& path, std::vector<std::string> args, std::vector<std::string> env,
                const std::string& log, int fd_to_keep = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = log.empty() ? "/dev/null" : log;
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (fd_to_keep >= 0) ::fcntl(fd_to_keep, F_SETFD, 0);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~child_process() {
    if (pid_ <= 0 || ended_) return;
    end_by(SIGKILL);
  }
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  pid_t pid() const { return pid_; }
  // Whether it has ended (its status then in status()); waits for nothing.
  bool ended() {
    if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
    return ended_;
  }
  int status() const { return status_; }
  // Sends the signal and waits for the end; SIGKILL after the guard.
  void end_by(int signal) {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, signal);
    if (signal != SIGKILL && wait_for([this] { return ended(); }, end_guard)) return;
    ::kill(pid_, SIGKILL);
    ended_ = ::waitpid(pid_, &status_, 0) == pid_;
  }

private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
};

// Xvfb on the first free display, which it reports when it takes
// connections; display() is "" when it did not start. It does not reset when
// its last client goes: the test's own look at the screen connects and leaves
// again and again, and a reset at the moment kv7 connects refuses kv7.
class virtual_display {
public:
  explicit virtual_display(const std::string& xvfb) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    server_ = std::make_unique<child_process>(
        xvfb,
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset",
                                 "-screen", "0", "1024x768x24"},
        environment_with({}), "", fds[1]);
    ::close(fds[1]);
    std::string number;
    const auto until = std::chrono::steady_clock::now() + start_guard;
    while (server_->pid() > 0 && std::chrono::steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char c = 0;
      if (::read(fds[0], &c, 1) != 1) break;  // Xvfb ended without a display
      if (c == '\n') {
        display_ = ":" + number;
        break;
      }
      number += c;
    }
    ::close(fds[0]);
  }
  const std::string& display() const { return display_; }
  // Kills the server as `kill` does: it closes its clients' connections
  // and, unlike a crash, leaves no lock of its display behind, which a
  // server started meanwhile might take over while the display is in use.
  void kill_server() {
    if (server_) server_->end_by(SIGTERM);
  }
  ~virtual_display() { kill_server(); }

private:
  std::unique_ptr<child_process> server_;
  std::string display_;
};

// Whether a top-level window shows on the display.
bool some_window_shows(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool shows = false;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr)) {
      const xcb_window_t* children = xcb_query_tree_children(tree);
      for (int i = 0; i < xcb_query_tree_children_length(tree) && !shows; i++) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        shows = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
      }
      std::free(tree);
    }
  }
  xcb_disconnect(c);
  return shows;
}

// No core file, whatever happens to the program: a child takes this
// process's limit.
class no_core_files {
public:
  no_core_files() {
    ::getrlimit(RLIMIT_CORE, &saved_);
    rlimit none = saved_;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &none);
  }
  ~no_core_files() { ::setrlimit(RLIMIT_CORE, &saved_); }

private:
  rlimit saved_{};
};

struct edition {
  const char* name;
  const char* program;  // the built kv7
};

void PrintTo(const edition& e, std::ostream* os) { *os << e.name; }

class DisplayLossProgramTest : public ::testing::TestWithParam<edition> {};

TEST_P(DisplayLossProgramTest, KilledXServerEndsKv7WithoutASignal) {
  const std::string xvfb = find_in_path("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
  // The program runs from a folder of its own, as a copy beside the
  // libraries of its build, so that whatever it writes stays there.
  kvtest::temp_dir dir;
  const fs::path built(GetParam().program);
  for (const fs::directory_entry& e : fs::directory_iterator(built.parent_path()))
    if (e.path().extension() == ".so") fs::create_symlink(e.path(), dir.file(e.path().filename().string()));
  fs::copy_file(built, dir.file("kv7"));
  fs::create_directory(dir.file("runtime"));
  fs::permissions(dir.file("runtime"), fs::perms::owner_all);

  virtual_display x(xvfb);
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  const std::vector<std::string> env =
      environment_with({"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=" + dir.file("runtime")});
  const no_core_files no_cores;
  child_process kv7(dir.file("kv7"), {"kv7"}, env, dir.file("kv7.log"));
  ASSERT_GT(kv7.pid(), 0);
  auto output = [&] { return "kv7 said:\n" + kvtest::read_file(dir.file("kv7.log")); };

  ASSERT_TRUE(wait_for([&] { return kv7.ended() || some_window_shows(x.display()); }, start_guard))
      << "kv7 showed no window\n" << output();
  ASSERT_FALSE(kv7.ended()) << "kv7 ended before the display went\n" << output();

  x.kill_server();
  const bool ended = wait_for([&] { return kv7.ended(); }, end_guard);
  if (!ended) kv7.end_by(SIGKILL);
  ASSERT_TRUE(ended) << "kv7 went on without its display\n" << output();
  EXPECT_FALSE(WIFSIGNALED(kv7.status())) << "kv7 ended by signal " << WTERMSIG(kv7.status()) << "\n" << output();
  EXPECT_TRUE(WIFEXITED(kv7.status())) << output();
}

const edition editions[] = {
    {"B", KV7_B},
#ifdef KV7_A
    {"A", KV7_A},
#endif
#ifdef KV7_GREY
    {"grey", KV7_GREY},
#endif
};

INSTANTIATE_TEST_SUITE_P(Editions, DisplayLossProgramTest, ::testing::ValuesIn(editions),
                         [](const ::testing::TestParamInfo<edition>& info) { return std::string(info.param.name); });

}  // namespace
