// The packet Huffman code of the game transport.
#pragma once

#include "Platform/PlatTypes.h"

// Builds the tables from the fixed length table.
void HuffmanInit();
