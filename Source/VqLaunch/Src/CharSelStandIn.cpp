// Stand-ins for character creation, and for selection when playing online
// until the realm's list is fetched there: both take the default character
// (the -name option's, else the user's) of class 0, read its flags from its
// save file or make it new as creation would, and choose it (on the realm
// the options name when playing on one).
#include <cstdio>
#include <cstring>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Support.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/CharSel.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "media/VqSoundFast.h"

namespace {

constexpr u8 kDefaultClass = 0;

void ChooseDefault() {
  StartOptions* o = LaunchGetOptions();
  char name[sizeof(o->name)];
  if (o->name[0] && std::strcmp(o->name, "0") != 0)
    std::snprintf(name, sizeof(name), "%s", o->name);
  else
    SysGetDefaultCharacterName(name, sizeof(name));
  const u32 made = SysIsExpansionInstalled() ? static_cast<u32>(SAVE_CHAR_EXPANSION) : 0u;
  if (!PlrSaveMakeNewCharacter(name, kDefaultClass, made)) LogPrintf("Launcher: the character %s could not be made.", name);
  static u8 image[SAVE_IMAGE_MAX];
  u32 flags = made;
  if (PlrSaveReadFile(name, image, sizeof(image)) >= SAVE_HEADER_BYTES) {
    SaveHeader header{};
    SaveHeaderRead(image, &header);
    flags = header.dwCharFlags;
  }
  // The game's own music takes over.
  VqSoundStopMenuMusic();
  char realm[sizeof(o->realm)];
  std::snprintf(realm, sizeof(realm), "%s", LaunchGetPlayPath() == LAUNCH_PLAY_REALM ? o->realm : "");
  LaunchCharacterChosen(name, static_cast<u16>(flags), kDefaultClass, realm);
}

}  // namespace

void CharacterSelectOnlineStandIn() { ChooseDefault(); }

void CharacterCreateOpen() {
  LaunchLogScreen("char-create");
  ChooseDefault();
}
