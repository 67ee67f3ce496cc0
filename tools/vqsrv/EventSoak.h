// The timed events against a plain model: random adds (slot and every-frame
// events, frames past 64), removals and frames whose handlers act (remove
// themselves or the record run next, add events for this or the next frame,
// free their unit). Each run is checked against the model's order (frame,
// class order missiles, players, monsters, objects, items, list order), and
// after every step no event may be left for a freed unit.
#pragma once

#include "SrvScript.h"

namespace vqsrv {

struct EventSoakOptions {
  u32 seed = 1;
  u32 ops = 1000;
  bool keepLog = false;  // every step and run, for --dump
};

SoakResult RunEventSoak(const EventSoakOptions& options);
// Steps chosen by the chooser until it is done or maxOps ran; for the fuzz
// target.
SoakResult RunEventChosen(Chooser& chooser, u32 maxOps);

}  // namespace vqsrv
