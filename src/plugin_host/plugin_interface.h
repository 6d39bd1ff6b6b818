/* The binary interface between kv7 and a panel plug-in library.
 *
 * The program and a plug-in are built apart and meet only here: the library
 * exports two functions, and the program hands it one block of function
 * pointers (plugin_interface) that lives inside the program's plug-in object
 * for the rest of the run. The program fills in its host functions and window
 * functions, the library its entries. For each window that shows a plug-in
 * panel the program hands over a second record (widget_host_record) that
 * carries paint, size and mouse messages one way and invalidation, popup and
 * coordinate requests the other.
 *
 * Every block and record is a row of pointer-sized slots or a fixed record;
 * the assertions at the end pin each slot number, offset and size, so a
 * change here breaks both builds rather than one of them at run time. This
 * header compiles as C and as C++ and needs nothing of either side.
 *
 * Conventions:
 *  - int is 32-bit; texts are NUL-terminated UTF-8. A text buffer the host
 *    fills holds at most size - 1 bytes, cut at a character boundary, and is
 *    always terminated; the 512-byte fields hold at most 511 bytes.
 *  - Pictures and layers are named by integer ids that are never reused
 *    during a run; -1 means none.
 *  - A command crosses as its program id less 0x8000.
 *  - Everything runs on the program's GUI thread; entries and host functions
 *    may re-enter each other (a host function that changes a layer calls the
 *    plug-in's entries before it returns). Neither side lets an exception
 *    cross the interface.
 */
#ifndef KV_PLUGIN_INTERFACE_H
#define KV_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's two exports. */
#define KV_PLUS_GET_API_VERSION "kv_plus_get_api_version"
#define KV_PLUS_INIT "kv_plus_init"
/* The only version the program accepts. */
#define KV_PLUS_API_VERSION 1

typedef struct plugin_interface plugin_interface;
typedef struct widget_host_record widget_host_record;

typedef int (*kv_plus_get_api_version_fn)(void);
typedef void (*kv_plus_init_fn)(plugin_interface* block);

/* A window handle of the program's window system (pointer-sized, opaque). */
typedef void* plugin_hwnd;

/* A colour: red, green, blue bytes. As an argument it crosses packed in one
 * uint32_t, red in bits 0-7, green 8-15, blue 16-23. */
typedef struct plugin_rgb {
  uint8_t r, g, b;
} plugin_rgb;

/* Filled by plug-in entry 1. */
typedef struct plugin_panel_info {
  int kind;  /* the panel library writes 3 */
  int flags; /* 0 */
  char id[512];         /* panel key, such as "layer_mask" */
  char caption_en[512];
  char caption_jp[512];
} plugin_panel_info;

typedef struct plugin_pic_info {
  char name[512];
  int layer_count; /* every list item: folders and folder-end markers too */
} plugin_pic_info;

typedef struct plugin_layer_info {
  char name[512];
  int folder_state; /* 0 layer, 1 open folder, 2 closed folder, 3 folder end */
  int opacity;      /* 0-255 */
  uint8_t visible;  /* 0/1 */
  uint8_t has_mask; /* 0/1 */
} plugin_layer_info;

/* A layer's attributes by code: what plugin_on_layer_changed tells (one code
 * a call) and what host_get_layer_param and host_set_layer_param read and
 * write. The folder state is a parameter only: its changes come through
 * plugin_on_folder_state_changed. */
enum {
  kv_layer_change_visible = 1,
  kv_layer_change_opacity = 2,
  kv_layer_change_blend_mode = 4,
  kv_layer_change_clipping = 8,
  kv_layer_change_name = 16,
  kv_layer_change_preserve_transparency = 32,
  kv_layer_change_folder_state = 64
};

typedef struct plugin_brush_param_info {
  uint8_t unused[8];
  double minimum;
  double maximum;
  char name_en[512];
  char name_jp[512];
} plugin_brush_param_info;

/* A bottom-up 24-bit bitmap (B, G, R; row 0 of the memory is the bottom
 * row). An absent bitmap has bits, width and height 0 and the stride left as
 * it was. */
