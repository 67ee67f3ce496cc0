// The launcher module (start mode 4): every menu screen before a game. It
// ends by writing the chosen game into the start options and returning the
// next mode: 1 the client (single player, TCP/IP), 3 the lobby (the online
// service), 0 the end of the program.
#pragma once

#include "Corbel/Src/Module.h"

struct GhClientInterface;
struct McpConnectParams;

// The realm logon password: the registry value "Realm Logon" under the
// product key, else this one (the same for every realm; never the user's).
inline constexpr const char* LAUNCH_REALM_LOGON_VALUE = "Realm Logon";
inline constexpr const char* LAUNCH_REALM_LOGON_DEFAULT = "lanterns";
void RealmLogonPassword(char* out, u32 size);
// The realm server's record from the service's realm logon reply {u32 length,
// payload}: false for a refusal (8 bytes) or a payload too short to hold one.
bool RealmConnectParamsOf(const u8* reply, McpConnectParams* out);

// LaunchPlayPath: how the player plays in this run.
enum : u32 { LAUNCH_PLAY_SINGLE = 0, LAUNCH_PLAY_REALM = 1, LAUNCH_PLAY_TCPIP = 2, LAUNCH_PLAY_OPEN_ONLINE = 3 };

// RealmConnect's results.
enum : u32 { REALM_READY = 0, REALM_CANCELLED = 1, REALM_FAILED = 2, REALM_PENDING = 3 };

ModuleInterface* LaunchQueryInterface(void* instance);
void LaunchRelease();
u32 LaunchRun(StartOptions* options);

// Ends the launcher with the character, or leaves the player in the front end
// (a notice, or the screen of the moment).
void LaunchCharacterChosen(const char* name, u16 characterFlags, u8 characterClass, const char* realm);
// The class byte and exactly one of the seven class flags.
void LaunchSetClass(u8 characterClass);
u32 RealmConnect(const char* realm, u32 quiet);
// The connect step RealmConnect started: ready, failed, cancelled (the
// wait popup's cancel) or pending.
u32 RealmConnectState();
// Realm requests of character selection, connecting first when needed:
// delete answers 1 once the realm replied, convert once it replied with
// status 0; a cancelled wait or a lost connection answers 0.
u32 RealmCharacterDelete(const char* name, const char* realm);
u32 RealmCharacterConvert(const char* name, const char* realm);
// The realm's create-character request and its wait: 1 with the reply's
// status, 0 when the wait was cancelled, the connection lost or the window
// closed.
u32 RealmCreateCharacterRequest(const char* name, u8 characterClass, u16 characterFlags, u32* status);
// A character just made on the realm goes to the lobby as the chosen one.
void LaunchNewRealmCharacterChosen(const char* name, u16 characterFlags, u8 characterClass, const char* realm);
// Single player: character selection when a save exists, else creation.
void SinglePlayerPressed();
// Character selection when a save exists (the front end's sounds faded),
// else creation.
void LaunchCharacterScreensOpen();

StartOptions* LaunchGetOptions();
const GhClientInterface* LaunchGetOnlineClient();
void LaunchSetOnlineClient(const GhClientInterface* client);
// The online client reports the connection up (a client that is none is not).
bool LaunchLoggedOn();
u32 LaunchGetPlayPath();
void LaunchSetPlayPath(u32 path);
u32 LaunchGetNextMode();
void LaunchSetNextMode(u32 mode);
// Set when the string tables could not be loaded: the program exits 1.
u32 LaunchGetStartRefused();
// Whether the window was closed during this run: no later step picks a game.
u32 LaunchQuitting();
// "Launcher: screen NAME".
void LaunchLogScreen(const char* name);
// A nested run of the message loop until done() says so; false when the
// window was closed meanwhile.
bool LaunchWait(bool (*done)());
