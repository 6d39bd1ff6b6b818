// libFuzzer entry for image import through cx_image: any file must open as a
// picture or give null, without touching memory it does not own (`make fuzz`).
// The input goes to a file named by its first byte's choice of extension, so
// every decoder is reached both by name and by the fallback order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "formats/image_import.h"
#include "fuzz_setup.h"

using namespace paint;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::make_services();
  if (size < 1) return 0;
  static const char* const extensions[] = {".png", ".jpg", ".bmp"};
  const std::string path =
      "/tmp/kv_image_fuzz_" + std::to_string(getpid()) + extensions[data[0] % 3];
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    delete load_image_as_pic(path);
    std::remove(path.c_str());
  }
  return 0;
}