typedef struct plugin_bitmap_desc {
  const uint8_t* bits;
  int width;
  int height;
  int stride; /* bytes from one row to the next */
} plugin_bitmap_desc;

typedef struct plugin_new_pic_spec {
  const char* folder;
  const char* name;
  double resolution; /* dots per inch */
} plugin_new_pic_spec;

/* Owned by the plug-in manager and shared by every plug-in; all null when the
 * manager is made. The program's drawing backend needs no factories, so
 * nothing fills them; the host never reads them. */
typedef struct shared_graphics_factories {
  void* drawing;
  void* text;
  void* imaging;
} shared_graphics_factories;

/* ---- plug-in entries (filled by kv_plus_init) ---------------------------- */

typedef int (*plugin_get_panel_count_fn)(void);
/* 1, or 0 for a bad index. */
typedef int (*plugin_get_panel_info_fn)(int panel, plugin_panel_info* out);
/* Fills the widget-hosting entries of a new panel window's record. */
typedef void (*plugin_init_widget_table_fn)(widget_host_record* record, int panel);
/* brush: the host's brush object (opaque); code: the brush parameter id,
 * sign-extended from 16 bits. */
typedef void (*plugin_on_brush_changed_fn)(void* brush, int code);
/* kind: 1 current colour slot, 2 transparent-colour flag, 3 layer-mask grey. */
typedef void (*plugin_on_color_state_changed_fn)(int kind);
typedef void (*plugin_on_color_changed_fn)(int slot);
/* The idle step's deadline on the millisecond clock (timeGetTime). */
typedef void (*plugin_on_idle_fn)(const int64_t* deadline);
typedef void (*plugin_on_event_fn)(int value); /* reserved entries 7-11 */
typedef void (*plugin_on_active_pic_changed_fn)(int pic);
typedef void (*plugin_on_current_layer_changed_fn)(int new_layer, int old_layer);
typedef void (*plugin_on_sub_current_layer_changed_fn)(int new_layer, int old_layer);
typedef void (*plugin_on_folder_state_changed_fn)(int layer);
typedef void (*plugin_on_layer_added_fn)(int pic);
typedef void (*plugin_on_layer_removed_fn)(int pic);
typedef void (*plugin_on_layer_moved_fn)(int pic);
/* kind: 0 the layer's preview, 1 its mask's. */
typedef void (*plugin_on_layer_image_updated_fn)(int layer, int kind);
/* code: a kv_layer_change_ code, never the folder state. */
typedef void (*plugin_on_layer_changed_fn)(int layer, int code);
/* kind as host function 9's (4: painting goes to the layer mask). */
typedef void (*plugin_on_state_changed_fn)(int kind);

/* ---- host functions (filled by the program) ------------------------------ */

