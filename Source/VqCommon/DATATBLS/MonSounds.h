// Sound names (a name index for the tables compiled in between, loaded only
// when compiling), monster sounds and monster animation sequences.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// sounds: the name of each sound, its row.
struct SoundsRecord {
  u16 wSound;
};
static_assert(sizeof(SoundsRecord) == 2);

// monsounds, 148 bytes a record. Sounds are rows of sounds (-1 none), modes
// monster modes (255 none), skills skill rows (-1 none).
struct MonSoundsRecord {
  u16 wId;
  u8 reserved2[2];
  i32 nAttack1;
  i32 nAtt1Del;
  i32 nAtt1Prb;
  i32 nWeapon1;
  i32 nWea1Del;
  i32 nWea1Vol;
  i32 nAttack2;
  i32 nAtt2Del;
  i32 nAtt2Prb;
  i32 nWeapon2;
  i32 nWea2Del;
  i32 nWea2Vol;
  i32 nHitSound;
  i32 nHitDelay;
  i32 nDeathSound;
  i32 nDeaDelay;
  i32 nSkill[4];
  i32 nFootstep;
  i32 nFootstepLayer;
  i32 nFsCnt;
  i32 nFsOff;
  i32 nFsPrb;
  i32 nNeutral;
  i32 nNeuTime;
  i32 nInit;
  i32 nTaunt;
  i32 nFlee;
  struct Convert {
    u8 nMode;
    u8 nTarget;
    u8 reserved[2];
    i32 nSkill;
  } aConvert[3];
};
static_assert(sizeof(MonSoundsRecord) == 148);
static_assert(offsetof(MonSoundsRecord, nAttack1) == 4 && offsetof(MonSoundsRecord, nHitSound) == 52 &&
              offsetof(MonSoundsRecord, nSkill) == 68 && offsetof(MonSoundsRecord, nFootstep) == 84 &&
              offsetof(MonSoundsRecord, nNeutral) == 104 && offsetof(MonSoundsRecord, nFlee) == 120 &&
              offsetof(MonSoundsRecord, aConvert) == 124);

// monseq, one 6-byte record a frame; the rows of a sequence stand together.
struct MonSeqRecord {
  u16 wSequence;  // the sequence number (its name's value)
  u8 nMode;       // monster mode
  u8 nFrame;
  u8 nDir;
  u8 nEvent;
};
static_assert(sizeof(MonSeqRecord) == 6);

// A sequence's frame records and their count (memory only): the monster
// sequences' directory entries, and the players' built-in sequences.
struct SkillSequence {
  const MonSeqRecord* pFirst;  // null for a number no row has
  i32 nLength;                 // rows, read as the length in frames
  i32 nFrames;                 // rows again, where the number of frames is needed
};

// The directory entry of a monster sequence.
struct MonSeqRange : SkillSequence {};

// Only when compiling: creates the sound name index and loads sounds.
void DataTablesLoadSounds(HKARCHIVE archive);
// Frees the sound names and their index when they exist (end of loading).
void DataTablesFreeSounds();

// The monster tables of this module: monsounds, then monseq with its
// directory.
void DataTablesLoadMonSounds(HKARCHIVE archive);
void DataTablesFreeMonSounds();
void DataTablesLoadMonSeq(HKARCHIVE archive);
void DataTablesFreeMonSeq();
// The record, null outside the table or when it is not loaded.
MonSoundsRecord* DataTablesGetMonSoundsRecord(i32 row);
// The directory entry, null outside [0, nNumMonSeqRanges).
MonSeqRange* DataTablesGetMonSeqSequence(i32 sequence);

// Builds the sequence directory from the loaded rows; false with the row and
// the reason when a sequence's rows are not together.
bool DataTablesBuildMonSeqDirectory(char* why, u32 whySize, i32* badRow);
