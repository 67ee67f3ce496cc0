/*
 * Reports a warning, ignores both pointers and returns 0.
 */
#include "VqCommon/DATATBLS/TransformTbls.h"

#include "Corbel/Src/ErrorManager.h"

i32 TransformTableStub(void*, void*) {
  ErrorReport(ERROR_KIND_WARNING, "VqCommon/DATATBLS/TransformTbls", 100, "0");
  return 0;
}
