// The cinematics the client plays between acts and at the endings.
#pragma once

#include "Platform/PlatTypes.h"

void ClientPlayCinematic(u32 number);
