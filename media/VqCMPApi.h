// The codec's own entry points: starting and stopping its caches, the
// "CompressedData" setting that chooses animation (".vcc") over cel (".vc6")
// files, and the rules that turn a unit's CelContext into the base name and
// path of its graphic.
#pragma once

#include "Platform/PlatTypes.h"

struct CelContext;
struct PoolSystem;

inline constexpr u32 CMP_LOW_MEMORY = 67108864;        // below this the codec runs lean
inline constexpr u32 CMP_RESERVED_MEMORY = 11534336;   // physical memory the codec leaves to others

// Starts the animation decoder, decides the low-memory flag (from the memory
// given, else the physical memory less the reserve; halts without system
// information), then starts the header cache, the sprite record hash and the
// sprite cache on the pool (restarting running ones empty).
void VqCMPInit(PoolSystem* pool, u32 spriteLimit, u32 headerCapacity, u32 availableMemory);
// With release set the caches give their memory back; without it what came
// from the pool stays with the pool's owner. Loads still under way are
// cancelled in either case; the decoder stops.
void VqCMPShutdown(u32 release);
// Reads "CompressedData" under the product's key (the flag keeps its value
// when there is none), then clears it when allow is 0.
void VqCMPSetCompressedData(u32 allow);
u32 VqCMPGetCompressedData();
u32 VqCMPIsLowMemory();

// ".vcc" when animation is wanted and compressed data is on, else ".vc6".
const char* VqCMPGetCelExtension(u32 wantAnimation);
// Formats the name (the format takes one string) into the destination of size
// bytes and appends the extension; 0 with an empty destination when it does
// not fit.
u32 VqCMPAppendCelExtension(char* destination, u32 size, u32 wantAnimation, const char* format, const char* argument);

// The unit graphic's base name into a 260-byte destination: players, monsters
// and objects the five tokens (up to three characters each, up to the first
// blank; a NUL ends the name), missiles, items and overlays their file name.
// Sets dwCelFlags bit 0 where the graphic is an animation file. 0 (and an
// empty destination) when the unit has no graphic.
u32 VqCMPBuildSpriteName(CelContext* context, char* destination);
// The graphic's path from its base name into a 260-byte destination; sets
// dwCelFlags bit 0 for an animation file and clears it for the one player
// graphic kept as a cel file. 0 (and an empty destination) when there is none
// or it does not fit.
u32 VqCMPBuildSpritePath(CelContext* context, const char* baseName, char* destination);
