// The colour an item is drawn in: a unit state's colour, an affix's, a set or
// unique item's own, or the gem in its first socket; the palette map that
// draws it and the one byte that names the choice.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The highest colour a map exists for; tables 1..8 name the transforms.
inline constexpr i32 ITEM_COLOR_LAST = 20;
inline constexpr i32 ITEM_COLOR_TABLE_LAST = 8;

// The graphics front's source of palette maps (table, colour) -> 256 bytes
// or null. The rules carry no codec: until the front sets one, every item is
// drawn uncoloured while its colour byte is still chosen.
using ItemColorMapFunction = const u8* (*)(i32 table, i32 colour);
void ITEMSSetColorMapFunction(ItemColorMapFunction function);

// t x 32 + colour for table 1..8 and colour 0..20; 0 otherwise.
u8 ITEMSPackColorByte(i32 table, i32 colour);

// The map the item is drawn with, null when uncoloured. unit (may be null)
// carries the item: its colour states come first and leave *colorByteOut as
// it was; otherwise the byte is written whenever a colour is chosen, also
// when no map source is set. inInventory picks the inventory tables. A null
// item or one without a base row gives null.
const u8* ITEMSGetColorMap(Unit* unit, Unit* item, u8* colorByteOut, i32 inInventory);

// The item's own colour byte as a body shows it (no unit states): 1 with
// *byteOut written, 0 when the item has no colour.
i32 ITEMSGetColorByte(Unit* item, u8* byteOut);
