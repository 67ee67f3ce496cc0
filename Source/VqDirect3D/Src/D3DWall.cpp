// The renderer's tiles and floors: wall and object blocks as quads at their
// screen positions or, in perspective, as 3 x 5 meshes of projected world
// points (walls standing by the wall geometry, blended tiles flat on the
// ground); floor tiles as 6 x 6 grids the caller places and lights.
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "media/VqCMPTileCache.h"

namespace {

// Vertices are numbered 3 * row + column. The first ten indices run down the left column of cells
// and the last ten down the right; the repeated 13 and 1 between them make four empty triangles
// that join the two, leaving 16 visible ones for the 8 cells.
constexpr u16 kMeshStrip[22] = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 13, 1, 1, 2, 4, 5, 7, 8, 10, 11, 13, 14};
// Corners of the 6 x 6 grid, numbered row by row, in order around the edge as a triangle fan needs
// them.
constexpr u16 kFloorCorners[4] = {0, 5, 35, 30};

// Scratch vertices reused by each draw. Depth and texture coordinates of mesh and quad are set
// once by Direct3DTileTemplates and kept; the draws rewrite just positions and colours, so the
// templates have to be made first.
struct Walls {
  D3DScreenVertex mesh[15];
  D3DScreenVertex quad[4];
  D3DScreenVertex floor[36];  // the floor vertex buffer
  float floorUv[2][36][2];    // point and filtered texture coordinates
  bool floorMade = false;
};
Walls sW;

void Screen(D3DScreenVertex* v, float u, float w) {
  *v = D3DScreenVertex{};
  v->z = 0.5f;
  v->rhw = 1.0f;
  v->u = u;
  v->v = w;
}

// Without indices the vertices are drawn in order. A failed draw is logged and not returned, so
// the callers still count the block as drawn.
void Draw(u32 type, const D3DScreenVertex* vertices, u32 count, const u16* indices, u32 indexCount) {
  const PlatDDResult r = indices ? PlatD3DDrawIndexedPrimitive(gD3DDrawDevice, type, vertices, count, indices,
                                                               indexCount, 0)
                                 : PlatD3DDrawPrimitive(gD3DDrawDevice, type, vertices, count, 0);
  if (r != D3D_OK) Direct3DLogError("DrawPrimitive failed!", r);
}

// Where tiles may show: screen space keeps the block's left edge and bottom
// edge inside; in perspective the projected points and the panel's shift.
struct View {
  i32 left, top, right, bottom, shift;
};

View ScreenView(u32 panel) {
  // At 800 x 600 the whole view takes left edges from -32 to 799 and bottom edges from 0 to 584.
  // Panel 1 lowers the right limit to 400; panel 2 raises the left one to 368, so a block may
  // straddle the middle.
  View v{-32, 0, gD3DScreenWidth, gD3DScreenHeight - 15, 0};
  if (panel == 1) v.right = gD3DScreenWidth - gD3DScreenWidth / 2;
  if (panel == 2) v.left = gD3DScreenWidth / 2 - 32;
  return v;
}

View PerspectiveView(u32 panel) {
  View v{0, 0, gD3DScreenWidth, gD3DScreenHeight - 47, 0};
  const i32 q = gD3DScreenWidth / 4;
  if (panel == 1 || panel == 2) {
    v.left += q;
    v.right -= q;
    // A half panel shows the middle half of the projection. At 800 wide, points from 200 to 599
    // pass, then move by -200 into the left half or by 200 into the right. The limits apply to
    // points before the shift.
    v.shift = panel == 1 ? -q : q;
  }
  return v;
}

// False when all the points lie beyond one edge of the view.
bool AnyInside(const View& v, const i32 (*p)[2], int n) {
  // Points beyond different edges still count as inside, since the shape between them may cross
  // the view; AnyCornerShows is the stricter test.
  bool left = true, right = true, above = true, below = true;
  for (int k = 0; k < n; ++k) {
    left = left && p[k][0] < v.left;
    right = right && p[k][0] >= v.right;
    above = above && p[k][1] < v.top;
    below = below && p[k][1] >= v.bottom;
  }
  return !(left || right || above || below);
}