typedef void (*host_set_config_int_fn)(const char* key, int value);
typedef int (*host_get_config_int_fn)(const char* key, int default_value);
typedef void (*host_exec_command_fn)(int command);
/* out[0] enabled, out[1] checked (0/1). */
typedef void (*host_get_command_state_fn)(int command, int* out);
typedef void (*host_set_color_fn)(int slot, uint32_t rgb);
typedef plugin_rgb* (*host_get_color_fn)(plugin_rgb* out, int slot);
typedef void (*host_set_color_hsv_fn)(int slot, int h, int s, int v);
/* out[0..2]: hue, saturation, value. */
typedef int* (*host_get_color_hsv_fn)(int* out, int slot);
typedef void (*host_set_color_state_fn)(int kind, int value);
typedef int (*host_get_state_fn)(int kind, int default_value);
typedef void (*host_get_folder_fn)(int kind, char* out, int out_size);
typedef void (*host_get_brush_param_info_fn)(int param, plugin_brush_param_info* out);
typedef void (*host_set_brush_param_fn)(int param, double value);
typedef double (*host_get_brush_param_fn)(int param, double default_value);
typedef int (*host_new_pic_fn)(int width, int height, const plugin_new_pic_spec* spec);
typedef int (*host_open_pic_fn)(const char* path);
typedef void (*host_activate_pic_fn)(int pic);
typedef int (*host_is_pic_id_valid_fn)(int pic);
typedef int (*host_is_layer_id_valid_fn)(int layer);
typedef int (*host_get_pic_info_fn)(int pic, plugin_pic_info* out);
typedef int (*host_get_layer_info_fn)(int layer, plugin_layer_info* out);
typedef int (*host_get_layer_id_fn)(int pic, int index);
typedef int (*host_get_current_layer_id_fn)(int pic);
typedef void (*host_set_current_layer_fn)(int pic, int layer);
typedef int (*host_get_sub_current_layer_id_fn)(int pic);
typedef void (*host_set_sub_current_layer_fn)(int pic, int layer);
typedef int (*host_get_pic_value_fn)(int pic, int kind);
/* 1 colour (B, G, R, A), 2 grey (grey, alpha). The argument is not read. */
typedef int (*host_get_pixel_format_fn)(int unused);
typedef int (*host_get_tile_counter_fn)(int pic, int col, int row);
typedef int (*host_get_tile_dirty_bits_fn)(int pic, int col, int row);
typedef int (*host_get_layer_pic_id_fn)(int layer);
/* bit: a kv_layer_change_ code. */
typedef int (*host_get_layer_param_fn)(int layer, int bit);
typedef void (*host_set_layer_param_fn)(int layer, int bit, int value);
typedef void (*host_show_layer_option_dialog_fn)(int layer);
/* The first argument is not read (the panel plug-in passes the pixel format). */
typedef int (*host_get_blend_mode_count_fn)(int unused);
typedef int (*host_get_blend_mode_key_fn)(int unused, int index);
typedef void (*host_get_blend_mode_name_fn)(int unused, int key, char* out, int out_size);
typedef void (*host_select_from_layer_fn)(int pic, int layer, int add);
typedef void (*host_subtract_layer_from_selection_fn)(int pic, int layer);
/* level 0 the flattened image, 1-3 the 1/2, 1/4, 1/8 copies. */
typedef void (*host_get_pic_bitmap_fn)(int pic, int level, plugin_bitmap_desc* out);
typedef void (*host_get_layer_bitmap_fn)(int layer, plugin_bitmap_desc* out);
typedef void (*host_get_mask_bitmap_fn)(int layer, plugin_bitmap_desc* out);
typedef void (*host_move_layer_before_fn)(int layer, int target);
typedef void (*host_move_layer_after_fn)(int layer, int target);
typedef int (*host_get_folder_end_id_fn)(int layer);
typedef int (*host_get_parent_folder_id_fn)(int layer);
/* kind 0 replace, 1 add, 2 subtract. */
typedef void (*host_layer_mask_to_selection_fn)(int layer, int kind);
/* buffer: room for one tile of the pixel format; the last argument is not
 * read. */
typedef const void* (*host_get_layer_tile_fn)(int layer, int col, int row, void* buffer, int unused);

/* ---- host window functions ---------------------------------------------- */

/* context: the block's host_context. */
typedef void (*host_create_popup_form_fn)(void* context);
typedef void (*host_hide_popups_fn)(void);
typedef plugin_hwnd (*host_get_main_window_fn)(void);

struct plugin_interface {
  /* Plug-in entries 0-21 (slots 0-21): the host clears them, kv_plus_init
   * fills them; the host tests each for null before calling it. */
  plugin_get_panel_count_fn plugin_get_panel_count;
  plugin_get_panel_info_fn plugin_get_panel_info;
  plugin_init_widget_table_fn plugin_init_widget_table;
  plugin_on_brush_changed_fn plugin_on_brush_changed;
  plugin_on_color_state_changed_fn plugin_on_color_state_changed;
  plugin_on_color_changed_fn plugin_on_color_changed;
  plugin_on_idle_fn plugin_on_idle;
  plugin_on_event_fn plugin_on_event7;
  plugin_on_event_fn plugin_on_event8;
  plugin_on_event_fn plugin_on_event9;
  plugin_on_event_fn plugin_on_event10;
  plugin_on_event_fn plugin_on_event11;
  plugin_on_active_pic_changed_fn plugin_on_active_pic_changed;
  plugin_on_current_layer_changed_fn plugin_on_current_layer_changed;
  plugin_on_sub_current_layer_changed_fn plugin_on_sub_current_layer_changed;
  plugin_on_folder_state_changed_fn plugin_on_folder_state_changed;
  plugin_on_layer_added_fn plugin_on_layer_added;
  plugin_on_layer_removed_fn plugin_on_layer_removed;
  plugin_on_layer_moved_fn plugin_on_layer_moved;
  plugin_on_layer_image_updated_fn plugin_on_layer_image_updated;
  plugin_on_layer_changed_fn plugin_on_layer_changed;
  plugin_on_state_changed_fn plugin_on_state_changed;

