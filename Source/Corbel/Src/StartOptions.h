// The start options: the record every module's run function is handed, filled
// at start-up from "Vq.ini" and then the command line (the option table and
// its parser are the program's own).
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr int OPTION_TEXT_SIZE = 24;  // 23 characters and the terminator

struct GhClientInterface;

// Field order follows the option table; the module fields belong to the front
// end, the lobby and the client, and are only cleared here.
struct StartOptions {
  u32 expansion;  // set by GameRun from the installed archives
  u8 crashApp;    // CRASHAPP
  u8 window;      // WINDOW
  u8 aspect;      // ASPECT
  u8 glide;       // 3DFX
  u8 openGl;      // OPENGL
  u8 rave;        // RAVE
  u8 d3d;         // D3D
  u8 perspective; // PERSPECTIVE
  u8 quality;     // QUALITY
  u32 gamma;      // GAMMA
  u8 vsync;       // VSYNC
  u32 frameRate;  // FRAMERATE
  u32 gameType;   // GAMETYPE
  u16 joinId;     // JOINID
  char gameName[OPTION_TEXT_SIZE];      // GAMENAME
  char serverIp[OPTION_TEXT_SIZE];      // SERVERIP
  char gatherhallIp[OPTION_TEXT_SIZE];  // GATHERHALLIP
  char mcpIp[OPTION_TEXT_SIZE];         // MCPIP
  u8 noPk;        // NOPK
  u8 openC;       // OPENC
  u8 amazon;      // AMAZON
  u8 paladin;     // PALADIN
  u8 sorceress;   // SORCERESS
  u8 necromancer; // NECROMANCER
  u8 barbarian;   // BARBARIAN
  u8 classFlags[2];  // module fields: two further class flags
  u8 invincible;  // INVINCIBLE
  char moduleText1[OPTION_TEXT_SIZE];  // module fields
  char moduleText2[OPTION_TEXT_SIZE];
  char name[OPTION_TEXT_SIZE];   // NAME
  char realm[OPTION_TEXT_SIZE];  // REALM
  char moduleText3[OPTION_TEXT_SIZE];  // module fields
  u8 moduleData1[64];
  u8 cTemp;       // CTEMP
  u8 charClass;   // module fields: the chosen character's class and flags
  u16 charFlags;
  u8 noMonsters;  // NOMONSTERS
  u32 monsterClass;  // MONSTERCLASS
  u8 monsterInfo; // MONSTERINFO
  u32 monsterDebug;  // MONSTERDEBUG
  u8 rare;        // RARE
  u8 unique;      // UNIQUE
  u32 act;        // ACT
  u8 noPredLoad;  // NOPREDLOAD
  u8 direct;      // DIRECT
  u8 lowEnd;      // LOWEND
  u8 noCompress;  // NOCOMPRESS
  u16 arena;      // ARENA
  u8 moduleData2[64];  // module fields
  u8 txt;         // TXT
  u8 log;         // LOG
  u8 msgLog;      // MSGLOG
  u8 safeMode;    // SAFEMODE
  u8 noSave;      // NOSAVE
  u32 seed;       // SEED
  u8 cheats;      // CHEATS
  u8 teen;        // TEEN
  u8 noSound;     // NOSOUND
  u8 quests;      // QuEsTs
  u8 build;       // BUILD
  u8 soundBkg;    // SOUNDBKG
  // COMINT: the online-service client's table, set by the front end when it
  // acquires the client. Only the program itself sets it; a number from the
  // INI file or the command line never becomes a pointer.
  const GhClientInterface* comInt;
  u8 moduleData3[128];  // module fields
  u8 skipToGatherhall;  // SKIPTOGATHERHALL
  u8 moduleData4[128];  // module fields
  u32 srvThreads;  // SRVTHREADS: game scheduler workers (0: none)
};
