// The rules library's extras as the built-in module "VqCommon", its exports
// named by ordinal ("#11031").
#pragma once

#include "Platform/PlatModule.h"

const PlatModuleTable* VqCommonModuleTable();
// Makes PlatModuleLoad("VqCommon") find the table.
void VqCommonModuleRegister();