  /* Host functions 0-47 (slots 22-69), filled just before kv_plus_init. */
  host_set_config_int_fn host_set_config_int;
  host_get_config_int_fn host_get_config_int;
  host_exec_command_fn host_exec_command;
  host_get_command_state_fn host_get_command_state;
  host_set_color_fn host_set_color;
  host_get_color_fn host_get_color;
  host_set_color_hsv_fn host_set_color_hsv;
  host_get_color_hsv_fn host_get_color_hsv;
  host_set_color_state_fn host_set_color_state;
  host_get_state_fn host_get_state;
  host_get_folder_fn host_get_folder;
  host_get_brush_param_info_fn host_get_brush_param_info;
  host_set_brush_param_fn host_set_brush_param;
  host_get_brush_param_fn host_get_brush_param;
  host_new_pic_fn host_new_pic;
  host_open_pic_fn host_open_pic;
  host_activate_pic_fn host_activate_pic;
  host_is_pic_id_valid_fn host_is_pic_id_valid;
  host_is_layer_id_valid_fn host_is_layer_id_valid;
  host_get_pic_info_fn host_get_pic_info;
  host_get_layer_info_fn host_get_layer_info;
  host_get_layer_id_fn host_get_layer_id;
  host_get_current_layer_id_fn host_get_current_layer_id;
  host_set_current_layer_fn host_set_current_layer;
  host_get_sub_current_layer_id_fn host_get_sub_current_layer_id;
  host_set_sub_current_layer_fn host_set_sub_current_layer;
  host_get_pic_value_fn host_get_pic_value;
  host_get_pixel_format_fn host_get_pixel_format;
  host_get_tile_counter_fn host_get_tile_counter;
  host_get_tile_dirty_bits_fn host_get_tile_dirty_bits;
  host_get_layer_pic_id_fn host_get_layer_pic_id;
  host_get_layer_param_fn host_get_layer_param;
  host_set_layer_param_fn host_set_layer_param;
  host_show_layer_option_dialog_fn host_show_layer_option_dialog;
  host_get_blend_mode_count_fn host_get_blend_mode_count;
  host_get_blend_mode_key_fn host_get_blend_mode_key;
  host_get_blend_mode_name_fn host_get_blend_mode_name;
  host_select_from_layer_fn host_select_from_layer;
  host_subtract_layer_from_selection_fn host_subtract_layer_from_selection;
  host_get_pic_bitmap_fn host_get_pic_bitmap;
  host_get_layer_bitmap_fn host_get_layer_bitmap;
  host_get_mask_bitmap_fn host_get_mask_bitmap;
  host_move_layer_before_fn host_move_layer_before;
  host_move_layer_after_fn host_move_layer_after;
  host_get_folder_end_id_fn host_get_folder_end_id;
  host_get_parent_folder_id_fn host_get_parent_folder_id;
  host_layer_mask_to_selection_fn host_layer_mask_to_selection;
  host_get_layer_tile_fn host_get_layer_tile;

  /* Host window functions 0-2 (slots 70-72). */
  host_create_popup_form_fn host_create_popup_form;
  host_hide_popups_fn host_hide_popups;
  host_get_main_window_fn host_get_main_window;

