// Processes a test starts to stand for other programs' (or other kv7s')
// processes: one that keeps running under a program name the test picks,
// one that has ended and been waited for, and one that has ended but not been
// waited for (a zombie). Each is ended and waited for when the object goes.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace kvtest {

// This process's program name as the system shows it (/proc/<id>/comm).
inline std::string own_program_name() {
  std::ifstream f("/proc/self/comm");
  std::string name;
  std::getline(f, name);
  return name;
}

class stand_in_process {
public:
  enum kind { running, ended, zombie };

  // A running one runs sleep from a copy named program in folder (or the
  // system's own sleep for an empty program); the others run true.
  stand_in_process(kind k, const std::string& folder = {}, const std::string& program = {}) {
    std::string path = k == running ? "/bin/sleep" : "/bin/true";
    if (k == running && !program.empty()) {
      path = folder + "/" + program;
      std::filesystem::copy_file("/bin/sleep", path, std::filesystem::copy_options::overwrite_existing);
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    char arg0[] = "stand-in", arg1[] = "60";
    char* argv[] = {arg0, k == running ? arg1 : nullptr, nullptr};
    if (posix_spawn(&pid_, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid_ = -1;
    if (pid_ <= 0) return;
    if (k == ended) {
      ::waitpid(pid_, nullptr, 0);
      waited_ = true;
    } else if (k == zombie) {
      // Ended, but left to be waited for.
      siginfo_t info{};
      ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT);
    }
  }
  ~stand_in_process() {
    if (pid_ <= 0 || waited_) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  stand_in_process(const stand_in_process&) = delete;
  stand_in_process& operator=(const stand_in_process&) = delete;

  // The process's id; -1 when it could not be started.
  pid_t pid() const { return pid_; }

private:
  pid_t pid_ = -1;
  bool waited_ = false;
};

}  // namespace kvtest