bool AnyCornerShows(const View& v, const i32 (*p)[2], int n) {
  for (int k = 0; k < n; ++k)
    if (p[k][0] >= v.left && p[k][0] < v.right && p[k][1] >= v.top && p[k][1] < v.bottom) return true;
  return false;
}

void Project(i32 x, i32 y, i32 z, i32 out[2]) {
  // The size is set anew for each projection, so the shared perspective state follows a change of
  // display mode.
  gD3DPerspective.width = gD3DScreenWidth;
  gD3DPerspective.height = gD3DScreenHeight;
  GfxPerspectiveProject(gD3DPerspective, x, y, z, &out[0], &out[1]);
}

void Place(D3DScreenVertex* v, const i32 p[2], i32 shift) {
  // The sum is made in 64 bits because a point near the eye can project close to the limits of an
  // i32.
  v->x = static_cast<float>(static_cast<i64>(p[0]) + shift);
  v->y = static_cast<float>(p[1]);
}

// Column lights (lights non-null) or one light byte over the ambient colour.
u32 DrawScreenTile(TileHandle* tile, i32 x, i32 y, const u32* lights, u8 light, u8 alpha, u32 panel) {
  const View v = ScreenView(panel);
  u32 drawn = 0;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    if (!GfxIsWallBlock(b)) continue;
    const i32 blockX = static_cast<i16>(KLoad16(b + BLOCK_X)), blockY = static_cast<i16>(KLoad16(b + BLOCK_Y));
    // by is the block's bottom edge, 32 below its stored Y, and bx its left edge. They are 64-bit
    // so that extreme tile positions cannot overflow before the view test.
    const i64 bx = static_cast<i64>(x) + blockX, by = static_cast<i64>(y) + blockY + 32;
    if (!(bx >= v.left && bx < v.right && by >= 0 && by < v.bottom)) continue;
    if (!Direct3DBindBlockTexture(tile, b)) continue;
    D3DScreenVertex* q = sW.quad;
    const float fx = static_cast<float>(bx), fy = static_cast<float>(by);
    q[0].x = fx, q[0].y = fy - 32;
    q[1].x = fx, q[1].y = fy;
    q[2].x = fx + 32, q[2].y = fy;
    q[3].x = fx + 32, q[3].y = fy - 32;
    if (lights) {
      // Blocks outside the five columns (file bytes) read the nearest edge's lights.
      i32 c = blockX >> 5;
      c = c < 0 ? 0 : c > 4 ? 4 : c;
      // A block's left side takes the light of its column and its right side that of the next, so
      // neighbouring blocks meet in the same light. A block at X 64 is in column 2 and reads
      // lights 2 and 3; column 4 reads light 5, so the caller supplies six.
      Direct3DPackedLightColor(&q[0], lights[c], alpha);
      Direct3DPackedLightColor(&q[1], lights[c], alpha);
      Direct3DPackedLightColor(&q[2], lights[c + 1], alpha);
      Direct3DPackedLightColor(&q[3], lights[c + 1], alpha);
    } else {
      for (int k = 0; k < 4; ++k) Direct3DLightColor(&q[k], light, alpha);
    }
    Draw(D3DPT_TRIANGLEFAN, q, 4, nullptr, 0);
    drawn = 1;
  }
  return drawn;
}