  /* Slot 73: identifies this plug-in to the host (the host's plug-in object);
   * passed back to host_create_popup_form. */
  void* host_context;
  /* Slot 74: the manager's shared factory record. */
  shared_graphics_factories* factories;
};

/* ---- panel windows -------------------------------------------------------- */

/* Built by the host for the length of one call; never keep the pointer. */
typedef struct widget_mouse_event {
  float x, y; /* client pixels */
  widget_host_record* record;
} widget_mouse_event;

typedef struct widget_wheel_event {
  float x, y, delta;
  widget_host_record* record;
} widget_wheel_event;

typedef struct widget_reserved_event {
  int unused;
  int value;
  widget_host_record* record;
} widget_reserved_event;

/* Rebuilt by the host before every paint. The plug-in reads the window, the
 * record and the flag; every other byte is zero. */
typedef struct widget_paint_record {
  uint8_t reserved0[24];
  plugin_hwnd window;
  uint8_t reserved1[16];
  widget_host_record* record;
  /* 1: the plug-in may create its drawing target for the window; with 0 and
   * no target yet it must not draw. */
  int may_create;
  uint8_t reserved2[12];
} widget_paint_record;

typedef void (*widget_create_root_fn)(widget_host_record* record);
typedef void (*widget_pointer_fn)(void* unused); /* entries never called */
typedef void (*widget_mouse_fn)(widget_mouse_event* event);
typedef void (*widget_wheel_fn)(widget_wheel_event* event);
typedef void (*widget_reserved_event_fn)(widget_reserved_event* event);
typedef void (*widget_paint_fn)(widget_paint_record* paint);
typedef void (*widget_resize_fn)(widget_host_record* record, float width, float height);
typedef void (*widget_close_fn)(widget_host_record* record);

/* Host callbacks. Coordinates are the window's client pixels, except
 * host_show_popup's, which are screen pixels. */
typedef void (*host_invalidate_rect_fn)(widget_host_record* record, float x, float y, float width,
                                        float height);
typedef void (*host_show_popup_fn)(widget_host_record* record, float x, float y, float width,
                                   float height);
/* out: the screen position of the window's client origin. */
typedef void (*host_client_to_screen_fn)(widget_host_record* record, float* out);

/* One per host window that shows a plug-in panel; made and owned by the host,
 * and the window's identity in every widget call. */
struct widget_host_record {
  /* Widget-hosting entries 0-18, filled by plug-in entry 2. */
  widget_create_root_fn widget_create_root;             /* 0 */
  widget_pointer_fn widget_entry1;                       /* 1, not filled */
  widget_pointer_fn widget_entry2;                       /* 2, empty */
  widget_pointer_fn widget_entry3;                       /* 3, not filled */
  widget_mouse_fn widget_left_button_down;               /* 4 */
  widget_mouse_fn widget_left_button_up;                 /* 5 */
  widget_mouse_fn widget_right_button_down;              /* 6 */
  widget_mouse_fn widget_right_button_up;                /* 7 */
  widget_mouse_fn widget_middle_button_down;             /* 8 */
  widget_mouse_fn widget_middle_button_up;               /* 9 */
  widget_mouse_fn widget_mouse_move;                     /* 10 */
  widget_pointer_fn widget_reserved_input;               /* 11 */
  widget_pointer_fn widget_kill_focus;                   /* 12 */
  widget_wheel_fn widget_mouse_wheel;                    /* 13 */
  widget_reserved_event_fn widget_reserved_event1;       /* 14 */
  widget_reserved_event_fn widget_reserved_event2;       /* 15 */
  widget_paint_fn widget_paint;                          /* 16 */
  widget_resize_fn widget_resize;                        /* 17 */
  widget_close_fn widget_close;                          /* 18 */
  /* Host callbacks (slots 19-21). */
  host_invalidate_rect_fn host_invalidate_rect;
  host_show_popup_fn host_show_popup;
  host_client_to_screen_fn host_client_to_screen;
  uint8_t reserved[8];
  int panel_index;  /* 0, 1, 2 ... for a docked panel, -2 for a popup */
  void* root;       /* the plug-in's root object for this window */
  void* host_window; /* the host's window object */
};

