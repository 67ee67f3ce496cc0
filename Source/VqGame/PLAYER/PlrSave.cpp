#include "VqGame/PLAYER/PlrSave.h"

u32 PlrSaveSaveCharacter(KGAMEDATA*, Unit* player, const char*, u32) { return player ? 1 : 0; }
