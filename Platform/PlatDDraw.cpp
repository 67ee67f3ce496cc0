// Surfaces are byte vectors; a primary and the buffers behind it share one
// chain, whose order a flip rotates, so every surface object names a place in
// its chain rather than a buffer.
#include "Platform/PlatDDraw.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <SDL.h>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatWindow.h"

// The window is copied into a primary's chain when that is created, so changing it later affects
// only primaries made afterwards.
struct PlatDDObject {
  u32 refs = 1;
  PlatHwnd window = 0;
};

// Shared by reference count between the caller and the chains it is set on, so it outlives the
// caller's release while a chain still uses it.
struct PlatDDPalette {
  u32 refs = 1;
  PlatPaletteEntry entries[256] = {};
};

namespace {

// The pixels and display state behind one or more surface objects. The surfaces share ownership,
// so a chain lives until the last of them is released, in whatever order that happens.
struct Chain {
  u32 width = 0, height = 0, bitsPerPixel = 8;
  i32 pitch = 0;
  bool primary = false;
  // Lets PlatDDSetEntries repaint only chains that have already reached the display.
  bool shown = false;  // presented at least once
  PlatHwnd window = 0;
  PlatDDPalette* palette = nullptr;  // holds a reference
  // Pointers to buffers, so a flip reorders the pointers and copies no pixels.
  std::vector<std::shared_ptr<std::vector<u8>>> buffers;  // [0] is the front of a primary
  ~Chain();
};

}  // namespace

// A handle to one place in a chain. Several handles may name the same place, and each has its own
// reference count and its own lock flag.
struct PlatDDSurface {
  u32 refs = 1;
  std::shared_ptr<Chain> chain;
  // Index into the chain's buffers: 0 is the front, 1 the buffer behind it. It stays fixed while
  // flips move the buffers.
  u32 position = 0;
  u32 caps = 0;
  bool locked = false;
};

