// The event registry's lock, for the families built on the registry that keep
// lists of their own under it (window records of the message dispatch). It is
// recursive, and never held while a handler runs.
#pragma once

#include "Tessel/CCritSect.h"

CCritSect& KEvtRegistryLock();
