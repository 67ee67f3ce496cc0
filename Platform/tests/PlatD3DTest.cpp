// The 3D full-screen layer on its recording backend: devices from the test
// seam, objects counted until released, and the fault plan's answers and
// thrown faults at the nth call of an operation.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/PlatD3D.h"

namespace {

class PlatD3DLayer : public testing::Test {
 protected:
  void SetUp() override {
    PlatD3DDeviceInfo primary = PlatD3DOpenGlDevice("test");
    PlatD3DDeviceInfo second = PlatD3DOpenGlDevice("second");
    second.hasGuid = true;
    for (u8 i = 0; i < 16; ++i) second.guid[i] = static_cast<u8>(i + 1);
    second.modes = {{32, 800, 600, 75}, {24, 640, 480, 60}};
    second.identifierOk = false;
    PlatD3DUseTestDevices({primary, second});
    PlatD3DClearFaults();
    PlatD3DClearLog();
    m_live = PlatD3DLiveObjects();
  }
  void TearDown() override {
    EXPECT_EQ(PlatD3DLiveObjects(), m_live);
    PlatD3DClearFaults();
    PlatD3DUseDefault();
  }
  u32 m_live = 0;
};

struct Seen {
  std::vector<bool> guid;
  std::vector<std::string> names;
  u32 stopAfter = 99;
};

bool Collect(const u8* guid, const char* description, const char*, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->guid.push_back(guid != nullptr);
  seen->names.push_back(description);
  return seen->names.size() < seen->stopAfter;
}

TEST_F(PlatD3DLayer, EnumeratesTheListedDevicesAndStopsWhenAsked) {
  Seen all;
  ASSERT_EQ(PlatD3DEnumerate(Collect, &all), D3D_OK);
  EXPECT_EQ(all.names, (std::vector<std::string>{"OpenGL: test", "OpenGL: second"}));
  EXPECT_EQ(all.guid, (std::vector<bool>{false, true}));
  Seen first;
  first.stopAfter = 1;
  PlatD3DEnumerate(Collect, &first);
  EXPECT_EQ(first.names.size(), 1u);
}

TEST_F(PlatD3DLayer, CreatesByGuidAndAnswersTheDevicesOwnFigures) {
  u8 guid[16];
  for (u8 i = 0; i < 16; ++i) guid[i] = static_cast<u8>(i + 1);
  PlatD3DDraw* dd = nullptr;
  ASSERT_EQ(PlatD3DDirectDrawCreate(guid, &dd), D3D_OK);
  PlatD3DIdentifier id;
  EXPECT_NE(PlatD3DGetIdentifier(dd, &id), D3D_OK);  // this device's identifier fails
  EXPECT_EQ(PlatD3DSetDisplayMode(dd, 640, 480, 32, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(PlatD3DSetDisplayMode(dd, 800, 600, 32, 75), D3D_OK);
  u32 total = 0, free = 0;
  EXPECT_EQ(PlatD3DGetAvailableVidMem(dd, DDSCAPS_TEXTURE | DDSCAPS_NONLOCALVIDMEM, &total, &free),
            DDERR_NONONLOCALVIDMEM);
  EXPECT_EQ(PlatD3DGetAvailableVidMem(dd, DDSCAPS_TEXTURE | DDSCAPS_LOCALVIDMEM, &total, &free), D3D_OK);
  EXPECT_EQ(total, 32u << 20);
  PlatD3DReleaseDraw(dd);
  guid[15] = 99;
  EXPECT_EQ(PlatD3DDirectDrawCreate(guid, &dd), DDERR_INVALIDDIRECTDRAWGUID);
  EXPECT_EQ(dd, nullptr);
}

TEST_F(PlatD3DLayer, AFlippingPrimaryTakesTheModeAndCarriesAHardwareDevice) {
  PlatD3DDraw* first = nullptr;
  PlatD3DDraw* dd = nullptr;
  PlatD3DObject* d3d = nullptr;
  ASSERT_EQ(PlatD3DDirectDrawCreate(nullptr, &first), D3D_OK);
  ASSERT_EQ(PlatD3DQueryDraw4(first, &dd), D3D_OK);
  PlatD3DReleaseDraw(first);
  ASSERT_EQ(PlatD3DQueryDirect3D(dd, &d3d), D3D_OK);
  ASSERT_EQ(PlatD3DSetDisplayMode(dd, 640, 480, 32, 60), D3D_OK);
  PlatD3DSurfaceDesc desc;
  desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
  desc.backBufferCount = 1;
  PlatD3DSurface* primary = nullptr;
  PlatD3DSurface* back = nullptr;
  PlatD3DDevice* device = nullptr;
  ASSERT_EQ(PlatD3DCreateSurface(dd, &desc, &primary), D3D_OK);
  ASSERT_EQ(PlatD3DGetAttachedSurface(primary, DDSCAPS_BACKBUFFER, &back), D3D_OK);
  ASSERT_EQ(PlatD3DCreateDevice(d3d, back, &device), D3D_OK);
  PlatD3DDeviceCaps caps;
  ASSERT_EQ(PlatD3DGetDeviceCaps(device, &caps), D3D_OK);
  EXPECT_TRUE(caps.devCaps & D3DDEVCAPS_TEXTUREVIDEOMEMORY);
  std::vector<u32> alphaMasks;
  PlatD3DEnumTextureFormats(
      device,
      [](const PlatD3DPixelFormat* f, void* context) {
        static_cast<std::vector<u32>*>(context)->push_back(f->alphaMask);
        return true;
      },
      &alphaMasks);
  EXPECT_EQ(alphaMasks, (std::vector<u32>{0x8000, 0}));
  PlatD3DReleaseDevice(device);
  PlatD3DReleaseSurface(back);
  PlatD3DReleaseSurface(primary);
  PlatD3DReleaseObject(d3d);
  PlatD3DReleaseDraw(dd);
}

TEST_F(PlatD3DLayer, ThePlanFailsOrThrowsAtTheNthCallOnly) {
  PlatD3DPlanFault("DirectDrawCreate", 2, DDERR_OUTOFMEMORY);
  PlatD3DPlanThrow("SetDisplayMode", 1);
  PlatD3DDraw* a = nullptr;
  PlatD3DDraw* b = nullptr;
  EXPECT_EQ(PlatD3DDirectDrawCreate(nullptr, &a), D3D_OK);
  EXPECT_EQ(PlatD3DDirectDrawCreate(nullptr, &b), DDERR_OUTOFMEMORY);
  EXPECT_EQ(b, nullptr);
  try {
    PlatD3DSetDisplayMode(a, 640, 480, 32, 0);
    ADD_FAILURE() << "no fault";
  } catch (const PlatD3DFault& fault) {
    EXPECT_EQ(fault.operation, "SetDisplayMode");
  }
  EXPECT_EQ(PlatD3DSetDisplayMode(a, 640, 480, 32, 0), D3D_OK);
  EXPECT_EQ(PlatD3DLog().back(), "SetDisplayMode 640 480 32 0 = 0x0");
  PlatD3DReleaseDraw(a);
}

TEST_F(PlatD3DLayer, ModesArriveWithThePublishedDescriptionSize) {
  PlatD3DDraw* dd = nullptr;
  ASSERT_EQ(PlatD3DDirectDrawCreate(nullptr, &dd), D3D_OK);
  std::vector<u32> sizes;
  PlatD3DEnumDisplayModes(
      dd,
      [](const PlatD3DSurfaceDesc* d, void* context) {
        static_cast<std::vector<u32>*>(context)->push_back(d->size * 1000 + d->width / 100);
        return true;
      },
      &sizes);
  EXPECT_EQ(sizes, (std::vector<u32>{124006, 124008}));
  PlatD3DReleaseDraw(dd);
}

}  // namespace