namespace {

// `seen` counts calls since the plan was made, and the fault fires on the call where it reaches
// `nth`.
struct Fault {
  std::string operation;
  u32 nth;
  PlatDDResult result;
  u32 seen = 0;
};

// State common to all display objects. The display mode lives here too, so a mode set through one
// object applies to the surfaces created through another.
struct Layer {
  // Recursive because calls nest under the lock: setting a palette releases the old one, and
  // freeing a surface can free its palette.
  std::recursive_mutex mutex;
  std::vector<Fault> faults;
  u32 live = 0;
  u32 modeWidth = 0, modeHeight = 0, modeBits = 0;
  // Weak, so that the list never keeps a released primary alive; PlatDDSetEntries walks it to find
  // what to repaint.
  std::vector<std::weak_ptr<Chain>> primaries;
  // The enumerations' test drivers (0: the layer's own).
  u32 testDrivers = 0;
  std::vector<PlatDDMode> testModes;
  PlatDDCaps testCaps;
};

// Never destroyed: a renderer's exit hook may still release its surfaces.
Layer& State() {
  static Layer* layer = new Layer;
  return *layer;
}

// The true-colour primary last shown (a cutscene display), read as RGB.
const Chain* gShownTrueColour = nullptr;
bool ReadTrueColour(std::vector<u8>* rgb);

// Detaches the reader and clears the pointer before the buffers go, so that a later ReadTrueColour
// answers false and does not follow a pointer to a destroyed chain.
Chain::~Chain() {
  if (gShownTrueColour == this) {
    PlatDisplayDetachRgb(ReadTrueColour);
    gShownTrueColour = nullptr;
  }
  if (palette) PlatDDReleasePalette(palette);
}

// A planned failure of this call of the operation, or DD_OK.
PlatDDResult Planned(const char* operation) {
  Layer& s = State();
  PlatDDResult result = DD_OK;
  // The name is compared first, so calls of other operations do not count. With nth 2 the first
  // call passes, the second fails and the third passes again. If several plans fire on one call,
  // the last added decides the result. The caller holds the lock.
  for (Fault& f : s.faults)
    if (f.operation == operation && ++f.seen == f.nth) result = f.result;
  return result;
}

// Rounds up to whole bytes: 8, 16, 24 and 32 bits give 1, 2, 3 and 4.
u32 BytesPerPixel(u32 bits) { return (bits + 7) / 8; }

bool DepthSupported(u32 bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Looks the buffer up by place on each call, so the same surface gives different memory after a
// flip.
std::vector<u8>& Pixels(const PlatDDSurface* s) { return *s->chain->buffers[s->position]; }

// Handed to the display as a callback, so it takes the lock itself. It converts the front buffer
// as it is at the time of the call and answers false when no true-colour primary is shown.
bool ReadTrueColour(std::vector<u8>* rgb) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  const Chain* c = gShownTrueColour;
  if (!c || c->buffers.empty()) return false;
  const std::vector<u8>& px = *c->buffers[0];
  const u32 bytes = BytesPerPixel(c->bitsPerPixel);
  rgb->resize(static_cast<std::size_t>(c->width) * c->height * 3);
  u8* out = rgb->data();
  for (u32 y = 0; y < c->height; ++y) {
    const u8* p = px.data() + static_cast<std::size_t>(y) * c->pitch;
    for (u32 x = 0; x < c->width; ++x, p += bytes, out += 3) {
      // 24- and 32-bit pixels lie blue, green, red in memory; stepping by `bytes` passes over the
      // fourth byte of a 32-bit pixel.
      if (bytes >= 3) {
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      } else {
        // Each channel is shifted up to 8 bits with its low bits left zero, so white, 0xFFFF,
        // becomes 248, 252, 248.
        const u32 v = p[0] | p[1] << 8;  // 5-6-5
        out[0] = static_cast<u8>((v >> 11) << 3);
        out[1] = static_cast<u8>(((v >> 5) & 63) << 2);
        out[2] = static_cast<u8>((v & 31) << 3);
      }
    }
  }
  return true;
}

// The front of a shown primary goes to its window: 8-bit through its palette,
// deeper ones (the cutscene display) as they are.
void Show(Chain& c) {
  // Without a window nothing is presented and `shown` stays as it was.
  if (!c.primary || !c.window) return;
  if (c.bitsPerPixel != 8) {
    // Must be set before the reader is handed over, because ReadTrueColour finds its chain only
    // through this pointer.
    gShownTrueColour = &c;
    PlatDisplayPresentRgb(c.window, c.width, c.height, ReadTrueColour);
    // A real window shows it too; headless it is only recorded.
    if (!PlatLayerIsHeadless()) {
      std::vector<u8> rgb;
      if (ReadTrueColour(&rgb)) PlatDisplayShowRgb(c.window, rgb.data(), c.width, c.height);
    }
    c.shown = true;
    return;
  }
  // An 8-bit primary with no palette set shows as black, whatever its pixels hold.
  static const PlatPaletteEntry kBlack[256] = {};
  PlatDisplayPresent(c.window, c.buffers[0]->data(), c.width, c.height, static_cast<u32>(c.pitch),
                     c.palette ? c.palette->entries : kBlack);
  c.shown = true;
}

// Rows are packed with no padding: 640 pixels at 24 bits give a pitch of 1920. Each buffer is its
// own zero-filled allocation.
std::shared_ptr<Chain> NewChain(u32 width, u32 height, u32 bits, u32 count) {
  auto c = std::make_shared<Chain>();
  c->width = width;
  c->height = height;
  c->bitsPerPixel = bits;
  c->pitch = static_cast<i32>(width * BytesPerPixel(bits));
  for (u32 i = 0; i < count; ++i)
    c->buffers.push_back(std::make_shared<std::vector<u8>>(static_cast<std::size_t>(c->pitch) * height, 0));
  return c;
}

// The new handle starts with one reference, owned by the caller, and is counted as live until
// Release frees it. Call it with the lock held.
PlatDDSurface* NewSurface(std::shared_ptr<Chain> chain, u32 position, u32 caps) {
  auto* s = new PlatDDSurface;
  s->chain = std::move(chain);
  s->position = position;
  s->caps = caps;
  ++State().live;
  return s;
}

// Overwrites the whole description, so a caller must fill in other fields, such as the lock's
// memory, afterwards.
void Describe(const PlatDDSurface* s, PlatDDSurfaceDesc* d) {
  const Chain& c = *s->chain;
  *d = PlatDDSurfaceDesc{};
  d->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  d->width = c.width;
  d->height = c.height;
  d->pitch = c.pitch;
  d->caps = s->caps;
  d->bitsPerPixel = c.bitsPerPixel;
  // Only the front reports back buffers, and the count leaves the front itself out: three buffers
  // report 2.
  if (c.primary && s->position == 0 && c.buffers.size() > 1) {
    d->flags |= DDSD_BACKBUFFERCOUNT;
    d->backBufferCount = static_cast<u32>(c.buffers.size() - 1);
  }
}

// The rectangle inside a surface of width x height, or false when empty or
// the rectangle is inverted.
bool Clip(const PlatRect* r, u32 width, u32 height, PlatRect* out) {
  PlatRect v = r ? *r : PlatRect{0, 0, static_cast<i32>(width), static_cast<i32>(height)};
  // Checked before clamping, so an inverted rectangle is refused as it was given. In a 40 x 30
  // surface, {-10, 5, 50, 20} is cut to {0, 5, 40, 20}.
  if (v.left > v.right || v.top > v.bottom) return false;
  v.left = std::max(v.left, 0);
  v.top = std::max(v.top, 0);
  v.right = std::min(v.right, static_cast<i32>(width));
  v.bottom = std::min(v.bottom, static_cast<i32>(height));
  *out = v;
  // A rectangle wholly outside ends up empty or crossed after the clamping, and this test catches
  // it.
  return v.left < v.right && v.top < v.bottom;
}

}  // namespace

