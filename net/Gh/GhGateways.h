// The gateway list as the client hands it out.
#pragma once

#include "net/Gh/GatherhallGW.h"
