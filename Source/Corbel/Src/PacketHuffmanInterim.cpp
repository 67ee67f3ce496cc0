// Interim packet code: the tables come with the codec.
#include "Corbel/Src/PacketHuffman.h"

void HuffmanInit() {}
