// The three cached render-state switches every draw goes through. The
// device's answers are not looked at: a failed state shows in the frame.
#include "VqDirect3D/Src/D3DLocal.h"

// Spares the device repeated state calls by remembering the last mode asked for in each group. A
// setter first consults Changes, which records the mode, and only then sends that mode's states to
// the shared draw device. Whoever changes these states by another path or replaces the device must
// call Direct3DForgetStateModes, or the next setter may skip states the device lacks.
PlatD3DDevice* gD3DDrawDevice = nullptr;

namespace {

u32 sTextureMode = 0, sBlendMode = 0, sFilterMode = 0;

// True when the mode must be issued; remembers it.
bool Changes(u32* cache, u32 mode) {
  // 0 means nothing is known about the device, so it never counts as a match.
  if (*cache != 0 && *cache == mode) return false;
  *cache = mode;
  return true;
}

}  // namespace

void Direct3DSetTextureMode(u32 mode) {
  if (!Changes(&sTextureMode, mode) || (mode != 1 && mode != 2)) return;
  // Mode 1 multiplies the texture by the vertex colour; mode 2 takes the second argument alone,
  // which leaves the texture out.
  const u32 op = mode == 1 ? D3DTOP_MODULATE : D3DTOP_SELECTARG2;
  PlatD3DSetTextureStageState(gD3DDrawDevice, 0, D3DTSS_COLOROP, op);
  PlatD3DSetTextureStageState(gD3DDrawDevice, 0, D3DTSS_ALPHAOP, op);
  PlatD3DSetRenderState(gD3DDrawDevice, D3DRENDERSTATE_ALPHATESTENABLE, mode == 1 ? 1 : 0);
}

void Direct3DSetBlendMode(u32 mode) {
  struct Blend {
    u32 enable, source, dest;
  };
  // In order from mode 1: opaque, added, multiplied by the source colour, and mixed by source
  // alpha.
  static const Blend kBlends[4] = {{0, D3DBLEND_ONE, D3DBLEND_ZERO},
                                   {1, D3DBLEND_ONE, D3DBLEND_ONE},
                                   {1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
                                   {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}};
  if (!Changes(&sBlendMode, mode) || mode < 1 || mode > 4) return;
  const Blend& b = kBlends[mode - 1];
  PlatD3DSetRenderState(gD3DDrawDevice, D3DRENDERSTATE_ALPHABLENDENABLE, b.enable);
  PlatD3DSetRenderState(gD3DDrawDevice, D3DRENDERSTATE_SRCBLEND, b.source);
  PlatD3DSetRenderState(gD3DDrawDevice, D3DRENDERSTATE_DESTBLEND, b.dest);
}

void Direct3DSetFilterMode(u32 mode) {
  if (!Changes(&sFilterMode, mode) || (mode != 1 && mode != 2)) return;
  PlatD3DSetTextureStageState(gD3DDrawDevice, 0, D3DTSS_MAGFILTER, mode == 1 ? D3DTFG_POINT : D3DTFG_LINEAR);
  PlatD3DSetTextureStageState(gD3DDrawDevice, 0, D3DTSS_MINFILTER, mode == 1 ? D3DTFN_POINT : D3DTFN_LINEAR);
}

void Direct3DForgetStateModes() { sTextureMode = sBlendMode = sFilterMode = 0; }
