// A slot note whose text the holders of many heaps share: the elements of a model each
// keep the same few named records, and a lookup that compares texts reads a block of
// every element's own. A holder found under the note takes the note's one text block,
// so that finding the slot again at the caller's hint compares two pointers only.
#pragma once

#include <cstring>

#include "MFC/ZKArrayObjectPtrUtilsImpl.h"

class ZKSharedNote {
 public:
  explicit ZKSharedNote(const char* note) { holder_.data_note(note); }
  ZKSharedNote(const ZKSharedNote&) = delete;
  ZKSharedNote& operator=(const ZKSharedNote&) = delete;

  const char* text() const { return holder_.data_note(); }

  // The object of the slot at hint when the slot holds one under the note (its holder
  // then shares the text), else null.
  template <class T, class Heap>
  T* at_hint(Heap& heap, int hint) const {
    if (hint < 1 || hint > heap.GetSize()) return nullptr;
    auto& held = heap.GetAtF(hint);
    ZKObject* object = static_cast<typename Heap::object_type*>(held);
    if (object == nullptr) return nullptr;
    const char* note = held.data_note();
    if (note == text()) return static_cast<T*>(object);
    if (std::strcmp(note, text()) != 0) return nullptr;
    share(held);
    return static_cast<T*>(object);
  }

  // The object of the slot at hint as at_hint finds it, else of a slot whose holder shares
  // the note's text (its position into hint): the records of the elements of one kind lie
  // at like positions, those of another kind elsewhere, and a slot found once shares the
  // text. Null when neither holds one: the caller looks the note up by its text.
  template <class T, class Heap>
  T* at_hint_or_shared(Heap& heap, int& hint) const {
    if (T* found = at_hint<T>(heap, hint)) return found;
    for (int k = 1; k <= heap.GetSize(); ++k) {
      auto& held = heap.GetAtF(k);
      ZKObject* object = static_cast<typename Heap::object_type*>(held);
      const char* note = held.data_note();
      if (object == nullptr || note != text()) continue;
      hint = k;
      return static_cast<T*>(object);
    }
    return nullptr;
  }

  // The object as at_hint_or_shared finds it, else the one under the note's text (made,
  // zero, where there is none), its holder then taking the note's text; hint takes its
  // position.
  template <class T, class Heap>
  T* found_or_made(Heap& heap, int& hint) const {
    if (T* kept = at_hint_or_shared<T>(heap, hint)) return kept;
    T* object = nullptr;
    int at = -1;
    allocate_object_ptr(heap, text(), at, object, hint);
    hint = at;
    share(heap.GetAtF(at));
    return object;
  }

  // A holder under the note's text takes the note's block; its object stays.
  void share(Op_UM<ZKObject*>& held) const {
    const char* note = held.data_note();
    if (note == text() || std::strcmp(note, text()) != 0) return;
    ZKObject* object = held.detach();
    held = holder_;
    held.attach(object);
  }

 private:
  Op_UM<ZKObject*> holder_;
};
