// The 3D layer's OpenGL device exists only where a 3.3 core context can be
// made: SDL's offscreen driver has one, its dummy driver none. SDL picks its
// driver once a process, so each driver runs in a child.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Platform/PlatD3D.h"
#include "Platform/PlatWindow.h"

namespace {

bool Named(const u8* guid, const char* description, const char*, void* context) {
  if (!guid) *static_cast<std::string*>(context) = description;
  return true;
}

void ListAndExit(const char* driver) {
  setenv("SDL_VIDEODRIVER", driver, 1);
  PlatLayerSetHeadless(false);
  PlatD3DUseDefault();
  std::string name;
  PlatD3DEnumerate(Named, &name);
  PlatD3DDraw* dd = nullptr;
  PlatDDResult r = PlatD3DDirectDrawCreate(nullptr, &dd);
  std::fprintf(stderr, "device [%s] create 0x%x\n", name.c_str(), r);
  PlatD3DReleaseDraw(dd);
  std::exit(r == D3D_OK ? 0 : 3);
}

TEST(PlatD3DGl, OffscreenListsTheOpenGlPrimaryDriver) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(ListAndExit("offscreen"), testing::ExitedWithCode(0), "device \\[OpenGL: .+\\] create 0x0");
}

TEST(PlatD3DGl, DummyListsNoDeviceAndCreationFails) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(ListAndExit("dummy"), testing::ExitedWithCode(3), "device \\[\\] create 0x88760233");
}

}  // namespace
