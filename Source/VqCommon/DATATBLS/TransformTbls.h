// The transform tables are switched off in this build: the one entry point
// only warns.
#pragma once

#include "Platform/PlatTypes.h"

i32 TransformTableStub(void* first, void* second);
