// libFuzzer entry for the key presets file (config/key2.dat): any input must be
// read or fail with "error", without touching memory it does not own
// (`make fuzz`).
#include <cstddef>
#include <cstdint>

#include "app/keys/key_presets.h"
#include "base/files/stream.h"
#include "platform/core/errors.h"
#include "platform/core/streams.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto* memory = new TMemoryStream;
  memory->Write(data, int(size));
  memory->SetPosition(0);
  c_key_presets presets;
  try {
    c_read_stream stream(memory);
    presets.read(stream);
  } catch (const kv_error&) {
  }
  return 0;
}