PlatDDResult PlatDirectDrawCreate(const u8* guid16, PlatDDObject** out) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (PlatDDResult r = Planned("DirectDrawCreate")) return r;
  // A test driver's GUID carries its index in the first byte, as PlatDirectDrawEnumerate writes
  // it. With three test drivers, 1 and 2 are accepted; with none, every GUID is refused. Null is
  // the first driver.
  if (guid16 && !(guid16[0] > 0 && guid16[0] < State().testDrivers)) return DDERR_INVALIDDIRECTDRAWGUID;
  *out = new PlatDDObject;
  ++State().live;
  return DD_OK;
}

// Keeps only the window; the flags have no effect.
PlatDDResult PlatDDSetCooperativeLevel(PlatDDObject* dd, PlatHwnd window, u32) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!dd) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("SetCooperativeLevel")) return r;
  dd->window = window;
  return DD_OK;
}

// Records the mode for surfaces created later. Existing surfaces keep their size and depth.
PlatDDResult PlatDDSetDisplayMode(PlatDDObject* dd, u32 width, u32 height, u32 bits) {
  Layer& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!dd) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("SetDisplayMode")) return r;
  if (width == 0 || height == 0 || width > 8192 || height > 8192 || !DepthSupported(bits)) return DDERR_INVALIDMODE;
  s.modeWidth = width;
  s.modeHeight = height;
  s.modeBits = bits;
  return DD_OK;
}

PlatDDResult PlatDDCreatePalette(PlatDDObject* dd, u32 caps, const PlatPaletteEntry* entries, PlatDDPalette** out) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!dd || !entries || !(caps & DDPCAPS_8BIT)) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("CreatePalette")) return r;
  auto* p = new PlatDDPalette;
  // Copies the full table, so the caller must pass 256 entries and may free them afterwards.
  std::memcpy(p->entries, entries, sizeof(p->entries));
  ++State().live;
  *out = p;
  return DD_OK;
}