u32 DrawWallMesh(TileHandle* tile, i32 x, i32 y, const u32* lights, u8 alpha, u32 panel) {
  const View v = PerspectiveView(panel);
  const u32 type = VqCMPTileGetDirection(tile);
  // A wall type the geometry does not know (file bytes) draws nothing.
  if (type > 9) {
    GfxLogTileOnce("Direct3D", tile, "wall type", type);
    return 0;
  }
  const i32 X = GfxMul(x, 8192), Y = GfxMul(y, 8192);
  u32 drawn = 0;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    if (!GfxIsWallBlock(b)) continue;
    const i32 blockX = static_cast<i16>(KLoad16(b + BLOCK_X)), blockY = static_cast<i16>(KLoad16(b + BLOCK_Y));
    const i32 c = blockX >> 5;
    // Unlike the screen path, a column outside the wall is skipped, not clamped: the geometry is
    // read at c and c + 1 and has no points for it.
    if (c < 0 || c > 4) {
      GfxLogTileOnce("Direct3D", tile, "a wall block in column", c);
      continue;
    }
    const GfxWallPoint p = kGfxWallGeometry[type][c], q = kGfxWallGeometry[type][c + 1];
    // Side A stands at this column's wall point and side B at the next one's. hA and hB are the
    // heights of the block's top edge, and its bottom lies 32 lower.
    const i32 ax = GfxAdd(X, p.dx * 65536), ay = GfxAdd(Y, p.dy * 65536), hA = p.h - blockY;
    const i32 bx = GfxAdd(X, q.dx * 65536), by = GfxAdd(Y, q.dy * 65536), hB = q.h - blockY;
    i32 corner[4][2];
    Project(ax, ay, hA, corner[0]);
    Project(ax, ay, hA - 32, corner[1]);
    Project(bx, by, hB - 32, corner[2]);
    Project(bx, by, hB, corner[3]);
    // A block none of whose corners shows, straddling the view, projects
    // near the eye into a band across the screen: it is skipped.
    if (!AnyInside(v, corner, 4) || !AnyCornerShows(v, corner, 4)) continue;
    // The middle column is projected from the world midpoint, not averaged between screen corners,
    // so the texture follows the perspective across the block. The 64-bit sum keeps the halving
    // from overflowing.
    const i32 mx = static_cast<i32>((static_cast<i64>(ax) + bx) >> 1);
    const i32 my = static_cast<i32>((static_cast<i64>(ay) + by) >> 1);
    const i32 hM = (hA + hB) >> 1;
    const u32 lA = lights[c], lB = lights[c + 1];
    u32 lM = 0;
    // Each byte is averaged on its own so that no carry reaches its neighbour: 0xFF and 0x00 give
    // 0x7F.
    for (int k = 0; k < 4; ++k) lM |= ((((lA >> (8 * k)) & 0xFF) + ((lB >> (8 * k)) & 0xFF)) / 2) << (8 * k);
    // Binding waits until the block is known to show, so hidden blocks ask for no texture.
    if (!Direct3DBindBlockTexture(tile, b)) continue;
    Place(&sW.mesh[0], corner[0], v.shift);
    Place(&sW.mesh[12], corner[1], v.shift);
    Place(&sW.mesh[14], corner[2], v.shift);
    Place(&sW.mesh[2], corner[3], v.shift);
    for (i32 k = 0; k < 5; ++k) {
      i32 at[2];
      Project(mx, my, hM - 8 * k, at);
      Place(&sW.mesh[3 * k + 1], at, v.shift);
      // Rows 0 and 4 already have their sides from the four corners, since 8 * 4 is the full 32 of
      // height; there just the middle point is projected.
      if (k >= 1 && k <= 3) {
        Project(ax, ay, hA - 8 * k, at);
        Place(&sW.mesh[3 * k], at, v.shift);
        Project(bx, by, hB - 8 * k, at);
        Place(&sW.mesh[3 * k + 2], at, v.shift);
      }
      Direct3DPackedLightColor(&sW.mesh[3 * k], lA, alpha);
      Direct3DPackedLightColor(&sW.mesh[3 * k + 1], lM, alpha);
      Direct3DPackedLightColor(&sW.mesh[3 * k + 2], lB, alpha);
    }
    Draw(D3DPT_TRIANGLESTRIP, sW.mesh, 15, kMeshStrip, 22);
    drawn = 1;
  }
  return drawn;
}

