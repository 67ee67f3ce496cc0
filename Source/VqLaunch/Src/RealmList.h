// The realms of the current gateway as the online service lists them, kept
// sorted by name for character selection.
#pragma once

#include "Platform/PlatTypes.h"

// The most realms a list keeps; a reply claiming more keeps the first ones.
inline constexpr u32 REALM_LIST_MAX = 511;

// Asks the launcher's online client for the list and keeps it: the count is
// -1 when no reply came.
void RealmListLoad();
void RealmListFree();
i32 RealmListCount();
// A missing entry answers an empty text.
const char* RealmListName(i32 index);
const char* RealmListDescription(i32 index);
// Compared without regard to case.
bool RealmListContains(const char* name);
// The list from a reply record of size bytes (what the load does with the
// client's): an entry without both texts, or running past the record, is
// skipped with a log line; null is no reply.
void RealmListTakeReply(const u8* reply, u32 size);
