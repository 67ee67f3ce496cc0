// The event handler registry. Pairs (type, subject) hash into a power-of-two
// array; each pair holds a stack of handler tables, and each table hashes its
// handlers by id into chains that run from the newest handler to the oldest.
//
// A dispatch never holds the lock while a handler runs. Between two handlers it
// keeps the registration number of the last one called and a pointer to the
// next; any change to the registry sets the "changed" flag, and a dispatch that
// sees it looks its place up again by number instead of trusting the pointer.
// Only a dispatch that is the only one in progress clears the flag, so no other
// dispatch can be holding a pointer that went stale.
#include "Tessel/KEvt.h"

#include <atomic>
#include <cstdint>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KEvtLock.h"
#include "Tessel/KMem.h"
#include "Tessel/TKList.h"

struct EVTNODE {
  u32 id;
  // Numbers come from one 64-bit counter of the whole registry: they never
  // wrap, and a pair removed and made again during a dispatch never hands out a
  // number below one that dispatch is still walking down from.
  u64 number;
  KEVTHANDLER handler;
  EVTNODE* next;
};

struct EVTTABLE {
  EVTNODE** buckets;
  u32 bucketCount;  // 0 or a power of two
  u32 handlerCount;
  EVTTABLE* saved;  // the table below it on the stack
};

struct EVTTYPEREC {
  u32 type;
  u32 subject;
  EVTTABLE* table;  // top of the stack
  EVTTYPEREC* next;
};

struct BREAKCMD {
  TKLink link;
  void* parameters;
};