// Makes either a primary, whose size and depth come from the current mode and not from the
// description, or a single off-screen buffer. `*out` is null after any failure past the first
// check.
PlatDDResult PlatDDCreateSurface(PlatDDObject* dd, const PlatDDSurfaceDesc* desc, PlatDDSurface** out) {
  Layer& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (!dd || !desc || !(desc->flags & DDSD_CAPS)) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("CreateSurface")) return r;
  if (desc->caps & DDSCAPS_PRIMARYSURFACE) {
    // Before any mode the desktop's own is 640 x 480 at 8 bits.
    const u32 w = s.modeWidth ? s.modeWidth : 640, h = s.modeHeight ? s.modeHeight : 480;
    const u32 bits = s.modeBits ? s.modeBits : 8;
    u32 back = 0;
    if (desc->caps & DDSCAPS_FLIP) {
      // A flipping primary must ask for one to three back buffers, and must say so in its flags.
      if (!(desc->flags & DDSD_BACKBUFFERCOUNT) || desc->backBufferCount == 0 || desc->backBufferCount > 3)
        return DDERR_INVALIDPARAMS;
      back = desc->backBufferCount;
    }
    // Front and back buffers go into one chain, but only the front gets a handle here;
    // PlatDDGetAttachedSurface makes the others.
    std::shared_ptr<Chain> chain = NewChain(w, h, bits, 1 + back);
    chain->primary = true;
    chain->window = dd->window;
    // Drops the entries of primaries already destroyed, so the list does not grow with each one
    // created.
    s.primaries.erase(std::remove_if(s.primaries.begin(), s.primaries.end(),
                                     [](const std::weak_ptr<Chain>& c) { return c.expired(); }),
                      s.primaries.end());
    s.primaries.push_back(chain);
    *out = NewSurface(chain, 0, desc->caps | (back ? static_cast<u32>(DDSCAPS_FRONTBUFFER) : 0u));
    return DD_OK;
  }
  if (!(desc->flags & DDSD_WIDTH) || !(desc->flags & DDSD_HEIGHT) || desc->width == 0 || desc->height == 0 ||
      desc->width > 8192 || desc->height > 8192)
    return DDERR_INVALIDPARAMS;
  // The depth is the caller's if given, else the current mode's, else 8 bits.
  u32 bits = (desc->flags & DDSD_PIXELFORMAT) ? desc->bitsPerPixel : (s.modeBits ? s.modeBits : 8);
  if (!DepthSupported(bits)) return DDERR_INVALIDPARAMS;
  *out = NewSurface(NewChain(desc->width, desc->height, bits, 1), 0, desc->caps);
  return DD_OK;
}

PlatDDResult PlatDDGetAttachedSurface(PlatDDSurface* surface, u32 caps, PlatDDSurface** out) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!out) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // There must be a buffer behind this one. In a chain of three, the front leads to place 1, that
  // to place 2, and asking again from there fails.
  if (!surface || !(caps & DDSCAPS_BACKBUFFER) || surface->chain->buffers.size() < 2 ||
      surface->position + 1 >= surface->chain->buffers.size())
    return DDERR_INVALIDPARAMS;
  // Each call makes a new handle that the caller must release, even for a place already handed
  // out. The handle shares the chain, so the pixels last while it is held.
  if (PlatDDResult r = Planned("GetAttachedSurface")) return r;
  *out = NewSurface(surface->chain, surface->position + 1, DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX);
  return DD_OK;
}

PlatDDResult PlatDDGetSurfaceDesc(PlatDDSurface* surface, PlatDDSurfaceDesc* out) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!surface || !out) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("GetSurfaceDesc")) return r;
  Describe(surface, out);
  return DD_OK;
}

