// libFuzzer entry for the ruler side file: any input must read or fail with
// "error", without touching memory it does not own (`make fuzz`).
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/side_file.h"
#include "fuzz_setup.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::make_services();
  auto stream = psdtest::stream_of(std::string(reinterpret_cast<const char*>(data), size));
  Pic pic(get_tile_mgr(), 8, 8);
  try {
    read_side_file_body(&pic, stream.get());
  } catch (const kv_error&) {
  }
  return 0;
}