namespace {

struct Registry {
  CCritSect lock;
  EVTTYPEREC** types = nullptr;
  u32 typeSize = 0;
  u32 typeCount = 0;
  u64 lastNumber = 0;
  bool changed = false;
  std::atomic<u32> inProgress{0};
  TKList<BREAKCMD> breaks;
};

// Never destroyed: handlers may be registered and dispatched from static
// destructors.
Registry& Reg() {
  static Registry* r = new Registry;
  return *r;
}

void* Alloc(u32 size) { return KMEM_ALLOC_ZERO(size); }
void Free(void* p) {
  if (p) KMEM_FREE(p);
}

u32 PowerOfTwoAbove(u32 x) {
  u32 p = 1;
  while (p <= x) p <<= 1;
  return p;
}

u32 TypeBucket(u32 type, u32 subject, u32 size) { return (type ^ subject) & (size - 1); }

EVTTYPEREC* FindPair(u32 type, u32 subject) {
  Registry& r = Reg();
  if (!r.typeSize) return nullptr;
  for (EVTTYPEREC* p = r.types[TypeBucket(type, subject, r.typeSize)]; p; p = p->next)
    if (p->type == type && p->subject == subject) return p;
  return nullptr;
}

void GrowTypes() {
  Registry& r = Reg();
  u32 size = PowerOfTwoAbove(2 * r.typeCount + 2);
  auto** types = static_cast<EVTTYPEREC**>(Alloc(size * static_cast<u32>(sizeof(EVTTYPEREC*))));
  for (u32 i = 0; i < r.typeSize; ++i) {
    for (EVTTYPEREC* p = r.types[i]; p;) {
      EVTTYPEREC* next = p->next;
      u32 b = TypeBucket(p->type, p->subject, size);
      p->next = types[b];
      types[b] = p;
      p = next;
    }
  }
  Free(r.types);
  r.types = types;
  r.typeSize = size;
}

EVTTYPEREC* AddPair(u32 type, u32 subject) {
  Registry& r = Reg();
  if (r.typeCount >= r.typeSize / 2) GrowTypes();
  auto* p = static_cast<EVTTYPEREC*>(Alloc(sizeof(EVTTYPEREC)));
  p->type = type;
  p->subject = subject;
  p->table = static_cast<EVTTABLE*>(Alloc(sizeof(EVTTABLE)));
  u32 b = TypeBucket(type, subject, r.typeSize);
  p->next = r.types[b];
  r.types[b] = p;
  ++r.typeCount;
  return p;
}

// Moves every chain into a bigger bucket array, each chain's order kept.
void GrowTable(EVTTABLE* t) {
  u32 count = PowerOfTwoAbove(2 * t->bucketCount + 2);
  u32 bytes = count * static_cast<u32>(sizeof(EVTNODE*));
  auto** buckets = static_cast<EVTNODE**>(Alloc(bytes));
  auto** tails = static_cast<EVTNODE**>(Alloc(bytes));
  for (u32 i = 0; i < t->bucketCount; ++i) {
    for (EVTNODE* n = t->buckets[i]; n;) {
      EVTNODE* next = n->next;
      u32 b = n->id & (count - 1);
      n->next = nullptr;
      if (tails[b])
        tails[b]->next = n;
      else
        buckets[b] = n;
      tails[b] = n;
      n = next;
    }
  }
  Free(tails);
  Free(t->buckets);
  t->buckets = buckets;
  t->bucketCount = count;
}

void AddNode(EVTTABLE* t, EVTNODE* n) {
  if (t->handlerCount >= t->bucketCount / 2) GrowTable(t);
  u32 b = n->id & (t->bucketCount - 1);
  n->next = t->buckets[b];
  t->buckets[b] = n;
  ++t->handlerCount;
}

EVTTABLE* CopyTable(const EVTTABLE* t) {
  auto* copy = static_cast<EVTTABLE*>(Alloc(sizeof(EVTTABLE)));
  copy->bucketCount = t->bucketCount;
  copy->handlerCount = t->handlerCount;
  if (t->bucketCount) copy->buckets = static_cast<EVTNODE**>(Alloc(t->bucketCount * static_cast<u32>(sizeof(EVTNODE*))));
  for (u32 i = 0; i < t->bucketCount; ++i) {
    EVTNODE** tail = &copy->buckets[i];
    for (const EVTNODE* n = t->buckets[i]; n; n = n->next) {
      auto* c = static_cast<EVTNODE*>(Alloc(sizeof(EVTNODE)));
      *c = *n;
      c->next = nullptr;
      *tail = c;
      tail = &c->next;
    }
  }
  return copy;
}

void FreeTable(EVTTABLE* t) {
  for (u32 i = 0; i < t->bucketCount; ++i) {
    for (EVTNODE* n = t->buckets[i]; n;) {
      EVTNODE* next = n->next;
      Free(n);
      n = next;
    }
  }
  Free(t->buckets);
  Free(t);
}

void RemovePair(EVTTYPEREC* pair) {
  Registry& r = Reg();
  EVTTYPEREC** link = &r.types[TypeBucket(pair->type, pair->subject, r.typeSize)];
  while (*link != pair) link = &(*link)->next;
  *link = pair->next;
  while (EVTTABLE* t = pair->table) {
    pair->table = t->saved;
    FreeTable(t);
  }
  Free(pair);
  --r.typeCount;
}

// The newest handler of the id that is older than the number given.
EVTNODE* FindOlder(u32 type, u32 subject, u32 id, u64 below) {
  EVTTYPEREC* pair = FindPair(type, subject);
  if (!pair || !pair->table->bucketCount) return nullptr;
  for (EVTNODE* n = pair->table->buckets[id & (pair->table->bucketCount - 1)]; n; n = n->next)
    if (n->id == id && n->number < below) return n;
  return nullptr;
}

EVTNODE* NextOfId(EVTNODE* n) {
  u32 id = n->id;
  for (n = n->next; n; n = n->next)
    if (n->id == id) return n;
  return nullptr;
}

// Removes one pending break of the record; true when there was one.
bool TakeBreak(void* parameters) {
  auto& breaks = Reg().breaks;
  for (BREAKCMD* b = breaks.Head(); b; b = breaks.Next(b)) {
    if (b->parameters == parameters) {
      breaks.DeleteNode(b);
      return true;
    }
  }
  return false;
}

}  // namespace

CCritSect& KEvtRegistryLock() { return Reg().lock; }

