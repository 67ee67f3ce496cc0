// The lobby's help pane, the banner's link and the gem button.
#pragma once

#include "Platform/PlatTypes.h"

struct ControlRecord;

// The help pane in the right-hand area: the chat commands too in the chat
// layout; the chat input keeps the keyboard.
void MultiHelpOpen();
void MultiHelpClose();
bool MultiHelpIsOpen();
// The pane's title and text boxes (null while it is closed).
ControlRecord* MultiHelpTitle();
ControlRecord* MultiHelpText();
// The banner's link in the browser the machine's store names for HTML.
void MultiAdLinkOpen();
// The gem: on and off, with a line in the chat pane.
void MultiGemToggle();
bool MultiGemOn();
// The gem's state and the generator its lines draw on (null: the runtime's).
void MultiGemSetForTest(bool on, u32 (*random)());
