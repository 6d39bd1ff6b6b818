// The host around the script engine: it makes and configures the engine,
// reports compiler messages to the console, keeps named modules with the
// texts of their sections, and runs a function of a module on one shared
// execution context (so only one script runs, or waits suspended, at a time).
//
// Scripts run on the GUI thread, so one that never returns would freeze the
// program. Every context the engine runs script code on (the shared one, and
// those it makes itself to initialise a module's globals) is watched: a run
// that nests calls past a limit ends in the engine's "Stack overflow" error,
// and about every tenth of a second, however long its lines take, the host
// looks whether Escape was pressed since the run began and, if so, aborts
// the script with a console line. A run that asks for Escape itself
// (escape_down, the script's is_esc_pressed) handles the key: from its first
// question on, Escape no longer aborts it.
//
// The engine's own headers stay inside src/script's implementation files;
// this header names its types by forward declaration only.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
class asIScriptModule;
struct asSMessageInfo;
}  // namespace AngelScript

namespace paint {
class c_coarse_clock_use;
class c_key_press_watch;
}

namespace paint::kas {

class c_menu_script;

class c_angel_script {
public:
  // One kept section text of a module.
  struct c_source {
    std::string name;
    int n = 0;
    std::string text;
  };
  // One named module: its kept sections and the engine's module.
  struct c_module {
    std::vector<std::unique_ptr<c_source>> sources;
    std::string name;
    AngelScript::asIScriptModule* module = nullptr;
    bool built = false;
  };

  // Makes the engine with the string, array and math add-ons; throws "error"
  // when the engine cannot be made.
  c_angel_script();
  virtual ~c_angel_script();
  c_angel_script(const c_angel_script&) = delete;
  c_angel_script& operator=(const c_angel_script&) = delete;

  void create_context();

  // Register a global function with the engine's plain C convention; a
  // refusal throws std::runtime_error("error").
  void register_function(const char* declaration, void (*function)());
  void register_function_stdcall(const char* declaration, void (*function)());

  c_module* find_module(const std::string& name);
  // The listed module of that name, else a new empty one (replacing an engine
  // module of that name).
  c_module* create_module(const std::string& name);
  c_module* get_module(const std::string& name, bool create);
  // Adds a section to the engine module; the first text of a section name is
  // kept, later ones are handed to the engine without replacing it.
  void add_section(c_module* module, const std::string& name, const std::string& text);
  c_source* find_source(c_module* module, const std::string& name);

  // The console line of a script stopped by Escape, after its place.
  static constexpr const char* abort_text = "Esc キーで中断しました";
  // Nested script calls a run may make, and the bytes of the engine's stack
  // for their variables, before it fails with "Stack overflow".
  static constexpr int max_call_depth = 10000;
  static constexpr int max_stack_bytes = 4 << 20;
  // Milliseconds of a run between two looks for Escape. The time is read at
  // every line (a cheap read, coarse_time in platform/core/clock.h): a count
  // of lines would let a script of slow lines (drawing, each taking tens of
  // milliseconds) run for minutes between two looks.
  static constexpr unsigned look_interval_ms = 100;
  static constexpr unsigned escape_ask_interval_ms = 10;

  // Builds the module's sections added since its last build; its globals are
  // initialised there, under the same watch as any run. The engine's result.
  int build(c_module* module);

  // Builds the module when it has not been built and runs the function with
  // that declaration. A build failure or a missing function does nothing. A
  // run that ends in a script exception prints its line to the console; an
  // exception of the program raised inside a registered function is then
  // thrown on to the caller. A script still waiting for a click is aborted
  // first.
  void execute(const std::string& module_name, const std::string& declaration);
  // Continues a suspended script; nothing when none waits.
  void resume();
  // Ends a suspended script without running more of it.
  void abort_suspended();
  bool is_suspended() const;

  // Tells the running script's context to stop after the current call.
  void suspend_current();

  // Whether Escape is down at this moment, on the keyboard itself (the loop
  // does not turn while a script runs, so the key table does not follow).
  // The keyboard is asked at most every escape_ask_interval_ms: each question
  // is a round trip to the window system, and a held key lasts far longer.
  // Marks the run as one that handles Escape, which the watch then leaves
  // running.
  bool escape_down();

  AngelScript::asIScriptEngine* engine() const { return engine_; }
  AngelScript::asIScriptContext* context() const { return context_; }
  const std::string& current_module_name() const { return current_module_; }

  // Where console lines go (compiler messages, script exceptions).
  virtual void console_print(const std::string& line) = 0;

  // Heard when a run finishes, fails or is aborted (not when it suspends).
  std::function<void()> on_run_end;

  // The message line: "[" + kind + "] " + section + "(" + row + "): " + text.
  static std::string message_line(int type, const std::string& section, int row, const std::string& text);

protected:
  std::vector<std::unique_ptr<c_module>> modules_;

private:
  // Marks the time script code runs; the outermost one starts a new watch
  // for Escape, so only a press during this run stops it, and keeps the
  // cheap clock of the looks going.
  class c_run_scope {
  public:
    explicit c_run_scope(c_angel_script& host);
    ~c_run_scope();
    c_run_scope(const c_run_scope&) = delete;
    c_run_scope& operator=(const c_run_scope&) = delete;

  private:
    c_angel_script& host_;
  };

  void run_context();
  // A context with the line callback.
  AngelScript::asIScriptContext* make_context();
  static void message_callback(const AngelScript::asSMessageInfo* message, void* param);
  static void line_callback(AngelScript::asIScriptContext* context, c_angel_script* host);
  static AngelScript::asIScriptContext* request_context(AngelScript::asIScriptEngine* engine, void* param);
  static void return_context(AngelScript::asIScriptEngine* engine, AngelScript::asIScriptContext* context,
                             void* param);

  std::string current_module_;
  AngelScript::asIScriptContext* context_ = nullptr;
  AngelScript::asIScriptEngine* engine_ = nullptr;
  std::exception_ptr app_exception_;
  int run_depth_ = 0;
  std::uint32_t last_look_ = 0;  // coarse_time of the last look
  bool aborted_ = false;
  // The run asked for Escape; the last answer of the keyboard and its time.
  bool escape_asked_ = false;
  bool escape_known_ = false;
  bool escape_was_down_ = false;
  std::uint32_t escape_asked_at_ = 0;
  std::unique_ptr<c_key_press_watch> escape_watch_;
  std::unique_ptr<c_coarse_clock_use> clock_use_;
  friend void translate_exception(AngelScript::asIScriptContext*, void*);
};

}  // namespace paint::kas
