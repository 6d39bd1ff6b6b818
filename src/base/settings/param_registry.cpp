/*
 * Keeps typed parameter records whose target pointers lead to the live values. Registration writes
 * defaults through those pointers, so read_from has to come after it, or the defaults would
 * overwrite what was loaded. Setters change the variable, then the main store, then call
 * param_set; write_to copies all variables out in bulk. The free accessors look the registry up on
 * each call and follow the record's target, so they see a rebound variable at once.
 */
#include "base/settings/param_registry.h"

#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/math/truncate.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/numtext.h"

namespace paint {

namespace {

// Linear search; the list keeps ownership of the record, so callers must not delete the result.
template <class T>
T* find_in(const std::vector<std::unique_ptr<T>>& list, int id) {
  for (const auto& p : list)
    if (p->id == id) return p.get();
  return nullptr;
}

// A new record at the end of its list, its variable set to the default.
template <class P, class V>
P* append(std::vector<std::unique_ptr<P>>& list, int id, const std::string& label, const V& def, V* target) {
  auto p = std::make_unique<P>();
  p->label = label;
  p->id = id;
  p->def = def;
  // Without a caller's variable, target keeps pointing at the record's own value. The record lives
  // on the heap, so that address and the returned pointer stay valid when the vector grows.
  if (target) p->target = target;
  *p->target = def;
  list.push_back(std::move(p));
  return list.back().get();
}

}  // namespace

c_i_param* c_param_registry::add_i_param(int id, const std::string& label, int min, int max, int def, int* target) {
  c_i_param* p = append(i_params, id, label, def, target);
  p->min = min;
  p->max = max;
  // The caller may lower this afterwards: the table's percent rows set it to 100 while max stays
  // 256.
  p->disp_max = max;
  return p;
}

c_d_param* c_param_registry::add_d_param(int id, const std::string& label, double min, double max, double def,
                                         double* target) {
  c_d_param* p = append(d_params, id, label, def, target);
  p->min = min;
  p->max = max;
  p->disp_max = max;
  return p;
}

c_b_param* c_param_registry::add_b_param(int id, const std::string& label, bool def, bool* target) {
  return append(b_params, id, label, def, target);
}

c_s_param* c_param_registry::add_s_param(int id, const std::string& label, const std::string& def,
                                         std::string* target) {
  return append(s_params, id, label, def, target);
}

void c_param_registry::register_table(const c_param_env& env) { register_tool_params(*this, env); }

// Copies the current value into the new variable before moving the target, so a loaded setting
// survives the move. From then on the registry reads and writes through that address, so the
// variable must live as long as the registry uses it. A null variable also gives false.
bool c_param_registry::bind_i_param(int id, int* variable) {
  c_i_param* p = find_i_param(id);
  if (!p || !variable) return false;
  *variable = *p->target;
  p->target = variable;
  return true;
}

c_i_param* c_param_registry::find_i_param(int id) const { return find_in(i_params, id); }
c_d_param* c_param_registry::find_d_param(int id) const { return find_in(d_params, id); }
c_b_param* c_param_registry::find_b_param(int id) const { return find_in(b_params, id); }
c_s_param* c_param_registry::find_s_param(int id) const { return find_in(s_params, id); }

// Looks among the reals first, then the integers. The registered limits are not applied here: 300
// for a tolerance with max 255 is kept as 300.
void c_param_registry::set_param_double(int id, double value) {
  c_config_file* store = get_config_file();
  if (c_d_param* d = find_d_param(id)) {
    *d->target = value;
    if (store) store->set_double(tool_param_key(id), value);
  } else if (c_i_param* i = find_i_param(id)) {
    *i->target = trunc_to_int(value);
    // Stores the truncated variable rather than the argument, so 3.9 is 3 in both places.
    if (store) store->set_int(tool_param_key(id), *i->target);
  } else {
    throw_error("error");
  }
  // Comes last, so an override finds the variable and the store already updated.
  param_set(id);
}

void c_param_registry::set_param_bool(int id, bool value) {
  c_b_param* b = find_b_param(id);
  if (!b) throw_error("error");
  *b->target = value;
  if (c_config_file* store = get_config_file()) store->set_int(tool_param_key(id), value ? 1 : 0);
  param_set(id);
}

void c_param_registry::read_from(const c_config_file& store) {
  for (const auto& p : i_params) {
    int v = store.get_int(tool_param_key(p->id), p->def);
    // The default passes this check too: with a screen 3840 wide, 30410 defaults to 3840 and a
    // missing key ends as 2000.
    if (v < p->read_min || v > p->read_max) {
      const int held = v < p->read_min ? p->read_min : p->read_max;
      dputs("config: n" + std::to_string(p->id) + "=" + std::to_string(v) + " held to " + std::to_string(held));
      v = held;
    }
    *p->target = v;
  }
  for (const auto& p : b_params) *p->target = store.get_int(tool_param_key(p->id), p->def ? 1 : 0) != 0;
  for (const auto& p : d_params) {
    double v = store.get_double(tool_param_key(p->id), p->def);
    // Written as a negated >= so that NaN, which fails every comparison, enters the branch; the
    // next test is then false as well and picks read_min.
    if (!(v >= p->read_min) || v > p->read_max) {
      const double held = v > p->read_max ? p->read_max : p->read_min;
      dputs("config: n" + std::to_string(p->id) + "=" + FloatToStr(v) + " held to " + FloatToStr(held));
      v = held;
    }
    *p->target = v;
  }
  for (const auto& p : s_params) *p->target = store.get_string(tool_param_key(p->id), p->def);
}

// Values go out unheld: an opacity of 300 under 10205 is written as 300 and comes back as 256 at
// the next read_from.
void c_param_registry::write_to(c_config_file& store) const {
  for (const auto& p : i_params) store.set_int(tool_param_key(p->id), *p->target);
  for (const auto& p : b_params) store.set_int(tool_param_key(p->id), *p->target ? 1 : 0);
  for (const auto& p : d_params) store.set_double(tool_param_key(p->id), *p->target);
  for (const auto& p : s_params) store.set_string(tool_param_key(p->id), *p->target);
}

c_param_registry* get_param_registry() {
  c_services* s = get_services();
  return s ? s->find<c_param_registry>() : nullptr;
}

int get_param_int(int id) {
  c_param_registry* r = get_param_registry();
  c_i_param* p = r ? r->find_i_param(id) : nullptr;
  return p ? *p->target : tool_param_default_int(id);
}

double get_param_double(int id) {
  c_param_registry* r = get_param_registry();
  c_d_param* p = r ? r->find_d_param(id) : nullptr;
  return p ? *p->target : tool_param_default_double(id);
}

bool get_param_bool(int id) {
  c_param_registry* r = get_param_registry();
  c_b_param* p = r ? r->find_b_param(id) : nullptr;
  return p ? *p->target : tool_param_default_bool(id);
}

std::string get_param_string(int id) {
  c_param_registry* r = get_param_registry();
  c_s_param* p = r ? r->find_s_param(id) : nullptr;
  return p ? *p->target : tool_param_default_string(id);
}

int get_scroll_step() {
  c_param_registry* r = get_param_registry();
  return r ? r->scroll_step : 100;
}

bool get_dev_mode() {
  c_param_registry* r = get_param_registry();
  return r && r->dev_mode;
}

}  // namespace paint