PlatDDResult PlatDDSetPalette(PlatDDSurface* surface, PlatDDPalette* palette) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!surface) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("SetPalette")) return r;
  Chain& c = *surface->chain;
  // The new reference is taken before the old one is dropped. If the chain held the only reference
  // and the same palette is set again, the count goes 1, 2, 1 and the palette survives. Null just
  // detaches the old palette.
  if (palette) ++palette->refs;
  if (c.palette) PlatDDReleasePalette(c.palette);
  c.palette = palette;
  return DD_OK;
}

// Supports colour fills only; the source surface and its rectangle are ignored.
PlatDDResult PlatDDBlt(PlatDDSurface* dest, const PlatRect* destRect, PlatDDSurface*, const PlatRect*, u32 flags,
                       u32 fillColor) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!dest || !(flags & DDBLT_COLORFILL)) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("Blt")) return r;
  if (dest->locked) return DDERR_SURFACEBUSY;
  Chain& c = *dest->chain;
  PlatRect r{};
  // A rectangle with nothing inside the surface fills nothing, yet the call still succeeds.
  if (Clip(destRect, c.width, c.height, &r)) {
    const u32 bytes = BytesPerPixel(c.bitsPerPixel);
    // Split low byte first, the order pixels have in memory. A 16-bit fill uses the first two
    // bytes and a 24-bit fill the first three.
    u8 value[4] = {static_cast<u8>(fillColor), static_cast<u8>(fillColor >> 8), static_cast<u8>(fillColor >> 16),
                   static_cast<u8>(fillColor >> 24)};
    std::vector<u8>& px = Pixels(dest);
    for (i32 y = r.top; y < r.bottom; ++y) {
      u8* row = px.data() + static_cast<std::size_t>(y) * c.pitch + static_cast<std::size_t>(r.left) * bytes;
      if (bytes == 1) {
        std::memset(row, value[0], static_cast<std::size_t>(r.right - r.left));
      } else {
        for (i32 x = r.left; x < r.right; ++x, row += bytes) std::memcpy(row, value, bytes);
      }
    }
  }
  // The front has no later flip to wait for, so a change to it is presented at once.
  if (c.primary && dest->position == 0) Show(c);
  return DD_OK;
}

PlatDDResult PlatDDBltFast(PlatDDSurface* dest, u32 x, u32 y, PlatDDSurface* source, const PlatRect* sourceRect,
                           u32) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!dest || !source) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("BltFast")) return r;
  Chain& d = *dest->chain;
  const Chain& s = *source->chain;
  // Pixels are copied byte for byte without conversion, so both depths must match.
  if (d.bitsPerPixel != s.bitsPerPixel) return DDERR_INVALIDPARAMS;
  PlatRect r{};
  // The position is tested first because the subtractions below are unsigned and would wrap for a
  // point past the edge.
  if (x < d.width && y < d.height && Clip(sourceRect, s.width, s.height, &r)) {
    const u32 bytes = BytesPerPixel(d.bitsPerPixel);
    // Cuts the copy at the destination's right edge: 100 pixels placed at x 600 of 640 copy 40.
    const u32 w = std::min(static_cast<u32>(r.right - r.left), d.width - x);
    const u32 h = std::min(static_cast<u32>(r.bottom - r.top), d.height - y);
    const std::vector<u8>& from = Pixels(source);
    std::vector<u8>& to = Pixels(dest);
    // memcpy must not be given overlapping memory, so a copy within one buffer moves nothing.
    if (&from != &to)
      for (u32 row = 0; row < h; ++row)
        std::memcpy(to.data() + static_cast<std::size_t>(y + row) * d.pitch + static_cast<std::size_t>(x) * bytes,
                    from.data() + static_cast<std::size_t>(r.top + row) * s.pitch +
                        static_cast<std::size_t>(r.left) * bytes,
                    static_cast<std::size_t>(w) * bytes);
  }
  if (d.primary && dest->position == 0) Show(d);
  return DD_OK;
}

