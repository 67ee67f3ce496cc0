// What the toolkit's control table and its popups share.
#pragma once

#include "Tessel/KMsg.h"
#include "VqLaunch/Src/MenuToolkit.h"

// The table itself, rows numbered from 0; an empty row has type 0.
extern const ControlCreateInfo* const MenuControlTable;

// The popups' buttons and timer: each runs the action registered for it.
u32 MenuPopupAction(ControlRecord* control, MSGPARAMS* message);
u32 MenuPopupCancelAction(ControlRecord* control, MSGPARAMS* message);
u32 MenuDownloadButtonAction(ControlRecord* control, MSGPARAMS* message);
u32 MenuDownloadTimeoutAction(ControlRecord* control, MSGPARAMS* message);

// Text box font records {font, colour}.
inline constexpr i32 MENU_TEXT_COLOR = 0;
inline constexpr i32 MENU_NOTE_COLOR = 4;
