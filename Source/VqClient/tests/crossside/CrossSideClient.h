// The client settings the cross-side test sets, behind a header of their own:
// the client's module header and the server's client records name one
// constant alike.
#pragma once

#include "Platform/PlatTypes.h"

void CrossSideResetClientSettings();
void CrossSideSetGameType(u32 type);