/* ---- the layout, pinned ---------------------------------------------------- */

#ifdef __cplusplus
#define KV_PLUGIN_ASSERT(cond, what) static_assert(cond, what)
#else
#define KV_PLUGIN_ASSERT(cond, what) _Static_assert(cond, what)
#endif

#define KV_PLUGIN_SLOT(type, field, n) \
  KV_PLUGIN_ASSERT(offsetof(type, field) == (n) * sizeof(void*), #type "." #field " is at slot " #n)

KV_PLUGIN_ASSERT(sizeof(void*) == 8, "the interface is laid out for 64-bit pointers");
KV_PLUGIN_ASSERT(sizeof(int) == 4 && sizeof(float) == 4 && sizeof(double) == 8, "int, float, double sizes");

KV_PLUGIN_SLOT(plugin_interface, plugin_get_panel_count, 0);
KV_PLUGIN_SLOT(plugin_interface, plugin_get_panel_info, 1);
KV_PLUGIN_SLOT(plugin_interface, plugin_init_widget_table, 2);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_brush_changed, 3);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_color_state_changed, 4);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_color_changed, 5);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_idle, 6);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_event7, 7);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_event11, 11);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_active_pic_changed, 12);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_current_layer_changed, 13);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_sub_current_layer_changed, 14);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_folder_state_changed, 15);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_layer_added, 16);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_layer_removed, 17);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_layer_moved, 18);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_layer_image_updated, 19);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_layer_changed, 20);
KV_PLUGIN_SLOT(plugin_interface, plugin_on_state_changed, 21);
KV_PLUGIN_SLOT(plugin_interface, host_set_config_int, 22 + 0);
KV_PLUGIN_SLOT(plugin_interface, host_get_config_int, 22 + 1);
KV_PLUGIN_SLOT(plugin_interface, host_exec_command, 22 + 2);
KV_PLUGIN_SLOT(plugin_interface, host_get_command_state, 22 + 3);
KV_PLUGIN_SLOT(plugin_interface, host_set_color, 22 + 4);
KV_PLUGIN_SLOT(plugin_interface, host_get_color, 22 + 5);
KV_PLUGIN_SLOT(plugin_interface, host_set_color_hsv, 22 + 6);
KV_PLUGIN_SLOT(plugin_interface, host_get_color_hsv, 22 + 7);
KV_PLUGIN_SLOT(plugin_interface, host_set_color_state, 22 + 8);
KV_PLUGIN_SLOT(plugin_interface, host_get_state, 22 + 9);
KV_PLUGIN_SLOT(plugin_interface, host_get_folder, 22 + 10);
KV_PLUGIN_SLOT(plugin_interface, host_get_brush_param_info, 22 + 11);
KV_PLUGIN_SLOT(plugin_interface, host_set_brush_param, 22 + 12);
KV_PLUGIN_SLOT(plugin_interface, host_get_brush_param, 22 + 13);
KV_PLUGIN_SLOT(plugin_interface, host_new_pic, 22 + 14);
KV_PLUGIN_SLOT(plugin_interface, host_open_pic, 22 + 15);
KV_PLUGIN_SLOT(plugin_interface, host_activate_pic, 22 + 16);
KV_PLUGIN_SLOT(plugin_interface, host_is_pic_id_valid, 22 + 17);
KV_PLUGIN_SLOT(plugin_interface, host_is_layer_id_valid, 22 + 18);
KV_PLUGIN_SLOT(plugin_interface, host_get_pic_info, 22 + 19);
KV_PLUGIN_SLOT(plugin_interface, host_get_layer_info, 22 + 20);
KV_PLUGIN_SLOT(plugin_interface, host_get_layer_id, 22 + 21);
KV_PLUGIN_SLOT(plugin_interface, host_get_current_layer_id, 22 + 22);
KV_PLUGIN_SLOT(plugin_interface, host_set_current_layer, 22 + 23);
KV_PLUGIN_SLOT(plugin_interface, host_get_sub_current_layer_id, 22 + 24);
KV_PLUGIN_SLOT(plugin_interface, host_set_sub_current_layer, 22 + 25);
KV_PLUGIN_SLOT(plugin_interface, host_get_pic_value, 22 + 26);
KV_PLUGIN_SLOT(plugin_interface, host_get_pixel_format, 22 + 27);
KV_PLUGIN_SLOT(plugin_interface, host_get_tile_counter, 22 + 28);
KV_PLUGIN_SLOT(plugin_interface, host_get_tile_dirty_bits, 22 + 29);
KV_PLUGIN_SLOT(plugin_interface, host_get_layer_pic_id, 22 + 30);
KV_PLUGIN_SLOT(plugin_interface, host_get_layer_param, 22 + 31);
KV_PLUGIN_SLOT(plugin_interface, host_set_layer_param, 22 + 32);
KV_PLUGIN_SLOT(plugin_interface, host_show_layer_option_dialog, 22 + 33);
KV_PLUGIN_SLOT(plugin_interface, host_get_blend_mode_count, 22 + 34);
KV_PLUGIN_SLOT(plugin_interface, host_get_blend_mode_key, 22 + 35);
KV_PLUGIN_SLOT(plugin_interface, host_get_blend_mode_name, 22 + 36);
KV_PLUGIN_SLOT(plugin_interface, host_select_from_layer, 22 + 37);
KV_PLUGIN_SLOT(plugin_interface, host_subtract_layer_from_selection, 22 + 38);
KV_PLUGIN_SLOT(plugin_interface, host_get_pic_bitmap, 22 + 39);
KV_PLUGIN_SLOT(plugin_interface, host_get_layer_bitmap, 22 + 40);
KV_PLUGIN_SLOT(plugin_interface, host_get_mask_bitmap, 22 + 41);
KV_PLUGIN_SLOT(plugin_interface, host_move_layer_before, 22 + 42);
KV_PLUGIN_SLOT(plugin_interface, host_move_layer_after, 22 + 43);
KV_PLUGIN_SLOT(plugin_interface, host_get_folder_end_id, 22 + 44);
KV_PLUGIN_SLOT(plugin_interface, host_get_parent_folder_id, 22 + 45);
KV_PLUGIN_SLOT(plugin_interface, host_layer_mask_to_selection, 22 + 46);
KV_PLUGIN_SLOT(plugin_interface, host_get_layer_tile, 22 + 47);
KV_PLUGIN_SLOT(plugin_interface, host_create_popup_form, 70);
KV_PLUGIN_SLOT(plugin_interface, host_hide_popups, 71);
KV_PLUGIN_SLOT(plugin_interface, host_get_main_window, 72);
KV_PLUGIN_SLOT(plugin_interface, host_context, 73);
KV_PLUGIN_SLOT(plugin_interface, factories, 74);
KV_PLUGIN_ASSERT(sizeof(plugin_interface) == 75 * sizeof(void*), "plugin_interface has 75 slots");

