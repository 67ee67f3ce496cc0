// ServiceProgress: the connecting popup and the update's download screen.
#include "VqLaunch/Src/ServiceProgress.h"

#include <cstdio>

#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqLaunch/Src/Service.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GhClient.h"

namespace {

// Builds two waiting screens from what the online client reports: a popup naming the connect stage
// above growing dots, and a full screen with an update's download percentage and ball. Each has an
// open function that creates its controls and keeps them in a file-level record, and a second
// function, called repeatedly, that redraws them from the client's present values. Opening the
// download screen also ends the popup's updates.
constexpr u16 kStageFirst = 5171, kTitle = 5171, kPercentLabel = 5178, kDownloadTitle = 5179;
constexpr i32 kStages = 7;
// One past the highest percentage shown, so a download at 100 still counts as running until the
// client reports 101.
constexpr u32 kPercentFinished = 101;

struct Connecting {
  bool open = false;
  u32 start = 0;
  i32 stage = -1;
  ControlRecord* stageText = nullptr;
  ControlRecord* dots = nullptr;
};
Connecting gConnecting;

struct Download {
  ControlRecord* ball = nullptr;
  ControlRecord* percent = nullptr;
};
Download gDownload;

const GhClientInterface* Client() { return LaunchGetOnlineClient(); }

u32 Percent() {
  const GhClientInterface* c = Client();
  const u32 p = c && c->getDownloadProgress ? c->getDownloadProgress() : 0;
  return p > 100 ? 100 : p;
}

void AddText(ControlRecord* box, u16 id) { VqWinTextBoxAddLine(box, StringTableGetString(id), 0, 0, 0); }

void ShowPercent() {
  const u32 p = Percent();
  if (gDownload.ball) VqWinImageSetFrame(gDownload.ball, static_cast<i32>(UpdateDownloadBallFrame(p, VqWinImageGetFrameCount(gDownload.ball))));
  if (!gDownload.percent) return;
  char text[16];
  std::snprintf(text, sizeof(text), "%u%%", p);
  VqWinTextBoxClear(gDownload.percent);
  VqWinTextBoxAddLineA(gDownload.percent, text);
}

}  // namespace

// The count runs from 1 to 20, never 0: 0 ms gives 1, 4999 ms gives 1 + 19 = 20, and 5000 ms wraps
// to 1.
u32 ServiceConnectDots(u32 elapsed) { return 1 + (elapsed / SERVICE_PROGRESS_DOT_MS) % SERVICE_PROGRESS_DOTS; }

void ServiceConnectPopupOpen() {
  gConnecting = Connecting{};
  gConnecting.start = PlatGetTickCount();
  MenuClearPopup();
  MenuPopupSetActions(nullptr, ServiceCancelSet);
  ControlRecord* first = MenuAddPopupControl(226);
  MenuAddPopupControl(227);
  AddText(MenuAddPopupControl(228), kTitle);
  gConnecting.stageText = MenuAddPopupControl(229);
  gConnecting.dots = MenuAddPopupControl(230);
  // The menu stays as bright as it was behind the popup.
  VqWinSetModalLayer(first, 0);
  gConnecting.open = true;
  LaunchLogScreen("connecting");
  ServiceConnectPopupUpdate();
}

void ServiceConnectPopupUpdate() {
  // With no popup controls left the kept pointers must not be used, so the popup is marked closed
  // before anything is drawn.
  if (!gConnecting.open || MenuPopupControlCount() == 0) {
    gConnecting.open = false;
    return;
  }
  const GhClientInterface* c = Client();
  // Starts outside the seven stages, so without a client or its phase function the stage line
  // stays blank.
  u32 stage = 0xFFFFFFFFu;
  if (c && c->getConnectPhase) c->getConnectPhase(&stage);
  VqWinTextBoxClear(gConnecting.stageText);
  gConnecting.stage = stage < static_cast<u32>(kStages) ? static_cast<i32>(stage) : -1;
  if (gConnecting.stage >= 0) AddText(gConnecting.stageText, static_cast<u16>(kStageFirst + gConnecting.stage));
  char dots[SERVICE_PROGRESS_DOTS + 1];
  std::snprintf(dots, sizeof(dots), "%.*s", static_cast<int>(ServiceConnectDots(PlatGetTickCount() - gConnecting.start)),
                "....................");
  VqWinTextBoxClear(gConnecting.dots);
  VqWinTextBoxAddLineA(gConnecting.dots, dots);
}

u32 UpdateDownloadBallFrame(u32 percent, u32 frames) {
  if (!frames) return 0;
  // Of 10 frames, 50 percent gives frame 5; 100 percent gives 10, which the next line pulls back
  // to 9, the last one.
  const u32 frame = frames * (percent > 100 ? 100 : percent) / 100;
  return frame < frames ? frame : frames - 1;
}

void UpdateDownloadOpen() {
  // From here a late ServiceConnectPopupUpdate returns at once instead of writing to the popup's
  // old controls.
  gConnecting.open = false;
  MenuTitleBackground();
  MenuAddControl(278);
  gDownload.ball = MenuAddControl(279);
  VqWinImageSetDrawMode(gDownload.ball, 5);
  gDownload.percent = MenuAddControl(275);
  AddText(MenuAddControl(276), kPercentLabel);
  AddText(MenuAddControl(274), kDownloadTitle);
  MenuAddControl(280);
  LaunchLogScreen("download");
  ShowPercent();
}

void UpdateDownloadStep() { ShowPercent(); }

void DownloadAbandonedClear() { MenuDownloadAbandonedClear(); }
bool DownloadAbandoned() { return MenuDownloadAbandoned() != 0; }

bool DownloadWaitStep() {
  const GhClientInterface* c = Client();
  // Reads the raw progress, because Percent() caps it at 100 and would hide the finishing 101.
  return (c && c->getDownloadProgress && c->getDownloadProgress() == kPercentFinished) || DownloadAbandoned();
}
