// The built-in tablet module "Wintab32.dll".
//
// The program reaches it as a run-time library: LoadLibrary("Wintab32.dll")
// and GetProcAddress by ordinal (the WT* ordinals below). Each open context
// belongs to a window and keeps a queue of packets; packets always go to the
// top context (the one opened or overlapped last), whatever window is under the
// pen, as for a system context that covers the whole screen.
//
// Packets come from the GUI layer, which turns Qt tablet events into pen
// samples (wintab_pen_sample), or from tests through the injector. Proximity
// changes are posted to the window of every open context as WT_PROXIMITY.
//
// Only the one packet layout the program asks for exists: PACKET below
// (status, time, cursor, buttons, x, y, normal pressure, orientation).
// Positions are in the output space of the context (lcOut*), times on the
// program clock (timeGetTime), pressure 0 to 4095.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/library.h"
#include "platform/core/win_types.h"

// A window handle of the GUI layer; opaque here.
struct HWND__;
using HWND = HWND__*;

// An open tablet context.
struct HCTX__;
using HCTX = HCTX__*;

using WTPKT = DWORD;
using FIX32 = DWORD;

// Packet data bits (lcPktData, lcPktMode, lcMoveMask).
constexpr WTPKT PK_STATUS = 0x0002;
constexpr WTPKT PK_TIME = 0x0004;
constexpr WTPKT PK_CURSOR = 0x0020;
constexpr WTPKT PK_BUTTONS = 0x0040;
constexpr WTPKT PK_X = 0x0080;
constexpr WTPKT PK_Y = 0x0100;
constexpr WTPKT PK_NORMAL_PRESSURE = 0x0400;
constexpr WTPKT PK_ORIENTATION = 0x1000;

// Packet status bits.
constexpr DWORD TPS_INVERT = 0x0010;  // the eraser end of the pen

// Cursor numbers of a packet.
constexpr UINT kWintabCursorPen = 1;
constexpr UINT kWintabCursorEraser = 2;

// WTInfoA categories and indexes.
constexpr UINT WTI_DEFSYSCTX = 4;   // the default system context (LOGCONTEXTA)
constexpr UINT WTI_DEVICES = 100;   // the device; index as below
constexpr UINT DVC_NPRESSURE = 15;  // the normal pressure axis (AXIS)

// Window messages.
constexpr UINT WT_PACKET = 0x7FF0;
constexpr UINT WT_PROXIMITY = 0x7FF5;  // wParam: context; lParam: MAKELPARAM(in context, in hardware)

constexpr int LCNAMELEN = 40;

// A context description (only the members the program uses).
struct LOGCONTEXTA {
  char lcName[LCNAMELEN];
  WTPKT lcPktData;
  WTPKT lcPktMode;
  WTPKT lcMoveMask;
  DWORD lcBtnDnMask;
  DWORD lcBtnUpMask;
  // The output space: a position on the virtual screen maps linearly onto
  // origin .. origin + extent. A negative y extent puts the origin at the top
  // (y grows downwards, starting at -lcOutOrgY); a positive one at the bottom.
  LONG lcOutOrgX;
  LONG lcOutOrgY;
  LONG lcOutExtX;
  LONG lcOutExtY;
};

// One axis of the device.
struct AXIS {
  LONG axMin;
  LONG axMax;
  UINT axUnits;
  FIX32 axResolution;
};

struct ORIENTATION {
  int orAzimuth;   // tenths of a degree clockwise from the top, 0..3599
  int orAltitude;  // tenths of a degree above the tablet, 0..900
  int orTwist;
};

struct PACKET {
  DWORD pkStatus;
  DWORD pkTime;
  UINT pkCursor;
  DWORD pkButtons;
  LONG pkX;
  LONG pkY;
  UINT pkNormalPressure;
  ORIENTATION pkOrientation;
};
static_assert(sizeof(PACKET) == 40, "a packet is 40 bytes");

// Ordinals of the module's functions, and their types.
constexpr int kOrdinalWTInfoA = 20;
constexpr int kOrdinalWTOpenA = 21;
constexpr int kOrdinalWTClose = 22;
constexpr int kOrdinalWTPacketsGet = 23;
constexpr int kOrdinalWTOverlap = 41;
constexpr int kOrdinalWTQueueSizeSet = 85;

// The size written to out (or needed, when out is null); 0 for an unknown
// category or index, and for the pressure axis while no tablet is known.
using WTInfoA_fn = UINT (*)(UINT category, UINT index, void* out);
// Opens a context for window; packets reach it while it is the top context.
using WTOpenA_fn = HCTX (*)(HWND window, LOGCONTEXTA* context, BOOL enable);
using WTClose_fn = BOOL (*)(HCTX context);
// Moves up to n of the oldest packets into buffer (or drops them when buffer
// is null) and returns how many.
using WTPacketsGet_fn = int (*)(HCTX context, int n, void* buffer);
// TRUE brings the context to the top, FALSE sends it to the bottom.
using WTOverlap_fn = BOOL (*)(HCTX context, BOOL to_top);
// The queue keeps max(n, 256) packets; more drop the oldest.
using WTQueueSizeSet_fn = BOOL (*)(HCTX context, int n);

namespace paint {

// The module table that LoadLibrary hands out for "Wintab32.dll".
const builtin_module& wintab_module();

// Smallest queue a context keeps, whatever WTQueueSizeSet asks for.
constexpr int kWintabMinQueue = 256;
// The pressure range reported and used.
constexpr int kWintabPressureMax = 4095;

// One pen sample as the GUI layer sees it.
struct pen_sample {
  double x = 0, y = 0;          // position on the virtual screen, pixels
  double pressure = 0;          // 0..1
  double x_tilt = 0, y_tilt = 0;  // degrees from vertical, +x right, +y towards the user
  bool eraser = false;          // the eraser end is used
  DWORD buttons = 0;            // barrel buttons and tip, bit per button
};

// The virtual screen (all monitors) in pixels; the GUI layer keeps it current.
// It gives the default context its output space and maps samples onto it.
void wintab_set_virtual_screen(int left, int top, int width, int height);

// A pen device exists or was seen: from now on the pressure axis is reported.
void wintab_note_tablet();

// Turns a sample into a packet in the output space of the top context (time:
// timeGetTime) and queues it there; a tablet is known from then on. False when
// no context is open.
bool wintab_pen_sample(const pen_sample& sample);

// The packet a sample gives in a context's output space.
PACKET wintab_make_packet(const pen_sample& sample, const LOGCONTEXTA& context, DWORD time);

// Tells every open context's window that the pen entered or left the context
// and the hardware's range (posts WT_PROXIMITY through the message poster).
void wintab_proximity(bool in_context, bool in_hardware);

// How WT_PROXIMITY reaches a window: the GUI layer installs PostMessage.
using wintab_poster = std::function<void(HWND window, UINT message, std::uintptr_t wparam,
                                         std::intptr_t lparam)>;
void wintab_set_message_poster(wintab_poster poster);

// --- test injector -----------------------------------------------------------
// Queues a packet on context as it stands (false for a closed context).
bool wintab_inject_packet(HCTX context, const PACKET& packet);
// Makes the pressure axis report max (a tablet is then known), as a device with
// another pressure range would; injected packets carry raw values in it.
void wintab_inject_pressure_max(LONG max);
// Forgets that a tablet was seen, so the pressure axis reads 0 again, and puts
// its range back to 0..4095.
void wintab_forget_tablet();
// The number of open contexts.
int wintab_context_count();

}  // namespace paint
