// Fonts and text. Faces are mapped to installed fonts: "ＭＳ ゴシック" to
// IPAGothic or Noto Sans Mono CJK JP, "ＭＳ Ｐゴシック" and "MSゴシック" (a name
// the system the program was made for had no font of, and drew with its
// proportional Gothic) to IPAPGothic or Noto Sans CJK JP, "Verdana" and
// "Tahoma" to DejaVu Sans. Text is UTF-8. Metrics differ from other systems:
// lay out from measured sizes.
#pragma once

#include "platform/gui/gdi.h"

enum : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum : BYTE { DEFAULT_CHARSET = 1, SHIFTJIS_CHARSET = 128 };
enum : BYTE { DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2 };

struct TEXTMETRICA {
  LONG tmHeight;  // ascent + descent
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
};

HFONT CreateFontIndirectA(const LOGFONTA* lf);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strike, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, const char* face);

// y is the top of the text cell: the baseline is y + ascent. OPAQUE background
// mode fills the cell with the background colour first.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int len);
// Width and height (ascent + descent) of the text in the DC's font.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int len, SIZE* size);
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* tm);

// One call per installed family (face name in lfFaceName); stops when the
// callback returns 0, which is then the result.
using FONTENUMPROCA = int (*)(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM l);
int EnumFontFamiliesA(HDC dc, const char* family, FONTENUMPROCA proc, LPARAM l);
