// Interim background loader: nothing to start or stop yet.
#include "Corbel/Src/AsyncData.h"

void AsyncDataStart(BOOL) {}
void AsyncDataStop() {}
