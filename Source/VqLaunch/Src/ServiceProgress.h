// What the player sees while the launcher connects to the online service and
// while it downloads an update: the connecting popup with its stage and
// growing dots, and the download screen with its percentage and ball.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 SERVICE_PROGRESS_DOTS = 20;
inline constexpr u32 SERVICE_PROGRESS_DOT_MS = 250;

// The connecting popup: its cancel sets the connection's cancel flag.
void ServiceConnectPopupOpen();
// The stage text and the dots (only while the popup is up).
void ServiceConnectPopupUpdate();
// The number of dots shown after `elapsed` ms: one more every quarter
// second, starting again after 20.
u32 ServiceConnectDots(u32 elapsed);

// The update's download screen; its cancel stops the download, marks it
// abandoned and opens the main menu.
void UpdateDownloadOpen();
// Each frame of the download: the percentage (at most 100) and the ball's
// frame again.
void UpdateDownloadStep();
// The ball's frame for a percentage of a ball of `frames` frames.
u32 UpdateDownloadBallFrame(u32 percent, u32 frames);
void DownloadAbandonedClear();
bool DownloadAbandoned();
// The terms-of-use wait ends when the download finished or was abandoned.
bool DownloadWaitStep();
