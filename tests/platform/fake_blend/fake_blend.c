/* A small blend plug-in for the tests: two modes that darken and lighten.
 *
 *   mode 0, key "ab" (padded by the program), name "fake darken":  m = min(d, s)
 *   mode 1, key "fake lighten", name "fake lighten":               m = max(d, s)
 *   blend:  d' = d + (m - d) * a / 255          (C integer division)
 *   merge:  out = d + (m - d) * sa / 255 per colour channel;
 *           out alpha = da + sa * (255 - da) / 255 when the pixel has one.
 *
 * Built a second time with FAKE_BLEND_NO_MERGE for a library without "merge",
 * and with FAKE_BLEND_NO_BLEND for one without "blend" (which adds no modes).
 */
#include "platform/core/blend_plugin.h"

static const char* const keys[] = {"ab", "fake lighten"};
static const char* const names[] = {"fake darken", "fake lighten"};

static int pick(int d, int s, int index) {
  if (index == 0) return d < s ? d : s;
  return d > s ? d : s;
}

int get_blend_func_count(void) { return 2; }

const char* get_blend_func_key(int index) { return index >= 0 && index < 2 ? keys[index] : ""; }

const char* get_blend_func_name(int index) { return index >= 0 && index < 2 ? names[index] : ""; }

#ifndef FAKE_BLEND_NO_BLEND
int blend(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int pixel_size, int alpha_step,
          int channels, int count, int index) {
  for (int i = 0; i < count; ++i) {
    int a = alpha[i * alpha_step];
    for (int c = 0; c < channels; ++c) {
      int d = dst[i * pixel_size + c];
      dst[i * pixel_size + c] = (uint8_t)(d + (pick(d, src[i * pixel_size + c], index) - d) * a / 255);
    }
  }
  return 1;
}
#endif

#ifndef FAKE_BLEND_NO_MERGE
int merge(uint8_t* out, const uint8_t* src, const uint8_t* dst, const uint8_t* src_alpha,
          const uint8_t* dst_alpha, int pixel_size, int src_alpha_step, int dst_alpha_step,
          int channels, int count, int index) {
  for (int i = 0; i < count; ++i) {
    int sa = src_alpha[i * src_alpha_step];
    int da = dst_alpha[i * dst_alpha_step];
    for (int c = 0; c < channels; ++c) {
      int d = dst[i * pixel_size + c];
      out[i * pixel_size + c] = (uint8_t)(d + (pick(d, src[i * pixel_size + c], index) - d) * sa / 255);
    }
    if (pixel_size > channels) out[i * pixel_size + channels] = (uint8_t)(da + sa * (255 - da) / 255);
  }
  return 1;
}
#endif
