// The language resource library: the program's localized message texts and
// its keyboard accelerator table, read from "Vq.LNG" (LangLibFormat.h). The
// library is only data: it is decoded whole and checked before any use.
#pragma once

#include "Platform/PlatTypes.h"

// ---- decoded libraries ------------------------------------------------------------

struct LangLibrary;
struct LangAccelTable;

struct LangAccel {
  u16 flags;  // LANG_ACCEL_*
  u16 key;
  u16 command;
};

// Decodes a library image (copied); null when any field is out of place.
LangLibrary* LangLibDecode(const void* bytes, u32 size);
// Reads and decodes a library file (game path); null when it is missing,
// unreadable, too large or damaged (the reason is logged).
LangLibrary* LangLibOpen(const char* path);
void LangLibClose(LangLibrary* library);

// The text of a message id into the buffer (cut to size); false when the
// library holds no such message.
bool LangLibGetMessage(const LangLibrary* library, u32 id, char* buffer, u32 size);
// An accelerator table by resource id, or null.
const LangAccelTable* LangLibFindAccelerators(const LangLibrary* library, u32 resourceId);
u32 LangAccelCount(const LangAccelTable* table);
// Entry index of the table (index below the count).
LangAccel LangAccelGet(const LangAccelTable* table, u32 index);
// The command of the first entry for a key with exactly these flags
// (LANG_ACCEL_NOINVERT is ignored on both sides); 0 when none.
u16 LangAccelTranslate(const LangAccelTable* table, u16 flags, u16 key);

// ---- the program's language library ----------------------------------------------------

// The default library file.
inline constexpr const char* LANGUAGE_DEFAULT_LIBRARY = "Vq.LNG";
// Facility number of the library's messages.
inline constexpr u16 LANGUAGE_FACILITY = 0xFFF;
// Resource id of the accelerator table.
inline constexpr u32 LANGUAGE_ACCELERATOR_TABLE = 100;

// The library to load first (the client's "lng" switch); empty for none.
void LanguageResourceSetName(const char* name);
// Loads the named library (storing the name as "LNG File"), else the one
// "LNG File" names, else "Vq.LNG". A bare name is looked for in the install
// folder, then the program's folder, then the current one. With none found it
// shows "Unable to start LNG manager." and returns false. On success the
// library answers the fault texts of the support library.
bool LanguageResourceLoad();
// Withdraws the fault-text provider, then frees the library.
void LanguageResourceUnload();
// The message text of an id; without a loaded library a broken invariant. On
// a missing text the buffer gets "Stupid Lng error." and the result is false.
bool LanguageGetMessageText(u32 id, char* buffer, u32 size);
// The accelerator table of the loaded library, or null.
const LangAccelTable* LanguageGetAccelerators();
bool LanguageResourceIsLoaded();
