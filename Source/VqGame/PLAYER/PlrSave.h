// Saving and loading characters: where a player's image goes and comes from.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"
#include "VqGame/GAME/Host.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

// Saves one character where its game keeps it: game types 1 and 2 in the
// client record, to be sent back; with an outside host to the host; else to
// its save file. 1 when saved (or when the switch or a host leaves nothing to
// write); 0 when no unit is given or a step failed, which the server's log
// names with the file and the error. The last word has no effect.
u32 PlrSaveSaveCharacter(KGAMEDATA* game, Unit* player, const char* name, u32 word);
// The two characters of a finished trade saved as one step: after a kill at
// any point either both files hold the images from before or both those from
// after. Other save roads save the two one after the other. 1 when both saved.
u32 PlrSaveSaveTradePair(KGAMEDATA* game, Unit* a, Unit* b);
// A pair of saves a kill interrupted after its commit is finished: the
// files of the save folder that holds name's.
void PlrSaveFinishPairs(const char* name);
// Saves that an outside host was not sent because nothing changed.
u32 PlrSaveGetUnchangedCount();

// Load results (0 with the unit at *out): the joining client's unit from its
// held image, its save file or, without a save, a new character.
u32 PlrSaveLoadForClient(KGAMEDATA* game, ClientRecord* client, const char* name, BOOL hasSave, Unit** out);
// An image's length, magic and version checked and its reader run.
// A refused image logs one line naming source (when given) and the reason.
u32 PlrSaveLoadCharacter(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, Unit** out,
                         const char* source = nullptr);
// The reader of the current layout: 0 with the unit, or the reader's code;
// nothing of a refused character stays in the game.
u32 PlrSaveReadCharacter(KGAMEDATA* game, ClientRecord* client, const u8* image, u32 length, Unit** out);
// One item list into the unit's inventory (the item format version 72..96;
// 71 has its own records, read with the older layouts): 0 and the bytes
// used, 1 for another version, 14 for a bad list. Until the item modes are built every item is put straight at its
// stored place; one that cannot be placed is removed and the list goes on.
u32 PlrSaveReadItems(KGAMEDATA* game, Unit* unit, const u8* bytes, u32 version, u32 room, BOOL direct, u32* used);
// The same list read and let go, for a holder that cannot be made: its codes
// and the bytes used as the reader's.
u32 PlrSaveSkipItems(KGAMEDATA* game, const u8* bytes, u32 version, u32 room, u32* used);
// The last steps of a load: gold within its limits, full stamina, hot keys
// and selected skills given their items' ids, life and mana as read.
struct SaveHeader;
void PlrSaveFinishLoad(KGAMEDATA* game, Unit* player, ClientRecord* client, const SaveHeader& header, i32 life,
                       i32 mana);
// Life and mana as read, stats 67-69 at 100 and the experience of the
// player's level: the last step of every layout's reader.
void PlrSaveFinishVitals(Unit* player, i32 life, i32 mana);
// A fresh player of the client's class, linked and named: 0, or 14.
u32 PlrSaveNewCharacter(KGAMEDATA* game, ClientRecord* client, Unit** out);

// Steps shared by the readers of every layout.
struct ItemStreamSummary;
// A player of the class linked with the client and named (null when it
// cannot be made); discarding unlinks and removes it.
Unit* PlrSaveMakePlayer(KGAMEDATA* game, ClientRecord* client, u8 nClass);
void PlrSaveDiscardPlayer(KGAMEDATA* game, ClientRecord* client, Unit* player);
// The item at its stored place (direct) or through the item modes; an item
// that cannot go there is removed and false returned.
bool PlrSavePlaceItem(KGAMEDATA* game, Unit* holder, Unit* parent, Unit* item, const ItemStreamSummary& place,
                      BOOL direct);
// A corpse of the player, to be filled and then added to the player's list.
Unit* PlrSaveMakeCorpse(KGAMEDATA* game, ClientRecord* client, Unit* player);
void PlrSaveAddCorpse(Unit* player, Unit* corpse);
// The saved mercenary made and levelled by its experience (null when it
// cannot be made; *rowsRanOut when its hireling rows end first); the finish
// fills its life and tells the owner its stats.
Unit* PlrSaveRestoreMercenary(KGAMEDATA* game, Unit* player, u16 hirelingId, u16 nameIndex, u32 seed, BOOL dead,
                              u32 savedExperience, bool* rowsRanOut);
void PlrSaveFinishMercenary(KGAMEDATA* game, Unit* player, Unit* merc, BOOL dead);

// The save switch (PlrSaveSetSaveSwitch) is one of the host's calls (Host.h).

// The save file of a character: the save folder's "%s%s.vqs" as a host path
// (empty when the folder cannot be had). A folder given here is used instead
// (empty restores the save folder); the tools point it at their own.
std::string PlrSaveFilePath(const char* name);
void PlrSaveSetFolder(const std::string& hostFolder);
// Writes the image crash-safe: a temporary file beside it, flushed to disk,
// renamed over the old file, the folder flushed. Any failed step keeps the
// old file and logs why. 1 written.
BOOL PlrSaveWriteFile(const char* name, const u8* image, u32 size);
// Up to 8192 bytes of the character's file into buffer: the bytes read, 0
// for a missing or empty file.
u32 PlrSaveReadFile(const char* name, u8* buffer, u32 capacity);
