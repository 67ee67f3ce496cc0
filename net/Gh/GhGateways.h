// The online service's gateways as the client keeps them: the list is read
// when first asked for and written back before the program ends.
#pragma once

#include "Platform/PlatTypes.h"

class GHGatewayAccess {
 public:
  virtual ~GHGatewayAccess() = default;
  virtual u32 Count() const = 0;
  // Writes the list back where it came from and forgets it.
  virtual void SaveAndUnload() = 0;
};