BOOL KEvtRegisterHandler(u32 type, u32 subject, u32 id, u32 reserved, KEVTHANDLER handler) {
  if (reserved || !handler) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  Registry& r = Reg();
  PlatCritSectLock lock(r.lock);
  EVTTYPEREC* pair = FindPair(type, subject);
  if (!pair) pair = AddPair(type, subject);
  auto* n = static_cast<EVTNODE*>(Alloc(sizeof(EVTNODE)));
  n->id = id;
  n->number = ++r.lastNumber;
  n->handler = handler;
  AddNode(pair->table, n);
  r.changed = true;
  return 1;
}

BOOL KEvtUnregisterHandler(u32 type, u32 subject, u32 id, KEVTHANDLER handler) {
  Registry& r = Reg();
  PlatCritSectLock lock(r.lock);
  EVTTYPEREC* pair = FindPair(type, subject);
  if (!pair || !pair->table->bucketCount) return 0;
  EVTTABLE* t = pair->table;
  BOOL removed = 0;
  for (EVTNODE** link = &t->buckets[id & (t->bucketCount - 1)]; *link;) {
    EVTNODE* n = *link;
    if (n->id == id && (!handler || n->handler == handler)) {
      *link = n->next;
      Free(n);
      --t->handlerCount;
      removed = 1;
    } else {
      link = &n->next;
    }
  }
  if (removed) r.changed = true;
  return removed;
}

BOOL KEvtUnregisterAll(u32 type, u32 subject) {
  Registry& r = Reg();
  PlatCritSectLock lock(r.lock);
  EVTTYPEREC* pair = FindPair(type, subject);
  if (!pair) return 0;
  RemovePair(pair);
  r.changed = true;
  return 1;
}

BOOL KEvtPushHandlers(u32 type, u32 subject) {
  Registry& r = Reg();
  PlatCritSectLock lock(r.lock);
  EVTTYPEREC* pair = FindPair(type, subject);
  if (!pair) return 0;
  EVTTABLE* copy = CopyTable(pair->table);
  copy->saved = pair->table;
  pair->table = copy;
  r.changed = true;
  return 1;
}

BOOL KEvtPopHandlers(u32 type, u32 subject) {
  Registry& r = Reg();
  PlatCritSectLock lock(r.lock);
  EVTTYPEREC* pair = FindPair(type, subject);
  if (!pair) return 0;
  r.changed = true;
  if (EVTTABLE* top = pair->table; top->saved) {
    pair->table = top->saved;
    FreeTable(top);
    return 0;
  }
  RemovePair(pair);
  return 1;
}

BOOL KEvtDispatch(u32 type, u32 subject, u32 id, void* parameters) {
  Registry& r = Reg();
  r.inProgress.fetch_add(1);
  u64 last = UINT64_MAX;
  EVTNODE* next = nullptr;
  BOOL called = 0;
  for (;;) {
    KEVTHANDLER handler;
    {
      PlatCritSectLock lock(r.lock);
      if (TakeBreak(parameters)) break;
      if (!next || r.changed) {
        next = FindOlder(type, subject, id, last);
        if (r.inProgress.load() == 1) r.changed = false;
      }
      if (!next) break;
      handler = next->handler;
      last = next->number;
      next = NextOfId(next);
    }
    called = 1;
    handler(parameters);
    if (!next) break;
  }
  r.inProgress.fetch_sub(1);
  PlatCritSectLock lock(r.lock);
  while (TakeBreak(parameters)) {
  }
  return called;
}

BOOL KEvtBreakHandlerChain(void* parameters) {
  Registry& r = Reg();
  PlatCritSectLock lock(r.lock);
  r.breaks.NewNode()->parameters = parameters;
  return 1;
}

BOOL KEvtDestroy() {
  Registry& r = Reg();
  PlatCritSectLock lock(r.lock);
  for (u32 i = 0; i < r.typeSize; ++i) {
    while (EVTTYPEREC* p = r.types[i]) RemovePair(p);
  }
  Free(r.types);
  r.types = nullptr;
  r.typeSize = 0;
  r.typeCount = 0;
  for (BREAKCMD* b = r.breaks.Head(); b;) b = r.breaks.DeleteNode(b);
  r.changed = true;
  return 1;
}