u32 DrawGroundMesh(TileHandle* tile, i32 x, i32 y, u8 light, u8 alpha, u32 panel) {
  const View v = PerspectiveView(panel);
  const i32 X = GfxMul(x, 8192), Y = GfxMul(y, 8192);
  u32 drawn = 0;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* b = VqCMPTileGetBlock(tile, i);
    if (!GfxIsWallBlock(b)) continue;
    const i32 bx = static_cast<i16>(KLoad16(b + BLOCK_X)) >> 5;
    const i32 by = (static_cast<i16>(KLoad16(b + BLOCK_Y)) + 96) >> 5;
    // Turns the block's column and row within the tile into ground steps of 65536, with fixed
    // offsets of -3.5 and +1.5 steps. Column 2, row 1 lies 4 - 3.5 = 0.5 steps along x and 0 + 1.5
    // = 1.5 along y from the tile.
    const i32 px = GfxAdd(GfxAdd(X, GfxMul(bx + 2 * by, 65536)), -229376);
    const i32 py = GfxAdd(GfxAdd(Y, GfxMul(2 * by - bx, 65536)), 98304);
    // These are the mesh's outer corners in whole steps, where the mesh below moves by half steps:
    // row 4, column 2 is (6, 2) halves, the same point as (3, 1).
    const i32 steps[4][2] = {{0, 0}, {2, 2}, {3, 1}, {1, -1}};
    i32 corner[4][2];
    for (int k = 0; k < 4; ++k)
      Project(GfxAdd(px, GfxMul(steps[k][0], 65536)), GfxAdd(py, GfxMul(steps[k][1], 65536)), 0, corner[k]);
    if (!AnyInside(v, corner, 4)) continue;
    if (!Direct3DBindBlockTexture(tile, b)) continue;
    for (i32 r = 0; r < 5; ++r)
      for (i32 c = 0; c < 3; ++c) {
        i32 at[2];
        Project(GfxAdd(px, GfxMul(r + c, 32768)), GfxAdd(py, GfxMul(r - c, 32768)), 0, at);
        D3DScreenVertex& m = sW.mesh[3 * r + c];
        Place(&m, at, v.shift);
        Direct3DLightColor(&m, light, alpha);
      }
    Draw(D3DPT_TRIANGLESTRIP, sW.mesh, 15, kMeshStrip, 22);
    drawn = 1;
  }
  return drawn;
}

// Full alpha uses blend mode 1 and anything lower mode 4. The states hold for all blocks of the
// tile, so they are set before the first is drawn.
void TileStates(u8 alpha) {
  Direct3DSetTextureMode(1);
  Direct3DSetBlendMode(alpha == 255 ? 1 : 4);
  Direct3DSetFilterMode(1);
}

}  // namespace

// Must run before tiles are drawn. Across the mesh u takes 1/64, 65/128 and 1, and v goes from
// 1/64 to 1 in four equal steps.
void Direct3DTileTemplates() {
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c)
      Screen(&sW.mesh[3 * r + c], 1.0f / 64 + static_cast<float>(c) * 63.0f / 128,
             1.0f / 64 + static_cast<float>(r) * 63.0f / 256);
  const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int k = 0; k < 4; ++k) Screen(&sW.quad[k], uv[k][0], uv[k][1]);
}

// Divides the grid's texel positions by the floor texture's size, so it has to run again if that
// size changes. Set 0 of the coordinates is for point sampling, set 1 for filtering.
void Direct3DCreateFloorVertexBuffer() {
  const float wf = static_cast<float>(Direct3DFloorTextureWidth()), hf = static_cast<float>(Direct3DFloorTextureHeight());
  float st[2][36][2];
  GfxFloorGridTexels(st);
  for (int f = 0; f < 2; ++f)
    for (int e = 0; e < 36; ++e) {
      sW.floorUv[f][e][0] = st[f][e][0] / wf;
      sW.floorUv[f][e][1] = st[f][e][1] / hf;
    }
  for (int e = 0; e < 36; ++e) Screen(&sW.floor[e], sW.floorUv[1][e][0], sW.floorUv[1][e][1]);
  sW.floorMade = true;
}