KV_PLUGIN_SLOT(widget_host_record, widget_create_root, 0);
KV_PLUGIN_SLOT(widget_host_record, widget_left_button_down, 4);
KV_PLUGIN_SLOT(widget_host_record, widget_left_button_up, 5);
KV_PLUGIN_SLOT(widget_host_record, widget_right_button_down, 6);
KV_PLUGIN_SLOT(widget_host_record, widget_right_button_up, 7);
KV_PLUGIN_SLOT(widget_host_record, widget_middle_button_down, 8);
KV_PLUGIN_SLOT(widget_host_record, widget_middle_button_up, 9);
KV_PLUGIN_SLOT(widget_host_record, widget_mouse_move, 10);
KV_PLUGIN_SLOT(widget_host_record, widget_mouse_wheel, 13);
KV_PLUGIN_SLOT(widget_host_record, widget_reserved_event1, 14);
KV_PLUGIN_SLOT(widget_host_record, widget_reserved_event2, 15);
KV_PLUGIN_SLOT(widget_host_record, widget_paint, 16);
KV_PLUGIN_SLOT(widget_host_record, widget_resize, 17);
KV_PLUGIN_SLOT(widget_host_record, widget_close, 18);
KV_PLUGIN_SLOT(widget_host_record, host_invalidate_rect, 19);
KV_PLUGIN_SLOT(widget_host_record, host_show_popup, 20);
KV_PLUGIN_SLOT(widget_host_record, host_client_to_screen, 21);
KV_PLUGIN_SLOT(widget_host_record, reserved, 22);
KV_PLUGIN_SLOT(widget_host_record, panel_index, 23);
KV_PLUGIN_SLOT(widget_host_record, root, 24);
KV_PLUGIN_SLOT(widget_host_record, host_window, 25);
KV_PLUGIN_ASSERT(sizeof(widget_host_record) == 26 * sizeof(void*), "widget_host_record has 26 slots");

