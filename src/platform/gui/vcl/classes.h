// The class library's object roots: TObject with a life token that handlers use
// to notice their object was deleted under them, and TComponent with ownership.
//
// Properties follow one pattern: a value with side effects has a getter named
// like the property and a setter with "Set" in front (Width(), SetWidth(w));
// plain values and events are public fields (Tag, Name, OnClick).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/errors.h"

class TObject {
public:
  TObject() : life_(std::make_shared<char>(0)) {}
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // Expires when the object's destruction begins.
  std::weak_ptr<void> LifeToken() const { return life_; }

protected:
  // Guards see the object as gone from here on (the start of destruction,
  // before the parts of derived classes go).
  void ExpireLifeToken() { life_.reset(); }

private:
  std::shared_ptr<char> life_;
};

// Tells whether an object still lives after code that may have deleted it.
class TObjectGuard {
public:
  explicit TObjectGuard(const TObject* o) : token_(o ? o->LifeToken() : std::weak_ptr<void>()) {}
  bool Alive() const { return !token_.expired(); }

private:
  std::weak_ptr<void> token_;
};

class EInvalidOperation : public Exception {
  using Exception::Exception;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Calls an event handler through a copy: a handler that deletes the object
// holding it (and with it the handler) keeps running safely.
template <class F, class... A>
void FireEvent(const F& handler, A&&... args) {
  if (!handler) return;
  F copy = handler;
  copy(std::forward<A>(args)...);
}

// An owner frees the components it owns, the last created first; a component
// deleted by other code leaves its owner's list.
class TComponent : public TObject {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return int(components_.size()); }
  TComponent* Components(int i) const { return components_.at(std::size_t(i)); }
  // True from the start of the destructor on.
  bool Destroying() const { return destroying_; }

  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  std::string Name;
  int Tag = 0;

protected:
  // The first line of every subclass destructor that does work its members
  // would notice: marks the component as going.
  void BeginDestroy() {
    destroying_ = true;
    ExpireLifeToken();
  }
  // Frees the owned components now (the base destructor does it otherwise).
  void DestroyComponents();

private:
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool destroying_ = false;
};

// The program's messages in the class library's form.
struct TMessage {
  unsigned Msg;
  std::uintptr_t WParam;
  std::intptr_t LParam;
  std::intptr_t Result;
};
