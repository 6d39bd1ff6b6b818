// Registration of the script API: the value types, the global functions and
// the command enum, in that order. The adapters themselves are in
// script_api_*.cpp; this file holds the table that names them.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "base/ids/cmd_ids.h"
#include "base/text/text_helpers.h"
#include "platform/core/clock.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"
#include "platform/core/random.h"
#include "script/engine.h"
#include "script/script_api_adapters.h"
#include "script/script_host.h"
#include "script/script_types.h"

namespace paint::kas {

using namespace AngelScript;

kv_time get_current_time() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // struct tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 becomes year
  // 2024, month 1; the other fields carry over unchanged.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Joins year, month and day, an underscore, hour and minute: 2024, 3, 7, 9, 5 gives 240307_0905.
// Seconds are left out, so two calls within one minute return the same string.
std::string time_string1(const kv_time& t) {
  auto two = [](int v) { return std::string(v < 10 ? "0" : "").append(std::to_string(v)); };
  return std::to_string(t.year - 2000) + two(t.month) + two(t.day) + "_" + two(t.hour) + two(t.minute);
}

namespace {

// Output, system, time, strings and numbers.
void kas_puts(const std::string& text) {
  n_angel_script* host = get_angel_script();
  // Without a host or a console the text is dropped silently; the other puts forms end here too
  // and behave alike.
  if (host && host->console()) host->console()->add_line(text);
}
void kas_puts_d(double d) { kas_puts(double_to_text(d)); }
void kas_puts_sd(const std::string& label, double d) { kas_puts(label + double_to_text(d)); }
void kas_dputs(const std::string& text) { dputs(text); }
void kas_show_script_window() {
  if (n_angel_script* host = get_angel_script()) host->show_script_window();
}
std::string kas_get_kv_dir() { return get_kv_dir(); }
kv_time kas_get_current_time() { return get_current_time(); }
std::string kas_get_current_time_string1() { return time_string1(get_current_time()); }
bool kas_is_esc_pressed() {
  n_angel_script* host = get_angel_script();
  // Asking has a side effect: escape_down marks the run as one that handles Escape, and from then
  // on line_callback no longer aborts it. Without a host the answer is false.
  return host && host->escape_down();
}
std::string kas_to_s_i(int v) { return std::to_string(v); }
std::string kas_to_s_d(double v) { return double_to_text(v); }
int kas_rand() { return paint::rand(); }
void kas_srand(std::uint32_t seed) { paint::srand(seed); }
std::uint32_t kas_time_get_time() { return timeGetTime(); }
// The same reading as a signed int: from 0x80000000 on it comes out negative, where the uint32
// form keeps its value.
int kas_time_get_time_int() { return static_cast<int>(timeGetTime()); }
float kas_testf(float) { return 12.21f; }
void kas_cmd(int value) {
  // kv_cmd accepts any int, not just the values of kv_command_id, so the number passes through
  // id_from_outside first. One that yields no id runs nothing, and the script is not told.
  const std::optional<int> id = cmd::id_from_outside(value);
  if (n_angel_script* host = get_angel_script(); host && id) host->run_command(*id);
}

// The cast removes the function's type, so the compiler cannot compare it with the declaration
// text, and the engine passes arguments by that text. Parameter count, order, widths and return
// type must be kept equal by hand; a mismatch is accepted at registration and goes wrong only when
// a script makes the call.
template <class F>
void reg(n_angel_script& host, const char* declaration, F* function) {
  host.register_function(declaration, reinterpret_cast<void (*)()>(function));
}

// The engine's generic convention: the function reads its arguments and
// writes its result through the call record.
void kas_get_brush_size_generic(asIScriptGeneric* gen) { gen->SetReturnDouble(kas_get_brush_size()); }
void kas_get_brush_dparam_generic(asIScriptGeneric* gen) {
  // The argument arrives as a raw 32-bit word; the cast gives back negative ints, so 0xFFFFFFFF
  // reaches the adapter as −1.
  gen->SetReturnDouble(kas_get_brush_dparam(static_cast<int>(gen->GetArgDWord(0))));
}

// One script type with the fields scripts may touch, each as a declaration and a byte offset. The
// list does not own its elements; they last as long as the table because the rows are written out
// in place there.
struct value_type {
  const char* name;
  int size;
  asDWORD flags;
  std::initializer_list<std::pair<const char*, int>> properties;
};

// Values are stored inline and copied byte by byte, with no constructor or destructor called, so
// these flags fit only types that own nothing.
constexpr asDWORD kPlain = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS;

// Where small structs travel in registers, ALLINTS and ALLFLOATS tell the engine which kind
// carries them; with the wrong flag an adapter would read its argument from the wrong place.
// kv_point holds two doubles and takes the float flag. The three 4-byte types list no fields, so a
// script can pass them on but not look inside.
const value_type value_types[] = {
    {"kv_image", 4, kPlain | asOBJ_APP_CLASS_ALLINTS, {}},
    {"kv_layer", 4, kPlain | asOBJ_APP_CLASS_ALLINTS, {}},
    {"kv_canvas", 4, kPlain | asOBJ_APP_CLASS_ALLINTS, {}},
    {"kv_point", 16, kPlain | asOBJ_APP_CLASS_ALLFLOATS, {{"double x", 0}, {"double y", 8}}},
    {"kv_rgb", 12, kPlain | asOBJ_APP_CLASS_ALLINTS, {{"int r", 0}, {"int g", 4}, {"int b", 8}}},
    {"kv_hsv", 12, kPlain | asOBJ_APP_CLASS_ALLINTS, {{"int h", 0}, {"int s", 4}, {"int v", 8}}},
    {"kv_time", 24, kPlain | asOBJ_APP_CLASS_ALLINTS,
     {{"int year", 0}, {"int month", 4}, {"int day", 8}, {"int hour", 12}, {"int minute", 16}, {"int second", 20}}},
    {"kv_size", 8, kPlain | asOBJ_APP_CLASS_ALLINTS, {{"int width", 0}, {"int height", 4}}},
};

// Only sizes are compared. Two ints could change places in kv_time without failing here, and
// scripts would then read one as the other, so the offsets in the table must be kept in step with
// the struct by hand.
static_assert(sizeof(kv_point) == 16 && sizeof(kv_rgb) == 12 && sizeof(kv_time) == 24 && sizeof(kv_size) == 8);

struct enum_value {
  const char* name;
  int value;
};

// Each row carries its own value, so the order has no effect. Scripts are compiled from text
// against these names and may also write the numbers, as kv_cmd(0x301) for KV_UNDO, so changing
// either breaks scripts that use it.
const enum_value command_ids[] = {
    {"KV_NEW", 0x201}, {"KV_OPEN", 0x202}, {"KV_SAVE", 0x203}, {"KV_SAVE_AS", 0x204},
    {"KV_SAVE_WEB_AS", 0x206}, {"KV_CLOSE", 0x208}, {"KV_OPTION", 0x211}, {"KV_UNDO", 0x301},
    {"KV_REDO", 0x302}, {"KV_CLEAR_UNDO", 0x303}, {"KV_FILL", 0x30A}, {"KV_COPY_CLIPBOARD", 0x311},
    {"KV_COPY_CLIPBOARD_WITH_ALPHA", 0x326}, {"KV_CUT", 0x312}, {"KV_PASTE_CLIPBOARD", 0x313},
    {"KV_PASTE_CLIPBOARD_WITH_ALPHA", 0x325}, {"KV_ERASE", 0x314}, {"KV_MOVE_UP1", 0x316},
    {"KV_MOVE_DOWN1", 0x317}, {"KV_MOVE_LEFT1", 0x318}, {"KV_MOVE_RIGHT1", 0x319}, {"KV_CANVAS_SIZE", 0x401},
    {"KV_TONE_CURVE", 0x402}, {"KV_TONE_CURVE_HSV", 0x403}, {"KV_CANVAS_SIZE_SELECT", 0x404},
    {"KV_NEW_LAYER", 0x501}, {"KV_DUPLICATE_LAYER", 0x502}, {"KV_DUPLICATE_FOLDER", 0x517},
    {"KV_DUPLICATE_FOLDER_VISIBLE_ONLY", 0x518}, {"KV_DELETE_LAYER", 0x503}, {"KV_MERGE_DOWN_LAYER", 0x504},
    {"KV_CLEAR_LAYER", 0x50A}, {"KV_EXTRACT_LINE", 0x510}, {"KV_HREVERSE_LAYER", 0x511},
    {"KV_VREVERSE_LAYER", 0x512}, {"KV_NEW_GROUP", 0x539}, {"KV_DRY_LAYER", 0x552}, {"KV_SELECT_ALL", 0x601},
    {"KV_DESELECT", 0x602}, {"KV_SELECT_INVERSE", 0x603}, {"KV_SELECT_MODIFY_EXPAND", 0x610},
    {"KV_SELECT_MODIFY_CONTRACT", 0x611}, {"KV_SELECT_MODIFY_EXPAND_1px", 0x630},
    {"KV_SELECT_MODIFY_CONTRACT_1px", 0x631}, {"KV_NEW_VIEW", 0xB01}, {"KV_NEW_TAB", 0xB03},
    {"KV_NEW_VIEW2", 0xB04}, {"KV_NEW_TAB2", 0xB05}, {"KV_VIEW_RESET", 0xB11}, {"KV_ZOOMIN", 0xB12},
    {"KV_ZOOMOUT", 0xB13}, {"KV_ZOOM_RESET", 0xB14}, {"KV_VIEW_WHOLE", 0xB15}, {"KV_VIEW_WHOLE_ROT0", 0xB16},
    {"KV_VIEW_ROT0", 0xB17}, {"KV_HREVERSE", 0xB20}, {"KV_VREVERSE", 0xB21}, {"KV_SAVE_LAYOUT1", 0xD31},
    {"KV_SAVE_LAYOUT2", 0xD32}, {"KV_SAVE_LAYOUT3", 0xD33}, {"KV_SAVE_LAYOUT4", 0xD34},
    {"KV_SAVE_LAYOUT5", 0xD35}, {"KV_SAVE_LAYOUT6", 0xD36}, {"KV_LOAD_LAYOUT1", 0xD41},
    {"KV_LOAD_LAYOUT2", 0xD42}, {"KV_LOAD_LAYOUT3", 0xD43}, {"KV_LOAD_LAYOUT4", 0xD44},
    {"KV_LOAD_LAYOUT5", 0xD45}, {"KV_LOAD_LAYOUT6", 0xD46},
};

// The size of the array divided by that of one row is the number of rows; adding or removing a
// command means changing the 69 as well.
static_assert(sizeof(command_ids) / sizeof(command_ids[0]) == 69);

}  // namespace

// Declarations are parsed as they are registered, so a type must exist before a function names it:
// the value types come first, and string is already known from the host's constructor. The enum
// can come last because kv_cmd takes an int. A declaration refused through reg throws and leaves
// the rest unregistered.
void register_script_api(n_angel_script& host) {
  asIScriptEngine* e = host.engine();
  for (const value_type& t : value_types) {
    e->RegisterObjectType(t.name, t.size, t.flags);
    for (const auto& [decl, offset] : t.properties) e->RegisterObjectProperty(t.name, decl, offset);
  }

  reg(host, "bool kv_clipboard_image_exists()", kas_clipboard_image_exists);
  reg(host, "kv_size kv_clipboard_image_size()", kas_clipboard_image_size);
  reg(host, "void kv_cmd(int)", kas_cmd);
  reg(host, "kv_image get_active_image()", kas_get_active_image);
  reg(host, "kv_canvas get_active_canvas()", kas_get_active_canvas);
  reg(host, "kv_image open_image(string)", kas_open_image);
  // Overloads share one script name, but each has an adapter with its own C++ name, so the
  // function handed to reg needs no cast to pick a form.
  reg(host, "kv_image open_image(string,int)", kas_open_image_option);
  reg(host, "kv_image new_image(kv_size,int)", kas_new_image_size);
  reg(host, "kv_image new_image(int,int,int)", kas_new_image);
  reg(host, "kv_layer paste(kv_image,bool)", kas_paste);
  reg(host, "kv_layer get_active_layer(kv_image)", kas_get_active_layer);
  reg(host, "void set_active_layer(kv_image,kv_layer)", kas_set_active_layer);
  reg(host, "int get_layer_count(kv_image)", kas_get_layer_count);
  reg(host, "kv_layer get_layer(kv_image,int)", kas_get_layer);
  reg(host, "int get_width(kv_image)", kas_get_image_width);
  reg(host, "int get_height(kv_image)", kas_get_image_height);
  reg(host, "bool add_size(kv_image,int,int,int,int)", kas_add_size);
  reg(host, "kv_rgb get_color(kv_image,int,int)", kas_get_color);
  reg(host, "string get_name(kv_image)", kas_get_image_name);
  reg(host, "void set_name(kv_image,string)", kas_set_image_name);
  reg(host, "void set_confirm_save_changes(kv_image,bool)", kas_set_confirm_save_changes);
  e->RegisterGlobalFunction("float testf(float)", asFUNCTION(kas_testf), asCALL_CDECL);
  reg(host, "void set_visible(kv_layer,bool)", kas_set_visible);
  reg(host, "bool get_visible(kv_layer)", kas_get_visible);
  reg(host, "void set_opacity(kv_layer,int)", kas_set_opacity);
  reg(host, "int get_opacity(kv_layer)", kas_get_opacity);
  // The same script name as the image form above. The engine chooses by argument type, which works
  // because kv_image and kv_layer are separate types to it although both are registered as 4
  // bytes.
  reg(host, "void set_name(kv_layer,string)", kas_set_layer_name);
  reg(host, "string get_name(kv_layer)", kas_get_layer_name);
  reg(host, "void set_blend_mode(kv_layer,int)", kas_set_blend_mode);
  reg(host, "int get_blend_mode(kv_layer)", kas_get_blend_mode);
  reg(host, "string get_blend_mode_name(int)", kas_get_blend_mode_name);
  reg(host, "int get_level(kv_layer)", kas_get_level);
  reg(host, "bool is_folder(kv_layer)", kas_is_folder);
  reg(host, "bool is_open_folder(kv_layer)", kas_is_open_folder);
  reg(host, "bool is_close_folder(kv_layer)", kas_is_close_folder);
  reg(host, "bool is_group(kv_layer)", kas_is_group);
  // get_id reads a layer; the form without one stays for scripts that call
  // it so, and answers −1.
  reg(host, "int get_id()", kas_get_id_none);
  reg(host, "int get_id(kv_layer)", kas_get_id);
  reg(host, "void add_koma_guide_line(kv_canvas,kv_point,kv_point)", kas_add_koma_guide_line_p);
  reg(host, "void add_koma_guide_line(kv_canvas,double,double,double,double)", kas_add_koma_guide_line);
  reg(host, "void set_scale(kv_canvas,double)", kas_set_scale);
  reg(host, "double get_scale(kv_canvas)", kas_get_scale);
  reg(host, "void set_rotate(kv_canvas,double)", kas_set_rotate);
  reg(host, "double get_rotate(kv_canvas)", kas_get_rotate);
  reg(host, "void set_origin(kv_canvas,kv_point)", kas_set_origin);
  reg(host, "kv_point get_origin(kv_canvas)", kas_get_origin);
  reg(host, "int get_width(kv_canvas)", kas_get_canvas_width);
  reg(host, "int get_height(kv_canvas)", kas_get_canvas_height);
  reg(host, "void read_mouse_input(kv_canvas)", kas_read_mouse_input);
  reg(host, "void read_mouse_input(kv_canvas,string)", kas_read_mouse_input_prompt);
  reg(host, "kv_point get_mouse_point(kv_canvas)", kas_get_mouse_point);
  reg(host, "int get_mouse_input_status(kv_canvas)", kas_get_mouse_input_status);
  reg(host, "void draw_line(kv_canvas,kv_point,kv_point)", kas_draw_line_p);
  reg(host, "void draw_line(kv_canvas,double,double,double,double)", kas_draw_line);
  reg(host, "void draw_line_prs(kv_canvas,kv_point,double,kv_point,double)", kas_draw_line_prs);
  reg(host, "void begin_draw_line_(kv_canvas)", kas_begin_draw_line);
  // The trailing underscore is what separates this from draw_line_prs: the parameters are the
  // same, and the engine refuses a second function with an equal name and parameter list.
  reg(host, "void draw_line_prs_(kv_canvas,kv_point,double,kv_point,double)", kas_draw_line_prs_split);
  reg(host, "void end_draw_line_(kv_canvas)", kas_end_draw_line);
  reg(host, "void fill_ellipse(kv_canvas,double,double,double,double)", kas_fill_ellipse);
  reg(host, "void draw_ellipse(kv_canvas,double,double,double,double)", kas_draw_ellipse);
  reg(host, "void select_ellipse(kv_canvas,double,double,double,double)", kas_select_ellipse);
  reg(host, "void fill_rect(kv_canvas,double,double,double,double)", kas_fill_rect);
  reg(host, "void draw_rect(kv_canvas,double,double,double,double)", kas_draw_rect);
  reg(host, "void select_rect(kv_canvas,double,double,double,double)", kas_select_rect);
  reg(host, "kv_rgb to_rgb(kv_hsv)", kas_to_rgb);
  reg(host, "kv_hsv to_hsv(kv_rgb)", kas_to_hsv);
  reg(host, "kv_rgb get_select_color()", kas_get_select_color);
  reg(host, "kv_rgb get_back_color()", kas_get_back_color);
  reg(host, "void set_select_color(kv_rgb)", kas_set_select_color);
  reg(host, "void set_back_color(kv_rgb)", kas_set_back_color);
  reg(host, "void set_select_color(int,int,int)", kas_set_select_color_i);
  reg(host, "void set_back_color(int,int,int)", kas_set_back_color_i);
  // reg registers with the plain C convention, while this function takes the call record, so it
  // goes to the engine directly with asCALL_GENERIC. The convention flag and the function's
  // signature must change together.
  e->RegisterGlobalFunction("double get_brush_size()", asFUNCTION(kas_get_brush_size_generic), asCALL_GENERIC);
  e->RegisterGlobalFunction("double get_brush_dparam(int)", asFUNCTION(kas_get_brush_dparam_generic),
                            asCALL_GENERIC);
  reg(host, "void set_brush_size(double)", kas_set_brush_size);
  reg(host, "void set_brush_dparam(int,double)", kas_set_brush_dparam);
  reg(host, "void puts(string)", kas_puts);
  // There is no int form: puts(3) converts its argument to double and is written by
  // double_to_text.
  reg(host, "void puts(double)", kas_puts_d);
  reg(host, "void puts(string,double)", kas_puts_sd);
  reg(host, "void kv_dputs(string)", kas_dputs);
  reg(host, "void message_box_ok(string)", kas_message_box_ok);
  reg(host, "void show_script_window()", kas_show_script_window);
  reg(host, "string get_kv_dir()", kas_get_kv_dir);
  reg(host, "string get_open_file_name()", kas_get_open_file_name);
  reg(host, "kv_time get_current_time()", kas_get_current_time);
  reg(host, "string get_current_time_string1()", kas_get_current_time_string1);
  reg(host, "bool is_esc_pressed()", kas_is_esc_pressed);
  reg(host, "void set_window_title(string)", kas_set_window_title);
  // With a form of its own, an int goes through std::to_string and does not take the way over
  // double.
  reg(host, "string to_s(int)", kas_to_s_i);
  reg(host, "string to_s(double)", kas_to_s_d);
  reg(host, "int rand()", kas_rand);
  reg(host, "void srand(uint32)", kas_srand);
  host.register_function_stdcall("uint32 timeGetTime()", reinterpret_cast<void (*)()>(kas_time_get_time));
  host.register_function_stdcall("int time_get_time()", reinterpret_cast<void (*)()>(kas_time_get_time_int));

  e->RegisterEnum("kv_command_id");
  // Scripts see enum values by their bare names, and these convert to int, which lets a script
  // write kv_cmd(KV_UNDO).
  for (const enum_value& v : command_ids) e->RegisterEnumValue("kv_command_id", v.name, v.value);
}

}  // namespace paint::kas
