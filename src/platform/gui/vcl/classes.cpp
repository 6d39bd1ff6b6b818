/*
 * Keeps both sides of ownership in step: a listed component's owner_ points back at the list's
 * holder, and inserting or removing changes both together.
 */
#include "platform/gui/vcl/classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  BeginDestroy();
  DestroyComponents();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* c) {
  if (!c || c->owner_ == this) return;
  if (c->owner_) c->owner_->RemoveComponent(c);
  components_.push_back(c);
  c->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it == components_.end()) return;
  components_.erase(it);
  c->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
  // Each deletion unlinks itself, so always take the current last one.
  while (!components_.empty()) {
    TComponent* c = components_.back();
    components_.pop_back();
    // The link is cut before the delete, so the component's destructor finds no owner to call
    // back.
    c->owner_ = nullptr;
    delete c;
  }
}
