// A 40-line speech scrolled and drawn each frame over the town with the NPC
// menu's dialog open (a title, three lines), against clearing and presenting
// one frame of the same renderer (ClearPresent). budget_ratio is the share of
// the 40 ms frame one such frame takes, clear and present included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ClientHarness.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/text.h"
#include "media/VqGfx.h"

namespace {

constexpr double kFrameSeconds = 0.040;

i32 Keep() { return 0; }

void SpeechScroll(benchmark::State& state) {
  vqtest::ClientHarness h;
  vqtest::HarnessOptions options;
  options.seed = 7;
  options.taps = false;
  std::string why;
  if (!h.Start(options, &why) || h.Step(25) != 25) {
    state.SkipWithError(why.empty() ? "the town did not settle" : why.c_str());
    return;
  }
  std::u16string speech = u"256";
  for (int i = 0; i < 40; ++i) speech += u"\nA line of the long speech, number " + std::u16string(1, u'A' + i % 26);
  UIDialog* menu = DialogCreate(320, 200, Keep, Keep, 0, 0, 1, 0, 0, 0, 1);
  DialogSetSelectStyle(menu, 1);
  DialogAddLine(menu, u"Orla the Trader", 21, 0, 4, 1, nullptr, 0);
  for (const char16_t* line : {u"Talk", u"Trade", u"Leave"}) DialogAddLine(menu, line, 15, 0, 0, 1, Keep, 1);
  TextStartSpeechOfText(speech.c_str());
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!TextIsSpeechActive()) TextStartSpeechOfText(speech.c_str());
    BeginScene(1, 0, 0, 0);
    TextDrawAll();
    DialogDraw(menu);
    gpGfxRenderer->EndScene();
    gpGfxRenderer->PresentFrame();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0)
    state.counters["budget_ratio"] = spent.count() / static_cast<double>(state.iterations()) / kFrameSeconds;
  TextSkipSpeech();
  DialogClose(menu);
  h.Leave();
}

}  // namespace

BENCHMARK(SpeechScroll)->Unit(benchmark::kMicrosecond)->UseRealTime();
