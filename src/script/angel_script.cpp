/*
 * Compiles named script modules and runs their functions on one engine and one reused execution
 * context. execute builds a module on its first use and prepares the context; run_context, which
 * resume enters too, then executes it until it ends or suspends. Both a build and a run stand
 * inside a c_run_scope, which sets up the clock and the key watch that line_callback reads while
 * script lines pass. An exception thrown by a registered function is parked in app_exception_ and
 * thrown again by run_context after the context has been unprepared.
 */
#include "script/angel_script.h"

#include <stdexcept>

#include "platform/core/clock.h"
#include "platform/gui/gui_types.h"
#include "platform/gui/key_watch.h"
#include "script/engine.h"

namespace paint::kas {

using namespace AngelScript;

// The engine catches what a registered function throws; keep the program's
// exception so that execute can hand it on once the context has unwound.
void translate_exception(asIScriptContext* context, void* param) {
  // The engine calls this from inside its catch handler, so current_exception and the bare throw
  // below both refer to the exception in flight.
  auto* host = static_cast<c_angel_script*>(param);
  host->app_exception_ = std::current_exception();
  std::string text = "Unknown Error";
  try {
    throw;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  context->SetException(text.c_str());
}

c_angel_script::c_angel_script() {
  engine_ = asCreateScriptEngine(ANGELSCRIPT_VERSION);
  if (!engine_) throw std::runtime_error("error");
  // Byte scanner: UTF-8 text in literals passes unchanged.
  engine_->SetEngineProperty(asEP_SCRIPT_SCANNER, 0);
  engine_->SetMessageCallback(asFUNCTION(message_callback), this, asCALL_CDECL);
  engine_->SetTranslateAppExceptionCallback(asFUNCTION(translate_exception), this, asCALL_CDECL);
  engine_->SetEngineProperty(asEP_MAX_CALL_STACK_SIZE, max_call_depth);
  engine_->SetEngineProperty(asEP_MAX_STACK_SIZE, max_stack_bytes);
  // The engine grows a context's call stack by one call at a time, copying
  // it whole each time: a recursion would take minutes to reach the limit.
  // Room for the limit from the start (untouched memory until used).
  engine_->SetEngineProperty(asEP_INIT_CALL_STACK_SIZE, max_call_depth);
  // The contexts the engine makes for itself (a module's globals) get the
  // line callback too.
  engine_->SetContextCallbacks(request_context, return_context, this);
  RegisterStdString(engine_);
  RegisterScriptArray(engine_, true);
  RegisterScriptMath(engine_);
}

c_angel_script::~c_angel_script() {
  // The context holds a reference to the engine and goes first; ShutDownAndRelease then discards
  // the modules that the c_module records only point to.
  if (context_) context_->Release();
  engine_->ShutDownAndRelease();
}

void c_angel_script::create_context() {
  if (!context_) context_ = make_context();
}

asIScriptContext* c_angel_script::make_context() {
  asIScriptContext* c = engine_->CreateContext();
  if (c) c->SetLineCallback(asFUNCTION(line_callback), this, asCALL_CDECL);
  return c;
}

asIScriptContext* c_angel_script::request_context(asIScriptEngine*, void* param) {
  return static_cast<c_angel_script*>(param)->make_context();
}

void c_angel_script::return_context(asIScriptEngine*, asIScriptContext* context, void*) {
  if (context) context->Release();
}

c_angel_script::c_run_scope::c_run_scope(c_angel_script& host) : host_(host) {
  // The test reads the depth before the increment: the outermost scope sees 0 and sets up the
  // watch, a nested one sees 1 or more and leaves it alone, so an abort already noted still holds.
  if (host_.run_depth_++ > 0) return;
  host_.clock_use_ = std::make_unique<c_coarse_clock_use>();
  host_.escape_watch_ = std::make_unique<c_key_press_watch>(VK_ESCAPE);
  host_.last_look_ = coarse_time();
  host_.aborted_ = false;
  host_.escape_asked_ = false;
  host_.escape_known_ = false;
}

c_angel_script::c_run_scope::~c_run_scope() {
  if (--host_.run_depth_ > 0) return;
  host_.escape_watch_.reset();
  host_.clock_use_.reset();
}

void c_angel_script::line_callback(asIScriptContext* context, c_angel_script* host) {
  const std::uint32_t now = coarse_time();
  // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x60 is 0x70, or 112
  // ms, so the look is made.
  if (now - host->last_look_ < look_interval_ms) return;
  host->last_look_ = now;
  // One press stops the whole run: script code that still runs after the
  // abort (in another context of the same run) stops at its next look,
  // without a second line.
  if (host->aborted_) {
    context->Abort();
    return;
  }
  if (host->escape_asked_ || !host->escape_watch_ || !host->escape_watch_->pressed()) return;
  host->aborted_ = true;
  context->Abort();
  // Abort only asks the context to stop, which happens after this callback returns, so the line
  // and section can still be read.
  const char* section = nullptr;
  const int row = context->GetLineNumber(0, nullptr, &section);
  host->console_print(message_line(0, section ? section : "", row, abort_text));
}

bool c_angel_script::escape_down() {
  escape_asked_ = true;
  const std::uint32_t now = coarse_time();
  // The outermost scope cleared escape_known_, so the first question of a run goes to the
  // keyboard. After an answer at 500 ms, a question at 507 returns the stored value and one at 510
  // asks again.
  if (!escape_known_ || now - escape_asked_at_ >= escape_ask_interval_ms) {
    escape_was_down_ = key_down_now(VK_ESCAPE);
    escape_asked_at_ = now;
    escape_known_ = true;
  }
  return escape_was_down_;
}

int c_angel_script::build(c_module* module) {
  c_run_scope run(*this);
  return module->module->Build();
}

void c_angel_script::register_function(const char* declaration, void (*function)()) {
  if (engine_->RegisterGlobalFunction(declaration, asFUNCTION(function), asCALL_CDECL) < 0)
    throw std::runtime_error("error");
}

// The standard-call convention of 32-bit Windows is the plain C one here.
void c_angel_script::register_function_stdcall(const char* declaration, void (*function)()) {
  register_function(declaration, function);
}

c_angel_script::c_module* c_angel_script::find_module(const std::string& name) {
  for (auto& m : modules_)
    if (m->name == name) return m.get();
  return nullptr;
}

c_angel_script::c_module* c_angel_script::create_module(const std::string& name) {
  if (c_module* m = find_module(name)) return m;
  auto m = std::make_unique<c_module>();
  m->name = name;
  m->module = engine_->GetModule(name.c_str(), asGM_ALWAYS_CREATE);
  modules_.push_back(std::move(m));
  return modules_.back().get();
}

c_angel_script::c_module* c_angel_script::get_module(const std::string& name, bool create) {
  return create ? create_module(name) : find_module(name);
}

c_angel_script::c_source* c_angel_script::find_source(c_module* module, const std::string& name) {
  for (auto& s : module->sources)
    if (s->name == name) return s.get();
  return nullptr;
}

void c_angel_script::add_section(c_module* module, const std::string& name, const std::string& text) {
  if (!find_source(module, name)) {
    auto s = std::make_unique<c_source>();
    s->name = name;
    s->text = text;
    module->sources.push_back(std::move(s));
  }
  // Does not touch built: whoever adds to a module already built must clear the flag, as
  // run_menu_script does, or execute will not compile the new text.
  module->module->AddScriptSection(name.c_str(), text.data(), text.size(), 0);
}

bool c_angel_script::is_suspended() const {
  return context_ && context_->GetState() == asEXECUTION_SUSPENDED;
}

void c_angel_script::abort_suspended() {
  if (!is_suspended()) return;
  context_->Abort();
  context_->Unprepare();
  if (on_run_end) on_run_end();
}

void c_angel_script::suspend_current() {
  if (asIScriptContext* c = asGetActiveContext()) c->Suspend();
}

void c_angel_script::execute(const std::string& module_name, const std::string& declaration) {
  c_module* m = get_module(module_name, true);
  if (!m->built) {
    // Set before the build, so a module that fails to compile reports its errors once and is not
    // built again by later calls until the flag is cleared.
    m->built = true;
    if (build(m) < 0) return;
  }
  asIScriptFunction* f = m->module->GetFunctionByDecl(declaration.c_str());
  if (!f) return;
  // Comes after the lookup, so asking for a function that does not exist leaves a waiting script
  // waiting. Prepare refuses a suspended context, which is why the old run must be ended first.
  abort_suspended();
  create_context();
  if (context_->Prepare(f) < 0) return;
  current_module_ = module_name;
  run_context();
}

void c_angel_script::resume() {
  if (!is_suspended()) return;
  run_context();
}

void c_angel_script::run_context() {
  app_exception_ = nullptr;
  int r;
  {
    c_run_scope run(*this);
    r = context_->Execute();
  }
  if (r == asEXECUTION_SUSPENDED) return;
  if (r == asEXECUTION_EXCEPTION) {
    // The exception's text and place belong to the context and must be read before Unprepare. A
    // run stopped by Escape does not come through here; line_callback prints its line.
    const char* section = nullptr;
    int row = context_->GetExceptionLineNumber(nullptr, &section);
    console_print(message_line(0, section ? section : "", row, context_->GetExceptionString()));
  }
  context_->Unprepare();
  if (on_run_end) on_run_end();
  if (app_exception_) {
    std::exception_ptr e = app_exception_;
    app_exception_ = nullptr;
    std::rethrow_exception(e);
  }
}

std::string c_angel_script::message_line(int type, const std::string& section, int row, const std::string& text) {
  // Any type but warning and information counts as an error, so the 0 passed for aborts and
  // exceptions gives, for section a.kas and row 12, "[エラー ] a.kas(12): " and the text.
  const char* kind = type == asMSGTYPE_WARNING ? "警告 " : type == asMSGTYPE_INFORMATION ? "INFO" : "エラー ";
  return std::string("[") + kind + "] " + section + "(" + std::to_string(row) + "): " + text;
}

void c_angel_script::message_callback(const asSMessageInfo* message, void* param) {
  auto* host = static_cast<c_angel_script*>(param);
  host->console_print(message_line(message->type, message->section ? message->section : "", message->row,
                                   message->message ? message->message : ""));
}

}  // namespace paint::kas
