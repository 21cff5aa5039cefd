/*
 * Maps handle ids to raw pointers through one shared slot vector. An id fits only while its
 * generation equals the slot's; remove raises the generation and queues the index for add to
 * reuse.
 */
#include "platform/core/handle.h"

#include <cassert>
#include <vector>

namespace ts {

namespace {
struct Slot {
  void* target = nullptr;
  uint32_t gen = 1;
};
struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
  std::vector<uint32_t> free;
  int live = 0;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

HandleId HandleTable::add(void* target) {
  assert(target);
  Table& t = table();
  uint32_t index;
  if (!t.free.empty()) {
    // A reused slot keeps its raised generation: after {5, 1} is removed, the next target there
    // gets {5, 2}, and {5, 1} still reads as null.
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  t.slots[index].target = target;
  ++t.live;
  return HandleId{index, t.slots[index].gen};
}

void* HandleTable::get(HandleId id) {
  if (id.index == 0) return nullptr;
  Table& t = table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[id.index];
  return s.gen == id.gen ? s.target : nullptr;
}

void HandleTable::remove(HandleId id) {
  Table& t = table();
  if (id.index == 0 || id.index >= t.slots.size()) return;
  Slot& s = t.slots[id.index];
  // A repeated remove must stop here, or the index would enter the free list twice and two targets
  // would share one slot.
  if (s.gen != id.gen) return;
  s.target = nullptr;
  ++s.gen;  // every outstanding handle to this slot now reads as gone
  if (s.gen == 0) s.gen = 1;
  t.free.push_back(id.index);
  --t.live;
}

int HandleTable::liveCount() { return table().live; }

}  // namespace ts
