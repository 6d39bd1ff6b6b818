/*
 * Answers questions about memory, processes and processors from Linux system calls and
 * /proc/meminfo. The memory query reads the whole file into a string and hands it to a parser that
 * does no I/O; the parser works in 64-bit kB and narrows to capped 32-bit bytes at the end. Test
 * hooks for memory and processor count are consulted before the system.
 */
#include "platform/core/sysinfo.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/core/test_hooks.h"

std::uint32_t GetCurrentProcessId() { return static_cast<std::uint32_t>(getpid()); }

namespace paint {
namespace detail {

namespace {

// The value of "key:" in kB, or -1 when the line is absent.
long long meminfo_kb(const char* text, const char* key) {
  std::size_t n = std::strlen(key);
  for (const char* p = text; p && *p;) {
    // Matches at the start of a line only, and the colon keeps a key from matching a longer name
    // that begins with it.
    if (std::strncmp(p, key, n) == 0 && p[n] == ':') {
      char* end = nullptr;
      long long v = std::strtoll(p + n + 1, &end, 10);
      // No digits after the colon, or a negative number, counts as an absent line.
      return end == p + n + 1 || v < 0 ? -1 : v;
    }
    p = std::strchr(p, '\n');
    if (p) ++p;
  }
  return -1;
}

// 4194303 kB gives 4294966272 bytes; 4194304 kB is exactly 2^32 and is capped to 0xFFFFFFFF.
std::uint32_t saturate(long long kb) {
  if (kb <= 0) return 0;
  unsigned long long bytes = static_cast<unsigned long long>(kb) * 1024u;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}

}  // namespace

MEMORYSTATUS memory_status_from_meminfo(const char* text) {
  MEMORYSTATUS st{};
  st.dwTotalVirtual = st.dwAvailVirtual = 0x80000000u;
  long long total = meminfo_kb(text, "MemTotal");
  long long avail = meminfo_kb(text, "MemAvailable");
  if (avail < 0) avail = meminfo_kb(text, "MemFree");  // very old kernels
  long long swap_total = meminfo_kb(text, "SwapTotal");
  long long swap_free = meminfo_kb(text, "SwapFree");
  // Without usable figures, only the virtual sizes are filled in. This also keeps the division
  // below from dividing by zero.
  if (total <= 0 || avail < 0) return st;
  if (avail > total) avail = total;
  if (swap_total < 0) swap_total = 0;
  if (swap_free < 0) swap_free = 0;
  // Rounds down: 8000000 kB in total with 6000000 available gives 25.
  st.dwMemoryLoad = static_cast<std::uint32_t>(100 * (total - avail) / total);
  st.dwTotalPhys = saturate(total);
  st.dwAvailPhys = saturate(avail);
  // Summed before the cap, since adding two capped 32-bit values could wrap.
  st.dwTotalPageFile = saturate(total + swap_total);
  st.dwAvailPageFile = saturate(avail + swap_free);
  return st;
}

}  // namespace detail

bool process_exists(std::uint32_t pid) {
  // kill treats 0 and negative ids as process groups, so neither may reach it.
  if (pid == 0 || pid > std::uint32_t(std::numeric_limits<pid_t>::max())) return false;
  // Signal 0 only asks whether the id is taken (EPERM: by another user's).
  return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

int processor_count() {
  if (int n = test_hooks().processor_count; n > 0) return n;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  // Reached when the affinity call fails, as it does when the kernel's mask is larger than
  // cpu_set_t.
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace paint

void GlobalMemoryStatus(MEMORYSTATUS* st) {
  if (const auto& hook = paint::test_hooks().memory_status) {
    *st = hook();
    return;
  }
  // If the file cannot be opened the text stays empty, and the parser treats each line as absent.
  std::string text;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  *st = paint::detail::memory_status_from_meminfo(text.c_str());
}