// There is no device buffer to free; clearing the flag makes floor draws return 0 until the
// vertices are made again.
void Direct3DReleaseFloorVertexBuffer() { sW.floorMade = false; }

u32 Direct3DDrawFloorBlock(TileHandle* tile, const void* grid, i32, i32, i32, i32, u8 alpha, u32, u32 filter) {
  if (!tile || !grid || !sW.floorMade) return 0;
  if (!Direct3DBindFloorTexture(tile)) return 0;
  Direct3DSetTextureMode(1);
  Direct3DSetBlendMode(alpha == 255 ? 1 : 4);
  Direct3DSetFilterMode(filter ? 2 : 1);
  const u8* records = static_cast<const u8*>(grid);
  // Point-sampled, each pixel takes the texel the software floor shows; only
  // a filtered floor needs the border pulled inside, off the clear texels
  // around the diamond.
  const float(*uv)[2] = sW.floorUv[filter ? 1 : 0];
  // A grid record is 12 bytes: packed light, then x and y as signed 32-bit integers, so positions
  // left of or above the screen stay negative.
  auto set = [&](u32 e) {
    const u8* g = records + e * 12;
    D3DScreenVertex& v = sW.floor[e];
    Direct3DPackedLightColor(&v, KLoad32(g), alpha);
    v.x = static_cast<float>(static_cast<i32>(KLoad32(g + 4)));
    // The tile's 15 diamond rows fill the 16-row vertex diamond half a row
    // higher, as the software floors draw them.
    v.y = static_cast<float>(static_cast<i32>(KLoad32(g + 8))) - 0.5f;
    v.u = uv[e][0];
    v.v = uv[e][1];
  };
  const FrontDisplaySettings* s = Direct3DSettings();
  // With lightQuality set, just the four corners are written and drawn as one fan. The count stays
  // 36 because the indices reach 35; the vertices between keep old values and are not used.
  if (s && s->lightQuality) {
    for (u32 e : kFloorCorners) set(e);
    Draw(D3DPT_TRIANGLEFAN, sW.floor, 36, kFloorCorners, 4);
    return 1;
  }
  for (u32 e = 0; e < 36; ++e) set(e);
  // Row by row: one strip through all five would join the rows with a
  // triangle across the next row.
  for (u16 r = 0; r < 5; ++r) {
    u16 strip[12];
    for (u16 c = 0; c < 6; ++c) {
      // Row 1 gives 6, 12, 7, 13 and so on to 11, 17: ten triangles between grid rows 1 and 2.
      strip[2 * c] = static_cast<u16>(6 * r + c);
      strip[2 * c + 1] = static_cast<u16>(6 * r + c + 6);
    }
    Draw(D3DPT_TRIANGLESTRIP, sW.floor, 36, strip, 12);
  }
  return 1;
}

u32 Direct3DDrawTile(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 panel) {
  return Direct3DDrawTileAlpha(tile, x, y, lights, panel, 255);
}

u32 Direct3DDrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 panel, u8 alpha) {
  // Null lights are refused here because DrawWallMesh reads them untested, while DrawScreenTile
  // would take null to mean a single light byte.
  if (!tile || !lights || !VqCMPGetTileData(tile)) return 0;
  TileStates(alpha);
  return Direct3DIsPerspectiveOn() ? DrawWallMesh(tile, x, y, lights, alpha, panel)
                                   : DrawScreenTile(tile, x, y, lights, 0, alpha, panel);
}

u32 Direct3DDrawTileBlended(TileHandle* tile, i32 x, i32 y, u8 light, u32 panel) {
  if (!tile || !VqCMPGetTileData(tile)) return 0;
  const FrontDisplaySettings* s = Direct3DSettings();
  // Without settings the tile is drawn opaque, as it is with blended shadows off.
  const u8 alpha = s && s->blendedShadows ? 192 : 255;
  TileStates(alpha);
  return Direct3DIsPerspectiveOn() ? DrawGroundMesh(tile, x, y, light, alpha, panel)
                                   : DrawScreenTile(tile, x, y, nullptr, light, alpha, panel);
}
