/*
 * Turns the start options into client settings and module switches by running a fixed table of 52
 * small functions in slot order. Many slots act only when their option is set, so defaults made
 * earlier survive; several slots share one function, which then simply repeats the same result.
 * Order matters where slots write the same field, as the renderer choices do. A refused value sets
 * a shared status and error text but does not stop the remaining slots.
 */
#include "VqClient/CORE/ClientAppliers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/GameLog.h"
#include "Corbel/Src/LogManager.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Roster.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqGame/GAME/Host.h"
#include "media/VqCMPApi.h"
#include "media/VqGfx.h"

namespace {

u32 gStatus = 1;
std::string gError;

template <std::size_t N>
void CopyCut(char (&out)[N], const char* text) {
  // A null text becomes the empty string. strnlen reads at most N - 1 characters, which leaves
  // room for the terminator: with N = 16 a text of 20 characters is cut to 15.
  const char* from = text ? text : "";
  const std::size_t n = strnlen(from, N - 1);
  std::memcpy(out, from, n);
  out[n] = 0;
}

void Refuse(const std::string& why) {
  gStatus = 0;
  gError = why;
  std::fprintf(stderr, "Vharune II: %s\n", why.c_str());
  LogPrintf("Start-up refused: %s", why.c_str());
}

void Window(StartOptions* o) {
  if (!o->window) return;
  // The renderer slots 5 to 8 run later and may replace this 1, but windowed stays: window
  // together with d3d ends as renderer 6, windowed 1.
  ClientGetSettings().renderer = 1;
  ClientGetSettings().windowed = 1;
}
void Aspect(StartOptions* o) {
  if (o->aspect) VqGfxDisableFixedAspect();
}
void Glide(StartOptions* o) {
  if (o->glide) ClientGetSettings().renderer = 4;
}
void OpenGl(StartOptions* o) {
  if (o->openGl) ClientGetSettings().renderer = 5;
}
void D3d(StartOptions* o) {
  if (o->d3d) ClientGetSettings().renderer = 6;
}
void Rave(StartOptions* o) {
  if (o->rave) ClientGetSettings().renderer = 7;
}
void Gamma(StartOptions* o) {
  if (o->gamma) SetGamma(o->gamma);
}
void Vsync(StartOptions* o) {
  if (o->vsync) VqGfxEnableVSync();
}
void Nothing(StartOptions*) {}

void Connection(StartOptions* o) {
  ClientSettings& s = ClientGetSettings();
  // The text "0" stands for an address not given, and the one already in the settings is kept. The
  // game name has no such mark and is copied even when empty.
  if (std::strcmp(o->serverIp, "0") != 0) CopyCut(s.serverAddress, o->serverIp);
  CopyCut(s.gameName, o->gameName);
  s.gameType = o->gameType;
  s.joinId = o->joinId;
  s.joinToken = startfields::JoinToken(o);
}

void GatherHall(StartOptions* o) {
  if (std::strcmp(o->gatherhallIp, "0") != 0) CopyCut(ClientGetSettings().serverAddressAlt, o->serverIp);
}

// Each flag in this order: the last one set wins.
void CharacterClass(StartOptions* o) {
  u8& c = ClientGetSettings().characterClass;
  // With no flag set the class stays as it was. With paladin and barbarian both set, c becomes 3
  // and then 4.
  if (o->amazon) c = 0;
  if (o->paladin) c = 3;
  if (o->sorceress) c = 1;
  if (o->necromancer) c = 2;
  if (o->barbarian) c = 4;
  if (startfields::ExtraClassFlag(o, 0)) c = 5;
  if (startfields::ExtraClassFlag(o, 1)) c = 6;
}

void Name(StartOptions* o) {
  if (std::strcmp(o->name, "0") == 0) return;
  ClientSettings& s = ClientGetSettings();
  // CopyCut writes only up to the terminator, so the rest of a longer earlier name is wiped first.
  std::memset(s.userName, 0, sizeof(s.userName));
  CopyCut(s.userName, o->name);
}

void Realm(StartOptions* o) { CopyCut(ClientGetSettings().realmName, o->realm); }
void ClassTemplate(StartOptions* o) { GameFlagsSetRequestedValue(o->cTemp); }

void Act(StartOptions* o) {
  if (o->act == 0) return;
  if (o->act > 5) {
    Refuse("ACT " + std::to_string(o->act) + " is no act: the acts are 1 to 5 (0 keeps the default).");
    return;
  }
  // The option counts acts from 1, the server from 0: act 3 is passed as 2.
  SrvSetStartAct(static_cast<u8>(o->act - 1));
}

void Log(StartOptions* o) {
  if (o->log) GameLogEnable(1);
}
void NoSave(StartOptions* o) {
  if (o->noSave) PlrSaveSetSaveSwitch(0);
}
void Seed(StartOptions* o) {
  if (o->seed) SrvSetFixedSeed(static_cast<i32>(o->seed));
}
void LocalFlag(StartOptions*) { GameFlagsSetBit0(0); }
void HostInterface(StartOptions* o) {
  if (o->comInt) ClientSetHostInterface(o->comInt);
}
void NoCompress(StartOptions* o) {
  if (o->noCompress) VqCMPSetCompressedData(o->noCompress);
}
void Tables(StartOptions* o) { DataTablesSetBinOnly(o->txt == 0); }

}  // namespace

// Slots 1-52 in order (index 0 is slot 1).
const StartupSettingApplier StartupSettingAppliers[CLIENT_APPLIER_SLOTS] = {
    Window, Window, Window,                              // 1-3 windowed
    Aspect,                                              // 4
    Glide, OpenGl, D3d, Rave,                            // 5-8 renderer choice
    Nothing,                                             // 9
    Gamma, Vsync,                                        // 10-11
    Nothing,                                             // 12
    Connection, Connection, Connection, Connection, Connection,  // 13-17
    GatherHall,                                          // 18
    Nothing,                                             // 19
    CharacterClass, CharacterClass, CharacterClass, CharacterClass, CharacterClass,  // 20-24
    Nothing,                                             // 25
    Name, Realm, ClassTemplate,                          // 26-28
    Nothing, Nothing, Nothing, Nothing, Nothing,         // 29-33
    Act, Log,                                            // 34-35
    Nothing,                                             // 36
    NoSave, Seed, LocalFlag,                             // 37-39
    Nothing, Nothing, Nothing, Nothing,                  // 40-43
    nullptr,                                             // 44
    Nothing, Nothing,                                    // 45-46
    HostInterface,                                       // 47
    Connection,                                          // 48
    nullptr,                                             // 49
    NoCompress, Tables,                                  // 50-51
    Nothing,                                             // 52
};

u32 ApplyStartupSettings(StartOptions* options) {
  gStatus = 1;
  gError.clear();
  // Null options give 0 with an empty error text, since no setting was refused.
  if (!options) return 0;
  for (StartupSettingApplier applier : StartupSettingAppliers) {
    // Null slots are skipped, and the loop goes on after a refusal, so the later settings are
    // applied even when the run returns 0.
    if (applier) applier(options);
  }
  // The option has no slot of its own: the game the server makes reads it.
  SrvSetNoMonsters(options->noMonsters ? 1 : 0);
  return gStatus;
}

// The pointer goes into gError and holds only until the next run or refusal changes that string.
const char* ApplyStartupSettingsError() { return gError.c_str(); }