PlatDDResult PlatDDFlip(PlatDDSurface* primary, PlatDDSurface*, u32) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!primary || !primary->chain->primary || primary->position != 0) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("Flip")) return r;
  Chain& c = *primary->chain;
  // The front goes to the back and the rest move up: A, B, C becomes B, C, A. Surface handles keep
  // their places, so the back-buffer handle now names C, while a pointer taken earlier still
  // points at B. With a single buffer the order stays the same and the front is just shown again.
  std::rotate(c.buffers.begin(), c.buffers.begin() + 1, c.buffers.end());
  Show(c);
  return DD_OK;
}

PlatDDResult PlatDDLock(PlatDDSurface* surface, const PlatRect*, PlatDDSurfaceDesc* desc, u32) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!surface || !desc) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("Lock")) return r;
  Describe(surface, desc);
  // Set after Describe, which resets the description. The pointer covers the whole surface, with
  // rows `pitch` bytes apart; the rectangle is ignored.
  desc->surface = Pixels(surface).data();
  surface->locked = true;
  return DD_OK;
}

PlatDDResult PlatDDUnlock(PlatDDSurface* surface, const PlatRect*) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!surface) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("Unlock")) return r;
  surface->locked = false;
  // A true-colour primary is written in place: what was written shows.
  Chain& c = *surface->chain;
  // An 8-bit front is not presented here; it reaches the display through a flip, a blit to the
  // front or a palette change.
  if (c.primary && surface->position == 0 && c.bitsPerPixel != 8) Show(c);
  return DD_OK;
}

PlatDDResult PlatDDSetEntries(PlatDDPalette* palette, u32, u32 first, u32 count, const PlatPaletteEntry* entries) {
  Layer& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // `first` is checked before 256 - first is formed, so the subtraction cannot wrap. From entry
  // 250, six entries fit and seven are refused.
  if (!palette || !entries || first > 256 || count > 256 - first) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("SetEntries")) return r;
  std::memcpy(palette->entries + first, entries, count * sizeof(PlatPaletteEntry));
  // On a palette display new colours change the picture without new pixels, so each shown primary
  // using this palette is presented again.
  for (const std::weak_ptr<Chain>& w : s.primaries)
    if (std::shared_ptr<Chain> c = w.lock())
      if (c->palette == palette && c->shown) Show(*c);
  return DD_OK;
}

namespace {

// Drops one reference; the last frees the object. Answers the references left.
template <typename T>
u32 Release(T* object) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (!object) return 0;
  // While references remain, their number is returned and the object stays.
  if (--object->refs) return object->refs;
  // Deleting the last surface of a chain destroys the chain too, which may release its palette
  // through this same function while the lock is held.
  delete object;
  --State().live;
  return 0;
}

}  // namespace

// Surfaces and palettes hold no link to the display object, so they stay usable after it is gone.
u32 PlatDDRelease(PlatDDObject* dd) { return Release(dd); }

u32 PlatDDReleaseSurface(PlatDDSurface* surface) { return Release(surface); }

u32 PlatDDReleasePalette(PlatDDPalette* palette) { return Release(palette); }

// Counting starts at this plan, not at the operation's first call. Calls refused before they reach
// Planned do not count.
void PlatDDPlanFault(const char* operation, u32 nth, PlatDDResult result) {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  if (operation) State().faults.push_back(Fault{operation, nth, result});
}

void PlatDDClearFaults() {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  State().faults.clear();
}

// Display objects, surface handles and palettes not yet freed. A palette its creator released
// still counts while a chain holds it.
u32 PlatDDLiveObjects() {
  std::lock_guard<std::recursive_mutex> lock(State().mutex);
  return State().live;
}

// Gives zeros until a mode is set; null pointers are skipped.
void PlatDDGetDisplayMode(u32* width, u32* height, u32* bitsPerPixel) {
  Layer& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (width) *width = s.modeWidth;
  if (height) *height = s.modeHeight;
  if (bitsPerPixel) *bitsPerPixel = s.modeBits;
}

