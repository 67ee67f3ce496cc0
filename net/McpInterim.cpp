// Interim realm client: no connection is ever opened, so there is nothing to close.
#include "net/Mcp.h"

void McpDisconnect() {}
