// The renderer's two error loggers: 3D results by their published names,
// everything else by the display names.
#include <iterator>

#include "Corbel/Src/LogManager.h"
#include "VqDDraw/Src/DDraw.h"
#include "VqDirect3D/Src/D3DLocal.h"

namespace {

// Turns Direct3D and DirectDraw result codes into log lines. Direct3DLogError first asks
// Direct3DResultName, which scans a constant table; a code without a row there goes on to
// Direct3DLogDDrawError, which takes its text from the display side. Both loggers print the
// caller's message, the name and the raw code in hex, and keep no state between calls.
struct Named {
  u32 number;
  const char* name;
};

// The 3D header's names for the numbers 700-775 of the display facility.
const Named kNames[] = {
    {700, "D3DERR_BADMAJORVERSION"},       {701, "D3DERR_BADMINORVERSION"},
    {705, "D3DERR_INVALID_DEVICE"},        {706, "D3DERR_INITFAILED"},
    {707, "D3DERR_DEVICEAGGREGATED"},      {710, "D3DERR_EXECUTE_CREATE_FAILED"},
    {711, "D3DERR_EXECUTE_DESTROY_FAILED"}, {712, "D3DERR_EXECUTE_LOCK_FAILED"},
    {713, "D3DERR_EXECUTE_UNLOCK_FAILED"}, {714, "D3DERR_EXECUTE_LOCKED"},
    {715, "D3DERR_EXECUTE_NOT_LOCKED"},    {716, "D3DERR_EXECUTE_FAILED"},
    {717, "D3DERR_EXECUTE_CLIPPED_FAILED"}, {720, "D3DERR_TEXTURE_NO_SUPPORT"},
    {721, "D3DERR_TEXTURE_CREATE_FAILED"}, {722, "D3DERR_TEXTURE_DESTROY_FAILED"},
    {723, "D3DERR_TEXTURE_LOCK_FAILED"},   {724, "D3DERR_TEXTURE_UNLOCK_FAILED"},
    {725, "D3DERR_TEXTURE_LOAD_FAILED"},   {726, "D3DERR_TEXTURE_SWAP_FAILED"},
    {727, "D3DERR_TEXTURE_LOCKED"},        {728, "D3DERR_TEXTURE_NOT_LOCKED"},
    {729, "D3DERR_TEXTURE_GETSURF_FAILED"}, {730, "D3DERR_MATRIX_CREATE_FAILED"},
    {731, "D3DERR_MATRIX_DESTROY_FAILED"}, {732, "D3DERR_MATRIX_SETDATA_FAILED"},
    {733, "D3DERR_MATRIX_GETDATA_FAILED"}, {734, "D3DERR_SETVIEWPORTDATA_FAILED"},
    {735, "D3DERR_INVALIDCURRENTVIEWPORT"}, {736, "D3DERR_INVALIDPRIMITIVETYPE"},
    {737, "D3DERR_INVALIDVERTEXTYPE"},     {738, "D3DERR_TEXTURE_BADSIZE"},
    {739, "D3DERR_INVALIDRAMPTEXTURE"},    {740, "D3DERR_MATERIAL_CREATE_FAILED"},
    {741, "D3DERR_MATERIAL_DESTROY_FAILED"}, {742, "D3DERR_MATERIAL_SETDATA_FAILED"},
    {743, "D3DERR_MATERIAL_GETDATA_FAILED"}, {744, "D3DERR_INVALIDPALETTE"},
    {745, "D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY"}, {746, "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY"},
    {747, "D3DERR_SURFACENOTINVIDMEM"},    {750, "D3DERR_LIGHT_SET_FAILED"},
    {751, "D3DERR_LIGHTHASVIEWPORT"},      {752, "D3DERR_LIGHTNOTINTHISVIEWPORT"},
    {760, "D3DERR_SCENE_IN_SCENE"},        {761, "D3DERR_SCENE_NOT_IN_SCENE"},
    {762, "D3DERR_SCENE_BEGIN_FAILED"},    {763, "D3DERR_SCENE_END_FAILED"},
    {770, "D3DERR_INBEGIN"},               {771, "D3DERR_NOTINBEGIN"},
    {772, "D3DERR_NOVIEWPORTS"},           {773, "D3DERR_VIEWPORTDATANOTSET"},
    {774, "D3DERR_VIEWPORTHASNODEVICE"},   {775, "D3DERR_NOCURRENTVIEWPORT"},
};
// Pins the row count, so a row dropped or added by accident stops the build. The numbers have
// gaps, 702 to 704 for one, so the table is searched and not indexed.
static_assert(std::size(kNames) == 54);

}  // namespace

// Gives back a string literal that the caller must not free, or null when the code has no row
// here; null is what sends Direct3DLogError to the other logger.
const char* Direct3DResultName(PlatDDResult result) {
  if (result == D3D_OK) return "D3D_OK";
  // The upper half 0x8876 is the failure bit with the display facility. E_FAIL, 0x80004005, leaves
  // here without a scan, while row 700 stands for 0x887602BC and passes.
  if ((result & 0xFFFF0000u) != 0x88760000u) return nullptr;
  for (const Named& n : kNames)
    if (PLAT_DDHRESULT(n.number) == result) return n.name;
  return nullptr;
}

void Direct3DLogDDrawError(const char* message, PlatDDResult result) {
  // Success is named here, before the display name lookup is asked.
  LogPrintf("***** DirectDraw error: %s - %s (0x%x)", message, result == DD_OK ? "DD_OK" : DDrawResultName(result),
            result);
}

void Direct3DLogError(const char* message, PlatDDResult result) {
  // DirectDraw codes share the 0x8876 upper half, so the facility alone can't tell the two apart.
  // Only a missing row does: DirectDraw's number 450, 0x887601C2, finds none and falls through.
  if (const char* name = Direct3DResultName(result))
    LogPrintf("***** Direct3D error: %s - %s (0x%x)", message, name, result);
  else
    Direct3DLogDDrawError(message, result);
}
