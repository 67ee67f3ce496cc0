// The cinematics screen: the videos already unlocked played again full
// screen, the video archive opened around each, and the localised video
// paths the intro shares.
#pragma once

#include "Platform/PlatTypes.h"

struct ControlRecord;
struct MSGPARAMS;

// Plays a video in the cutscene window with the flag (2: the half-height
// videos of the low resolution, rows doubled); without a display nothing
// plays and the caller goes on.
void VideoPlay(const char* path, u32 flag);
// The size word and the cutscene flag of this resolution.
const char* VideoSizeWord();
u32 VideoCutsceneFlag();
// Plays one video in the cutscene window and opens the screen again.
void CinematicPlay(const char* format);

// The disc prompts given to the archive openers: a popup and a nested loop
// until a button; true for OK (retry).
BOOL CinematicsVideoDiscPrompt();
BOOL CinematicsGameDiscPrompt();

// The rows' actions.
u32 CinematicsVideoAction(ControlRecord* control, MSGPARAMS* message);
u32 CinematicsBackAction(ControlRecord* control, MSGPARAMS* message);
u32 CinematicsPromptOkAction(ControlRecord* control, MSGPARAMS* message);
u32 CinematicsPromptCancelAction(ControlRecord* control, MSGPARAMS* message);
// The screen's video buttons in order and how many (tests).
ControlRecord* CinematicsButton(u32 index);
u32 CinematicsButtonCount();
