// The cinematics the client plays between acts and at the endings, the two
// disc prompts it shows while a video archive is missing, and the registry
// record of the highest cinematic seen.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 CLIENT_CINEMATICS = 8;
// The expansion's program file the expansion ending looks for in the install folder.
inline constexpr const char* CLIENT_EXPANSION_FILE = "vqgame.dll";

// Plays cinematic 0-7 full screen, then tells the server (0x48); 8 or more is fatal.
void ClientPlayCinematic(u32 number);
void ClientCinematicsReset();
BOOL ClientIsPlayingCinematic();
void ClientSetLeaveAfterCinematic();
void ClientSetExpansionIntroFollows();
// The disc prompts: OK alone (always 1), and OK or Cancel (1 or 0).
BOOL ClientPopupOk();
BOOL ClientPopupOkCancel();
void ClientPopupSetExpansionText(BOOL flag);
// The draw routine of the open disc prompt.
void ClientDrawPopup(u32 noCursor);
// "DATA\LOCAL\video\<language>\FILE", or the fallback language's when missing.
void ClientLocalizedVideoPath(const char* file, char* out, u32 size);
// The cinematics level a cinematic reaches (1-7).
u32 ClientCinematicLevel(u32 number);
// Raises the registry's record to the cinematic's level; never creates it.
void ClientRecordCinematicSeen(u32 number);
