// What the program asks of the machine: memory state, processors, CPU features.
#pragma once

#include <cstdint>

// The system's memory state. Byte counts saturate at 0xFFFFFFFF, as the 32-bit
// interface this stands in for does above 4 GiB.
struct MEMORYSTATUS {
  std::uint32_t dwMemoryLoad;     // percent of physical memory in use
  std::uint32_t dwTotalPhys;      // bytes
  std::uint32_t dwAvailPhys;
  std::uint32_t dwTotalPageFile;  // physical plus swap
  std::uint32_t dwAvailPageFile;
  std::uint32_t dwTotalVirtual;   // a 2 GiB address space, always available
  std::uint32_t dwAvailVirtual;
};

// The id of this process, which no other process running now has.
std::uint32_t GetCurrentProcessId();

// Fills st from /proc/meminfo (or the test hooks): load is
// 100 × (MemTotal − MemAvailable) / MemTotal. If the file cannot be read the
// load is 0 and the byte counts are 0.
void GlobalMemoryStatus(MEMORYSTATUS* st);

namespace paint {

// Whether a process of this machine holds the id: one of any program, this
// process and a zombie (ended, not yet waited for) included, and one of
// another user. False for 0 and for ids beyond the system's range.
bool process_exists(std::uint32_t pid);

// The processors this process may run on (its affinity mask), at least 1.
// The test hooks' count replaces it.
int processor_count();

namespace detail {
// Parses /proc/meminfo text; exposed for tests.
MEMORYSTATUS memory_status_from_meminfo(const char* text);
}  // namespace detail

}  // namespace paint
