// The run coding of cel frames (0x80 row end, 0x81-0xFF skips, 0x00-0x7F
// literal runs) and its blitters into 8-bit buffers.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;
struct CelFrame;
struct CelList;

// map A applied last, blend B (dest x 256 + incoming), map C applied first;
// each may be null.
void FastCmpDrawFrame(const CelFrame* frame, u8* dest, i32 x, i32 left, i32 right, i32 pitch, i32 skip, i32 rows,
                      const u8* tableA, const u8* tableB, const u8* tableC);
void FastCmpDrawShadow(const CelFrame* frame, u8* dest, i32 x, i32 left, i32 right, i32 pitch, i32 skip, i32 rows,
                       const u8* shadeTable, u32 shadeValue);
// Writes the runs of width x height pixels (rows pitch bytes apart) into out,
// rows from the bottom up unless flip, never past capacity bytes; the length
// the runs take (above capacity when they do not fit, the rows not finished).
u64 FastCmpEncodeRows(const u8* pixels, u32 pitch, u32 width, u32 height, u32 flip, u8* out, u64 capacity);
// New MemAlloc buffer of the runs of the frame; rows from the bottom up unless flip.
u8* FastCmpEncodeFrame(const u8* pixels, u32 width, u32 height, u32 flip, u32* outLength);
// Fill every slot of the built destination (directions and frames a
// direction matching the source) with a coded frame: the 32-byte header, the
// runs and 3 spare bytes. A raw list is fatal; list frames go to their slots
// as the raw frame builder places them. A raw cel's frames keep their slots,
// the key colour becoming 0 and any other colour the callback's answer (0 is
// fatal).
void FastCmpEncodeCelList(const CelList* list, CelFile* cel);
void FastCmpEncodeRawCel(const CelFile* raw, CelFile* cel, u8 (*color)(u8 first, u8 second, u8 third), u32 keyColor);
void FastCmpRemapFrame(CelFrame* frame, const u8* table);
const u8* FastCmpSkipRows(const u8* runs, u32 n);
// Flips the process-wide switch to the one per-pixel routine (VQ_FASTCMP_GENERIC=1 at start).
void FastCmpToggleGenericPath();
u32 FastCmpIsGenericPath();
// Plain and lit runs through masked vector moves and table lookups where the
// processor has them (the default); 0 keeps the scalar routines. Returns the
// setting before.
u32 FastCmpSetWideLookups(u32 on);
