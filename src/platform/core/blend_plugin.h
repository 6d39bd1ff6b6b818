/* The interface of a blend plug-in library (plugin/blend/<name>.so).
 *
 * A library adds blend modes that layers can use. The program looks up the
 * exports below by name; "merge" may be missing, the other four are required.
 * Texts are zero-terminated; they are decoded like any outside text (UTF-8
 * kept, otherwise legacy CP932), and a key of two or three characters is padded
 * with blanks to four.
 *
 * Pixels: "blend" composites count pixels of src onto dst in place, each pixel
 * pixel_size bytes of which the first channels are colour; the pixel's
 * coverage is one byte taken every alpha_step bytes from alpha. "merge" writes
 * count whole pixels to out from src over dst with separate alpha runs. The
 * colour editions pass pixel_size 4 and channels 3, the grey edition 2 and 1.
 * index is the mode's index, as given to the key and name functions.
 *
 * "blend" and "merge" are called from worker threads, several at once: a
 * library must be thread-safe. The calling convention is the platform's plain C
 * one. Libraries are loaded once and stay loaded until the program ends.
 */
#ifndef KV_PLATFORM_BLEND_PLUGIN_H
#define KV_PLATFORM_BLEND_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* How the program holds the exports it found. */
typedef int (*get_blend_func_count_fn)(void);
typedef const char* (*get_blend_func_key_fn)(int index);
typedef const char* (*get_blend_func_name_fn)(int index);
typedef int (*blend_fn)(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int pixel_size,
                        int alpha_step, int channels, int count, int index);
typedef int (*merge_fn)(uint8_t* out, const uint8_t* src, const uint8_t* dst,
                        const uint8_t* src_alpha, const uint8_t* dst_alpha, int pixel_size,
                        int src_alpha_step, int dst_alpha_step, int channels, int count,
                        int index);

/* What a library defines (and exports with default visibility). */
#define KV_BLEND_EXPORT __attribute__((visibility("default")))

KV_BLEND_EXPORT int get_blend_func_count(void);
KV_BLEND_EXPORT const char* get_blend_func_key(int index);
KV_BLEND_EXPORT const char* get_blend_func_name(int index);
KV_BLEND_EXPORT int blend(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int pixel_size,
                          int alpha_step, int channels, int count, int index);
KV_BLEND_EXPORT int merge(uint8_t* out, const uint8_t* src, const uint8_t* dst,
                          const uint8_t* src_alpha, const uint8_t* dst_alpha, int pixel_size,
                          int src_alpha_step, int dst_alpha_step, int channels, int count,
                          int index);

#ifdef __cplusplus
}
#endif

#endif
