// The gateway list as the client hands it out.
#pragma once

#include "net/Gh/GatherhallGW.h"

// The client's one gateway object.
GHGatewayAccess* GhGateways();