KV_PLUGIN_ASSERT(offsetof(widget_mouse_event, record) == 8 && sizeof(widget_mouse_event) == 16,
                 "widget_mouse_event layout");
KV_PLUGIN_ASSERT(offsetof(widget_wheel_event, delta) == 8 && offsetof(widget_wheel_event, record) == 16 &&
                     sizeof(widget_wheel_event) == 24,
                 "widget_wheel_event layout");
KV_PLUGIN_ASSERT(offsetof(widget_reserved_event, value) == 4 && offsetof(widget_reserved_event, record) == 8 &&
                     sizeof(widget_reserved_event) == 16,
                 "widget_reserved_event layout");
KV_PLUGIN_ASSERT(offsetof(widget_paint_record, window) == 24 && offsetof(widget_paint_record, record) == 48 &&
                     offsetof(widget_paint_record, may_create) == 56 && sizeof(widget_paint_record) == 72,
                 "widget_paint_record layout");
KV_PLUGIN_ASSERT(offsetof(plugin_panel_info, id) == 8 && offsetof(plugin_panel_info, caption_en) == 520 &&
                     offsetof(plugin_panel_info, caption_jp) == 1032 && sizeof(plugin_panel_info) == 1544,
                 "plugin_panel_info layout");
KV_PLUGIN_ASSERT(offsetof(plugin_pic_info, layer_count) == 512 && sizeof(plugin_pic_info) == 516,
                 "plugin_pic_info layout");
KV_PLUGIN_ASSERT(offsetof(plugin_layer_info, folder_state) == 512 && offsetof(plugin_layer_info, opacity) == 516 &&
                     offsetof(plugin_layer_info, visible) == 520 && offsetof(plugin_layer_info, has_mask) == 521 &&
                     sizeof(plugin_layer_info) == 524,
                 "plugin_layer_info layout");
KV_PLUGIN_ASSERT(offsetof(plugin_brush_param_info, minimum) == 8 && offsetof(plugin_brush_param_info, maximum) == 16 &&
                     offsetof(plugin_brush_param_info, name_en) == 24 &&
                     offsetof(plugin_brush_param_info, name_jp) == 536 && sizeof(plugin_brush_param_info) == 1048,
                 "plugin_brush_param_info layout");
KV_PLUGIN_ASSERT(offsetof(plugin_bitmap_desc, width) == 8 && offsetof(plugin_bitmap_desc, height) == 12 &&
                     offsetof(plugin_bitmap_desc, stride) == 16 && sizeof(plugin_bitmap_desc) == 24,
                 "plugin_bitmap_desc layout");
KV_PLUGIN_ASSERT(offsetof(plugin_new_pic_spec, name) == 8 && offsetof(plugin_new_pic_spec, resolution) == 16 &&
                     sizeof(plugin_new_pic_spec) == 24,
                 "plugin_new_pic_spec layout");
KV_PLUGIN_ASSERT(sizeof(plugin_rgb) == 3, "plugin_rgb is three bytes");
KV_PLUGIN_ASSERT(sizeof(shared_graphics_factories) == 3 * sizeof(void*), "shared_graphics_factories has 3 slots");

#undef KV_PLUGIN_SLOT
#undef KV_PLUGIN_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* KV_PLUGIN_INTERFACE_H */
