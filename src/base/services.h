// The process-wide services: one small object that owns them.
//
// The application creates one c_services at start-up and destroys it at exit;
// tests create one in a fixture. While it lives, get_services() returns it, and
// the accessor functions of each subsystem (get_tile_mgr, get_task_mgr, …) read
// their service from it. There is no other process-wide state behind those
// accessors: without a services object they answer null (and the pool's callers
// run their work inline).
//
// Each subsystem adds its own services without this layer knowing their types:
// a service is any class, found by its type. The pattern, for a later subsystem:
//
//   // brush/engine/brush_engine.h
//   BrushEngine* get_brush_engine();  // null before start-up and after exit
//
//   // brush/engine/brush_engine.cpp
//   BrushEngine* get_brush_engine() {
//     c_services* s = get_services();
//     return s ? s->find<BrushEngine>() : nullptr;
//   }
//
//   // application start-up (and a test fixture)
//   c_services services;
//   add_raster_services(services);                  // raster/tiles/services.h
//   services.add(std::make_unique<BrushEngine>());  // later subsystems alike
//
// Services are destroyed in the reverse order of adding, so one added later may
// use the ones added before it until it is gone. Services are added and removed
// on the GUI thread; other threads may only look them up while none is added or
// removed (pool workers run inside a batch, while the GUI thread waits).
#pragma once

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace paint {

class c_services {
public:
  // Becomes the process's services; a second one while this lives throws "error".
  c_services();
  // Destroys the services, the last added first, then stops being current.
  ~c_services();
  c_services(const c_services&) = delete;
  c_services& operator=(const c_services&) = delete;

  // The service of type T, or null.
  template <class T>
  T* find() const {
    return static_cast<T*>(find_slot(typeid(T)));
  }

  // Adds a service of type T and returns it; a T already present throws "error".
  template <class T>
  T* add(std::unique_ptr<T> service) {
    T* p = service.get();
    add_slot(typeid(T), p, [](void* q) { delete static_cast<T*>(q); });
    service.release();
    return p;
  }

  // Destroys the service of type T now, if there is one.
  template <class T>
  void remove() {
    remove_slot(typeid(T));
  }

private:
  struct slot {
    std::type_index type;
    void* object;
    void (*destroy)(void*);
  };

  void* find_slot(std::type_index type) const;
  void add_slot(std::type_index type, void* object, void (*destroy)(void*));
  void remove_slot(std::type_index type);

  std::vector<slot> slots_;
};

// The services of the process, or null before start-up and after exit.
c_services* get_services();

}  // namespace paint
