// The character list behind the selection screen: one entry per local save
// or realm character, and the new-character and more-characters rows.
#pragma once

#include "Platform/PlatTypes.h"

struct VqWinComposite;
struct CharacterPortrait;

enum : u32 { CHARLIST_CHARACTER = 0, CHARLIST_NEW_ROW = 1, CHARLIST_MORE_ROW = 2 };
enum : u8 { CHARLIST_TOKEN_NEW = 12, CHARLIST_TOKEN_MORE = 18 };
inline constexpr u32 CHARLIST_REPLY_LIFE_MS = 300000;

struct CharacterListEntry {
  char name[256];
  char16_t realmText[256];
  u8 components[16];
  u8 colours[16];
  u8 nClass;
  u16 level;
  u16 flags;
  u16 portraitHeader;
  u16 portraitWord2;
  char tag[4];
  u8 ladder;
  u8 portraitByte2;
  u8 portraitByte3;
  u32 kind;
  VqWinComposite* image;
  u32 fileTimeLow, fileTimeHigh;
  u32 expiry;
  CharacterListEntry* next;
};

struct CharacterList {
  CharacterListEntry* head;
  i32 count;
  i32 firstVisible;
  i32 selected;
  i32 newRow;
  i32 moreRow;
  BOOL full;
  i32 localCount;
};

CharacterList* CharacterListGet();
// The entry at the index; null past the end.
CharacterListEntry* CharacterListAt(i32 index);

// Every save of the save folder whose name passes the name rule and whose
// header reads, newest first with the expansion. Returns 1.
u32 CharacterListLoadLocal();
// 1 linked, or 0 for a retired realm's character (its local files deleted)
// or a broken portrait (shorter than its fixed fields).
u32 CharacterListAddFromPortrait(const char* realmText, const char* name, const u8* portrait, u32 portraitLength,
                                 u32 expiry, u32 fileTimeLow, u32 fileTimeHigh);
// One realm's character-list reply of the length: the list filled, the reply
// cached when cacheable.
void RealmCharacterListReply(const char* realmName, const u8* reply, u32 length, BOOL cacheable);
// The cached reply of the realm replayed: false when none is live.
bool RealmCharacterListReplayCached(const char* realmName);
void RealmCharacterListCacheClear();

// The selection screen's side of a realm fetch: reset clears its
// fetch-failed flag and enables its create button; start begins the fetch
// of the realm's list (null members do nothing).
struct CharacterListRealmFetch {
  void (*reset)();
  void (*start)(const char* realm);
};
void CharacterListSetRealmFetch(const CharacterListRealmFetch& fetch);
enum : u32 { REALM_LIST_REPLAYED = 0, REALM_LIST_FETCHING = 1, REALM_LIST_OFFLINE = 2 };
// The list refilled for the realm: from its live cached reply, else by a
// fetch when logged on to the service, else the offline notice leads to the
// main menu.
u32 RealmCharacterListRequest(const char* realmName);

void CharacterListAddSpecialRow(const char16_t* title, const char16_t* text, u32 kind, u8 token);
void CharacterListAddNewCharacterRow(BOOL online);
void CharacterListAddMoreRow();
void CharacterListClear();

// Whether an entry was linked since the last clear (the creation screen's
// buttons go by it).
BOOL CharacterListCreationFlag();
// The name rule for local saves.
bool CharacterListNameAllowed(const char* name);
// Whole days until the expiry (0 when passed or none).
u32 CharacterListDaysLeft(u32 expiry, u32 now);
// A character entry's figure made afresh (a copy's own image).
void CharacterListMakeImage(CharacterListEntry* entry);
// The screen's redraw of its slots after every change (null: none).
void CharacterListSetRedraw(void (*redraw)());
