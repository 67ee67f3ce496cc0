// What the client's probe and the session test harness share: the trace line
// of a message, the server's taps for the in-process client, the text of the
// levels both sides hold, a trace comparison and the input script's check.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Platform/PlatTypes.h"

namespace playkit {

enum : u32 { kToServer = 0, kFromServer = 1 };

// "FRAME c2s|s2c ID HEX" with its line end.
std::string TraceLine(u32 frame, u32 direction, const u8* bytes, u32 length);

// The server's side of the in-process client: every message its pump hands
// on (c2s) and every message it sends (s2c, the sends cut into messages as
// the client's transport cuts them), to out. Null removes both taps.
using TraceOut = void (*)(u32 direction, const u8* bytes, u32 length);
void ServerTapsInstall(TraceOut out);
// The same for every client of the server, each line by the client's id
// (a host's remote players).
using ClientTraceOut = void (*)(u32 clientId, u32 direction, const u8* bytes, u32 length);
void ServerTapsInstallAll(ClientTraceOut out);

// A host's players other than its own (named own) standing in their towns go
// to the level's entry through the server's own warp, each once (moved holds
// their client ids).
void MoveRemotePlayersToLevel(i32 level, const char* own, std::set<u32>* moved);

// After a game step: "FRAME mode M x X y Y level L act A seed 0xS rooms N"
// (the controlled unit, its level, the client's act and its rooms; - for
// none) with its line end.
std::string StateLine(u32 frame);

enum class Side { kServer, kClient };
// The levels of every room active on the client now, lowest level id first,
// in the level dump's layout-only form without its side line and cut to
// those rooms (their room, exit, warp, logic and area lines and their
// tiles). The server's side takes the same levels from the in-process game's
// act. Empty when the client has no act, or the server no game.
std::string LevelText(Side side);
// One level's dump cut so: the side line goes, the room blocks of rooms whose
// top-left tile is not among corners go, and so do the tiles outside the
// rooms kept; every other line stays.
std::string CutLevelToRooms(const std::string& dump, const std::vector<std::pair<i32, i32>>& corners);

// Compares a client trace with a server trace: the c2s lines, the s2c system
// messages (ids 0xAF up, which the client reads from their own queue first)
// and the other s2c lines, each in order, frames aside. 0 and "equal c2s N s2c
// M", 2 and the first line that differs, 1 and why when a trace is no trace.
int CompareTraces(const std::string& clientText, const std::string& serverText, std::string* out);

// An aim line of the input script (the layer's aim hook): the window point of
// SelectAimAt and, in line, "aim TYPE ID X Y", "aim edge X Y" or "aim none".
bool Aim(i32 type, i32 classId, i32* x, i32* y, std::string* line);

// The items the client was sent on the ground (0x9C action 2 or 3, or action
// 0 of an item whose record puts it on the ground, as a new drop), each read
// from its record by the rules' reader: hand it every message from the
// server. Reset forgets them (a new game).
void NoteGroundItem(const u8* bytes, u32 length);
void ResetGroundItems();
// A pick line of the input script: the last item of that code seen on the
// ground is asked for with 0x16 through the client's sender, onto the cursor
// or into possession, as a click on the drawn item asks; line gets
// "pick 4 ID" or "pick none".
void Pick(u32 code, bool cursor, std::string* line);
// A ground line of the input script: the in-process game drops an item of
// that code next to the client's player, as a monster's death drop falls (a
// run's fixture); line gets "ground 4 ID X Y" (the square it fell on) or
// "ground none" (no such code, no in-process game).
void Ground(u32 code, std::string* line);

// An input script's text: false and "line N: why" when the layer would refuse it.
bool CheckScript(const std::string& text, std::string* why);

bool WriteLastFramePng(const std::string& path);

}  // namespace playkit

namespace playkit {
// One line of the server monster probe's grammar run on the in-process
// server's game: "spawn CLASS X Y" (X Y signed offsets from the controlled
// unit's square) and "request ID MODE on TYPE TID", where ID may be "last"
// (the last monster spawned) and TID "player" (the controlled unit). The
// answer: "monster ID", "started M", "refused M", "none" or "error: WHY".
std::string ServerCommand(const std::string& line);
}  // namespace playkit
