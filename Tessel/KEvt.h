// The process-wide registry of event handlers. A handler is registered for an
// event type (a 32-bit code), a subject (such as a window handle, 0 for none)
// and an id (such as a command id or a key). Dispatching an event calls every
// handler of its (type, subject, id) from the newest to the oldest, until one
// breaks the chain. The handler set of a (type, subject) pair can be saved and
// restored as a stack, so a modal part of the program can register its own
// handlers and get the previous set back.
//
// The registry's lock is never held while a handler runs: handlers may
// register, remove, push, pop, dispatch and break freely.
#pragma once

#include "Platform/PlatTypes.h"

// A handler gets the parameter record the dispatcher passed. Every family
// built on the registry (window messages, ...) calls through this one type,
// so its handlers take the record as void* and cast it.
using KEVTHANDLER = void (*)(void* parameters);

// reserved must be 0 and the handler non-null (else last error 87). The same
// handler may be registered more than once.
BOOL KEvtRegisterHandler(u32 type, u32 subject, u32 id, u32 reserved, KEVTHANDLER handler);
// Removes from the current set every handler of the id that is the given one
// (every handler of the id when handler is null); 1 when any was removed.
BOOL KEvtUnregisterHandler(u32 type, u32 subject, u32 id, KEVTHANDLER handler);
// Removes the pair with every saved set; 1 when the pair existed.
BOOL KEvtUnregisterAll(u32 type, u32 subject);
// Saves the pair's current set: later changes touch only a copy. 0 when the
// pair has no handlers registered.
BOOL KEvtPushHandlers(u32 type, u32 subject);
// Restores the set saved by the last push; with none saved the pair is
// removed. 1 only when the pair was removed.
BOOL KEvtPopHandlers(u32 type, u32 subject);
// Calls the handlers of (type, subject, id) newest first, each at most once;
// handlers registered during the dispatch are not called by it, handlers
// removed during it are not called after their removal. 1 when any ran.
BOOL KEvtDispatch(u32 type, u32 subject, u32 id, void* parameters);
// Called by a handler with the record it was given: no older handler of that
// dispatch runs. Returns 1.
BOOL KEvtBreakHandlerChain(void* parameters);
// Frees every pair, set and handler. Returns 1.
BOOL KEvtDestroy();
