// The world view's origin and its sideways shift: centred on the controlled
// unit every frame, moved by a quarter of the screen while a side panel
// covers one half, not drawn while both halves are covered.
#pragma once

#include "Platform/PlatTypes.h"

// 0 no shift; 1 right half covered (the view moves left); 2 left half
// covered (it moves right); 3 both covered or a full-screen panel.
u32 ViewGetShiftMode();
// A mode above 3 keeps the previous shift.
void ViewSetShiftMode(u32 mode);
// The shift in pixels: 0, -W/4 or +W/4.
i32 ViewGetShift();
// The origin units are drawn against; the raw origin the automap reads.
i32 ViewGetOriginX();
i32 ViewGetOriginY();
i32 ViewGetRawOriginX();
i32 ViewGetRawOriginY();
// At the start of every drawn frame.
void ViewUpdateOrigin();
// A screen point as game coordinates, in place.
void ViewScreenToWorld(i32* x, i32* y);