PlatDDResult PlatDirectDrawEnumerate(PlatDDEnumDriversFn fn, void* context) {
  u32 drivers = 1;
  {
    // The lock covers only the plan and the driver count, and is let go before the callbacks run.
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    if (PlatDDResult r = Planned("DirectDrawEnumerate")) return r;
    if (State().testDrivers) drivers = State().testDrivers;
  }
  if (!fn) return DDERR_INVALIDPARAMS;
  for (u32 i = 0; i < drivers; ++i) {
    // Driver 0 is listed with a null GUID. The others carry their index in the first byte, which
    // PlatDirectDrawCreate checks.
    u8 guid[16] = {static_cast<u8>(i)};
    const std::string name = i ? "software " + std::to_string(i) : "software";
    // A false answer ends the listing early, and the result is still DD_OK.
    if (!fn(i ? guid : nullptr, name.c_str(), "display", context)) break;
  }
  return DD_OK;
}

PlatDDResult PlatDDEnumDisplayModes(PlatDDObject* dd, PlatDDEnumModesFn fn, void* context) {
  std::vector<PlatDDMode> modes;
  {
    Layer& s = State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!dd || !fn) return DDERR_INVALIDPARAMS;
    if (PlatDDResult r = Planned("EnumDisplayModes")) return r;
    // Copied under the lock, so the callbacks below work on a list that a change of test drivers
    // cannot alter.
    if (s.testDrivers) modes = s.testModes;
  }
  // Test drivers with no modes list none; the built-in modes are not put in their place.
  if (modes.empty() && !State().testDrivers) {
    // SDL is asked about its first display only if its video part is already running; this call
    // does not start it.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
      const int n = SDL_GetNumDisplayModes(0);
      for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        const u32 bits = SDL_BITSPERPIXEL(m.format);
        if (!DepthSupported(bits)) continue;
        modes.push_back({static_cast<u32>(m.w), static_cast<u32>(m.h), bits, static_cast<u32>(m.refresh_rate)});
      }
    }
    // Added after SDL's modes so that 640 x 480 and 800 x 600 are offered at each supported depth;
    // those SDL already gave are dropped below.
    for (u32 bits : {8u, 16u, 24u, 32u})
      for (const auto& [w, h] : {std::pair<u32, u32>{640, 480}, {800, 600}}) modes.push_back({w, h, bits, 60});
  }
  std::vector<PlatDDMode> listed;
  for (const PlatDDMode& m : modes) {
    // Refresh rate is left out of the comparison, so the first one found wins: 640 x 480 x 32 at
    // 60 and then at 75 is listed once, at 60.
    const bool seen = std::any_of(listed.begin(), listed.end(), [&](const PlatDDMode& o) {
      return o.width == m.width && o.height == m.height && o.bitsPerPixel == m.bitsPerPixel;
    });
    if (seen) continue;
    listed.push_back(m);
    PlatDDSurfaceDesc d{};
    d.flags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_PITCH;
    d.width = m.width;
    d.height = m.height;
    d.bitsPerPixel = m.bitsPerPixel;
    d.pitch = static_cast<i32>(m.width * BytesPerPixel(m.bitsPerPixel));
    if (!fn(&d, m.refreshRate, context)) break;
  }
  return DD_OK;
}

PlatDDResult PlatDDGetCaps(PlatDDObject* dd, PlatDDCaps* out) {
  Layer& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  if (!dd || !out) return DDERR_INVALIDPARAMS;
  if (PlatDDResult r = Planned("GetCaps")) return r;
  *out = s.testDrivers ? s.testCaps : PlatDDCaps{};
  return DD_OK;
}

void PlatDDUseTestDrivers(u32 count, const std::vector<PlatDDMode>& modes, const PlatDDCaps& caps) {
  Layer& s = State();
  std::lock_guard<std::recursive_mutex> lock(s.mutex);
  // A count of 0 returns to the layer's own driver and modes. Display objects already made stay
  // valid, and their next mode or capability query uses the new settings.
  s.testDrivers = count;
  s.testModes = count ? modes : std::vector<PlatDDMode>{};
  s.testCaps = caps;
}
