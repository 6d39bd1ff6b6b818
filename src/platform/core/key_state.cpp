#include "platform/core/key_state.h"

#include <array>
#include <atomic>

namespace {

// Bit 0x80: down; bit 0x01: toggle. Atomic bytes: tests and pollers may read
// from other threads.
std::array<std::atomic<std::uint8_t>, 256> g_keys{};

}  // namespace

std::int16_t GetKeyState(int vk) {
  if (vk < 0 || vk > 255) return 0;
  std::uint8_t s = g_keys[vk].load(std::memory_order_relaxed);
  return std::int16_t(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

std::int16_t GetAsyncKeyState(int vk) { return GetKeyState(vk); }

namespace paint {

void set_key_down(int vk, bool down) {
  if (vk < 0 || vk > 255) return;
  std::uint8_t s = g_keys[vk].load(std::memory_order_relaxed);
  if (down && !(s & 0x80)) s ^= 1;
  s = std::uint8_t(down ? (s | 0x80) : (s & ~0x80));
  g_keys[vk].store(s, std::memory_order_relaxed);
}

void clear_key_state() {
  for (auto& k : g_keys) k.store(0, std::memory_order_relaxed);
}

}  // namespace paint
