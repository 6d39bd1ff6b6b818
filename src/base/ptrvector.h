// The program's list of objects: a vector of pointers that never deletes what
// they point to. Whoever creates an element deletes it, before or after taking
// it out of every list that holds it. Slots may be null.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

// The untyped vector. The slots live in a separate heap block so that swapping
// two vectors exchanges one pointer.
class _ptrvector {
public:
  _ptrvector() : slots_(new std::vector<void*>()) {}
  _ptrvector(const _ptrvector& o) : slots_(new std::vector<void*>(*o.slots_)) {}
  _ptrvector& operator=(const _ptrvector& o) {
    if (this != &o) *slots_ = *o.slots_;
    return *this;
  }
  // Frees the slots only; the objects are the owner's.
  virtual ~_ptrvector() { delete slots_; }

  int size() const { return static_cast<int>(slots_->size()); }
  bool empty() const { return slots_->empty(); }

  // Range-checked slot; the index compares unsigned, so -1 fails too.
  void*& at(unsigned index) {
    if (index >= slots_->size()) throw std::out_of_range("invalid vector<T> subscript");
    return (*slots_)[index];
  }
  void* at(unsigned index) const { return const_cast<_ptrvector*>(this)->at(index); }

  void* front() const { return slots_->front(); }
  void* back() const { return slots_->back(); }

  void push_back(void* p) { slots_->push_back(p); }
  void pop_back() {
    if (!slots_->empty()) slots_->pop_back();
  }
  // Before slot index; index == size appends. Outside 0..size it throws like at.
  void insert(int index, void* p) {
    if (index < 0 || static_cast<std::size_t>(index) > slots_->size())
      throw std::out_of_range("invalid vector<T> subscript");
    slots_->insert(slots_->begin() + index, p);
  }
  // Removes every slot equal to p, keeping the order of the others.
  int remove(const void* p);
  int remove_item(const void* p) { return remove(p); }
  // The first slot equal to p, or -1.
  int index_of(const void* p) const;
  int index_of_item(const void* p) const { return index_of(p); }
  // Grows with null slots or cuts the tail; resize(0) clears.
  void resize(unsigned n) { slots_->resize(n, nullptr); }
  void swap(_ptrvector& o) {
    std::vector<void*>* t = slots_;
    slots_ = o.slots_;
    o.slots_ = t;
  }

  // Unchecked access for loops that checked the size once.
  void* const* data() const { return slots_->data(); }
  void** data() { return slots_->data(); }

private:
  std::vector<void*>* slots_;
};

// The typed vector: the same operations with T* slot values. Slots are
// reached through a small reference object (not a T*&) so the untyped storage
// is never read through another pointer type.
template <class T>
class ptrvector : public _ptrvector {
public:
  class slot_ref {
  public:
    explicit slot_ref(void*& slot) : slot_(slot) {}
    operator T*() const { return static_cast<T*>(slot_); }
    T* operator->() const { return static_cast<T*>(slot_); }
    T& operator*() const { return *static_cast<T*>(slot_); }
    slot_ref& operator=(T* p) {
      slot_ = p;
      return *this;
    }
    slot_ref& operator=(const slot_ref& o) {
      slot_ = o.slot_;
      return *this;
    }

  private:
    void*& slot_;
  };

  class const_iterator {
  public:
    explicit const_iterator(void* const* p) : p_(p) {}
    T* operator*() const { return static_cast<T*>(*p_); }
    const_iterator& operator++() {
      ++p_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return p_ == o.p_; }
    bool operator!=(const const_iterator& o) const { return p_ != o.p_; }

  private:
    void* const* p_;
  };

  slot_ref at(unsigned index) { return slot_ref(_ptrvector::at(index)); }
  T* at(unsigned index) const { return static_cast<T*>(_ptrvector::at(index)); }
  // Unchecked.
  slot_ref operator[](int index) { return slot_ref(data()[index]); }
  T* operator[](int index) const { return static_cast<T*>(data()[index]); }

  T* front() const { return static_cast<T*>(_ptrvector::front()); }
  T* back() const { return static_cast<T*>(_ptrvector::back()); }

  void push_back(T* p) { _ptrvector::push_back(p); }
  void insert(int index, T* p) { _ptrvector::insert(index, p); }
  int remove(const T* p) { return _ptrvector::remove(p); }
  int remove_item(const T* p) { return _ptrvector::remove(p); }
  int index_of(const T* p) const { return _ptrvector::index_of(p); }
  int index_of_item(const T* p) const { return _ptrvector::index_of(p); }
  void swap(ptrvector& o) { _ptrvector::swap(o); }

  const_iterator begin() const { return const_iterator(data()); }
  const_iterator end() const { return const_iterator(data() + size()); }

  using _ptrvector::data;
};
