// The base library's extras as the built-in module "Corbel", its exports
// named by ordinal ("#10102").
#pragma once

#include "Platform/PlatModule.h"

const PlatModuleTable* CorbelModuleTable();
// The socket exports: the layer always starts here, so startup answers 1;
// cleanup answers the layer's 0.
i32 CorbelModuleSockStartup();
i32 CorbelModuleSockCleanup();
// Makes PlatModuleLoad("Corbel") find the table.
void CorbelModuleRegister();
