#include "VqGame/PLAYER/Pets.h"

// stand-in (pets and mercenaries).
void PlayerPetsInit(KGAMEDATA*, Unit*) {}
void PlayerPetsFree(KGAMEDATA*, Unit*) {}
Unit* PlayerPetsGetMercenary(KGAMEDATA*, Unit*, i32, i32) { return nullptr; }
Unit* PlayerPetsFindByType(Unit*, i32) { return nullptr; }
PetRecord* PlayerPetsGetRecord(Unit*, u32) { return nullptr; }
void PlayerPetsSetRecord(Unit*, u32, const PetRecord*) {}
BOOL PlayerPetsKeepsPet(KGAMEDATA*, Unit*, Unit*) { return 0; }
void PetsFollowOwner(KGAMEDATA*, Unit*, i32, i32) {}
Unit* HirelingCreate(KGAMEDATA*, Unit*, u32, u32, u32, i32, BOOL) { return nullptr; }
void HirelingSetDead(Unit*) {}
void HirelingSetLevel(Unit*, i32) {}
void HirelingSetExperienceShown(Unit*, u32) {}
void PetsFollowOnEnter(KGAMEDATA*, Unit*) {}
