// The realm-server connection.
#pragma once

// Closes the realm-server connection if one exists.
void McpDisconnect();
