/*
 * Plays scenarios against the event registry, each a list of changes and dispatches with the exact
 * string of letters every dispatch must produce. The handlers append their letter to gCalls and
 * then run the action that the scenario put in gActions, which can change the registry or dispatch
 * again in the middle of a chain. Two further tests check that pairs are told apart by type and
 * subject, and how bad arguments and missing pairs are answered. The registry outlives a single
 * test, so each test empties it before it starts and after it ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KEvt.h"

namespace {

constexpr u32 kType = 0x54455354;  // 'TEST'
constexpr u32 kSubject = 7;

// Handlers A..H record their letter, then run the scenario's action for them.
std::string gCalls;
// A letter without an entry here only records its call.
std::map<char, std::function<void(void*)>> gActions;

// A handler receives nothing but the dispatch's record, so its letter has to be part of the
// function itself. Each letter gives a separate function, which lets the registry tell the
// handlers apart by pointer.
template <char Letter>
void Handler(void* params) {
  gCalls += Letter;
  auto it = gActions.find(Letter);
  if (it != gActions.end()) {
    auto action = it->second;  // the action may replace the table entry
    action(params);
  }
}

// Takes 'A' to 'H' only, as the letter is used directly as an index: 'C' - 'A' = 2 picks the third
// entry.
KEVTHANDLER H(char letter) {
  static const KEVTHANDLER kHandlers[] = {Handler<'A'>, Handler<'B'>, Handler<'C'>, Handler<'D'>,
                                          Handler<'E'>, Handler<'F'>, Handler<'G'>, Handler<'H'>};
  return kHandlers[letter - 'A'];
}

// A failed ASSERT_TRUE returns from Reg alone, so the step that called it carries on with its next
// registration.
void Reg(char h, u32 id = 1) { ASSERT_TRUE(KEvtRegisterHandler(kType, kSubject, id, 0, H(h))); }
void Unreg(char h, u32 id = 1) { KEvtUnregisterHandler(kType, kSubject, id, H(h)); }

// An action that runs only the first time its handler is called.
std::function<void(void*)> Once(std::function<void(void*)> fn) {
  // The flag is shared because the action gets copied, from the scenario into gActions and again
  // by Handler before each call. With a flag per copy, every call would look like the first.
  auto done = std::make_shared<bool>(false);
  return [fn, done](void* p) {
    if (*done) return;
    *done = true;
    // The flag is already set here, because fn may dispatch the same event and reach this handler
    // again. Setting it afterwards would let that nested call recurse without end.
    fn(p);
  };
}

// The runner looks at op first and reads expect only when op is empty. An expect of "" is still a
// dispatch, one that must call nothing.
struct Step {
  std::function<void()> op;      // a change made between dispatches, or
  const char* expect = nullptr;  // a dispatch of id 1 and the calls it must make, in order
};
Step Do(std::function<void()> op) { return Step{std::move(op), nullptr}; }
Step Dispatch(const char* expect) { return Step{nullptr, expect}; }

struct Scenario {
  const char* name;
  std::map<char, std::function<void(void*)>> actions;
  std::vector<Step> steps;
};

// Dispatch steps send id 1 only, so handlers of id 2 run just through an action's nested dispatch.
// In "CBFA", C runs, B dispatches id 2, F breaks that chain before E, and the outer chain still
// goes on to A.
const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> kScenarios = {
      {"newest first", {}, {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CBA")}},
      {"only the handlers of the id, also when ids share a bucket",
       {},
       {Do([] { Reg('A', 1), Reg('B', 2), Reg('C', 1), Reg('D', 17), Reg('E', 5); }), Dispatch("CA")}},
      {"tables that grow keep every chain's order",
       {},
       {Do([] {
          // Puts 48 handlers in one pair, with those of id 1 registered between the others, so a
          // table that grows must keep their order.
          for (u32 id = 0; id < 12; ++id)
            for (char h : {'A', 'B', 'C', 'D'}) Reg(h, id);
        }),
        Dispatch("DCBA")}},
      {"the same handler registered twice runs twice", {}, {Do([] { Reg('A'), Reg('B'), Reg('A'); }), Dispatch("ABA")}},
      {"a break stops the older handlers",
       {{'B', [](void* p) { KEvtBreakHandlerChain(p); }}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CB"), Dispatch("CB")}},
      {"a break by the last handler leaves nothing pending for the record",
       {{'A', [](void* p) { KEvtBreakHandlerChain(p); }}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CBA"), Dispatch("CBA")}},
      {"a break in a nested dispatch of the same record ends only the inner chain",
       {{'B', Once([](void* p) { KEvtDispatch(kType, kSubject, 2, p); })},
        {'F', [](void* p) { KEvtBreakHandlerChain(p); }}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'), Reg('E', 2), Reg('F', 2); }), Dispatch("CBFA")}},
      {"a handler registered during a dispatch runs from the next one",
       {{'C', Once([](void*) { Reg('D'); })}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CBA"), Dispatch("DCBA")}},
      {"an older handler removed during a dispatch is not called",
       {{'C', Once([](void*) { Unreg('B'); })}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CA"), Dispatch("CA")}},
      {"a handler that removes itself lets the chain go on",
       {{'B', [](void*) { Unreg('B'); }}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CBA"), Dispatch("CA")}},
      {"removing every handler of the id ends the chain",
       {{'C', [](void*) { KEvtUnregisterHandler(kType, kSubject, 1, nullptr); }}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("C"), Dispatch("")}},
      {"a nested dispatch runs inside the handler",
       {{'B', [](void* p) { KEvtDispatch(kType, kSubject, 2, p); }}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'), Reg('E', 2), Reg('F', 2); }), Dispatch("CBFEA")}},
      {"a nested dispatch of the same event walks its own chain",
       {{'B', Once([](void*) {
          // The nested dispatch gets a record of its own. The outer chain calls C and B, the inner
          // one calls C, B (now without action) and A, and then the outer one finishes with A:
          // "CBCBAA".
          int inner = 0;
          KEvtDispatch(kType, kSubject, 1, &inner);
        })}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CBCBAA")}},
      {"a removal inside a nested dispatch is seen by the outer one",
       {{'C', [](void* p) { KEvtDispatch(kType, kSubject, 2, p); }}, {'F', Once([](void*) { Unreg('B'); })}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'), Reg('E', 2), Reg('F', 2); }), Dispatch("CFEA")}},
      {"push, register, pop gives the earlier set back",
       {},
       {Do([] { Reg('A'), Reg('B'); }), Do([] { EXPECT_TRUE(KEvtPushHandlers(kType, kSubject)); }),
        Do([] { Reg('C'); }), Dispatch("CBA"), Do([] { EXPECT_FALSE(KEvtPopHandlers(kType, kSubject)); }),
        Dispatch("BA")}},
      {"push, remove, pop gives the removed handler back",
       {},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Do([] { KEvtPushHandlers(kType, kSubject); }),
        Do([] { Unreg('B'); }), Dispatch("CA"), Do([] { KEvtPopHandlers(kType, kSubject); }), Dispatch("CBA")}},
      {"pushes nest",
       {},
       {Do([] { Reg('A'); }), Do([] { KEvtPushHandlers(kType, kSubject); }), Do([] { Reg('B'); }),
        Do([] { KEvtPushHandlers(kType, kSubject); }), Do([] { Reg('C'); }), Dispatch("CBA"),
        Do([] { KEvtPopHandlers(kType, kSubject); }), Dispatch("BA"), Do([] { KEvtPopHandlers(kType, kSubject); }),
        Dispatch("A")}},
      {"a pop without a saved set removes the pair",
       {},
       {Do([] { Reg('A'); }), Do([] { EXPECT_TRUE(KEvtPopHandlers(kType, kSubject)); }), Dispatch(""),
        Do([] { EXPECT_FALSE(KEvtPopHandlers(kType, kSubject)); })}},
      {"a pop during a dispatch goes on in the restored set",
       {{'C', Once([](void*) { KEvtPopHandlers(kType, kSubject); })}},
       {Do([] { Reg('A'), Reg('B'); }), Do([] { KEvtPushHandlers(kType, kSubject); }),
        Do([] { Unreg('B'), Reg('C'); }), Dispatch("CBA"), Dispatch("BA")}},
      {"a push during a dispatch keeps the running chain",
       {{'C', Once([](void*) {
          // The push saves A, B and C, and the two changes after it touch only the new set. The
          // running chain skips the removed B and the new D, giving "CA"; the next dispatch gives
          // "DCA", and the pop brings back "CBA".
          KEvtPushHandlers(kType, kSubject);
          Reg('D');
          Unreg('B');
        })}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("CA"), Dispatch("DCA"),
        Do([] { KEvtPopHandlers(kType, kSubject); }), Dispatch("CBA")}},
      {"a pair removed and made again during a dispatch adds nothing to it",
       {{'C', Once([](void*) {
          // Registering E makes a new pair under the same type and subject. The running dispatch
          // must end after C and not wander into it, so E is first called by the next dispatch.
          EXPECT_TRUE(KEvtUnregisterAll(kType, kSubject));
          Reg('E');
        })}},
       {Do([] { Reg('A'), Reg('B'), Reg('C'); }), Dispatch("C"), Dispatch("E")}},
  };
  return kScenarios;
}

TEST(KEvtDispatch, ScenariosCallHandlersInTheirOrder) {
  for (const Scenario& s : Scenarios()) {
    SCOPED_TRACE(s.name);
    KEvtDestroy();
    gActions = s.actions;
    for (const Step& step : s.steps) {
      if (step.op) {
        step.op();
        continue;
      }
      gCalls.clear();
      int params = 0;
      BOOL any = KEvtDispatch(kType, kSubject, 1, &params);
      EXPECT_EQ(gCalls, step.expect);
      // The result must be exactly 1 when a handler ran and 0 when none did.
      EXPECT_EQ(any, gCalls.empty() ? 0 : 1);
    }
    gActions.clear();
  }
  KEvtDestroy();
}

TEST(KEvtDispatch, PairsAreKeptApartByTypeAndSubject) {
  KEvtDestroy();
  gActions.clear();
  // Many pairs, so the pair array grows and rehashes while handlers are in it.
  for (u32 s = 0; s < 40; ++s) {
    ASSERT_TRUE(KEvtRegisterHandler(kType, s, 1, 0, H('A' + s % 8)));
    // Same subject, but s + 1 is never zero, so the type always differs, and the handler is the
    // next letter. A lookup that ignored the type could then record the wrong one: for s = 7 it is
    // H under kType and A here.
    ASSERT_TRUE(KEvtRegisterHandler(kType ^ (s + 1), s, 1, 0, H('A' + (s + 1) % 8)));
  }
  for (u32 s = 0; s < 40; ++s) {
    gCalls.clear();
    KEvtDispatch(kType, s, 1, nullptr);
    EXPECT_EQ(gCalls, std::string(1, static_cast<char>('A' + s % 8)));
  }
  gCalls.clear();
  EXPECT_FALSE(KEvtDispatch(kType, 1000, 1, nullptr));
  // The pair exists but has no handler for id 2, unlike the line above, where the pair itself is
  // missing.
  EXPECT_FALSE(KEvtDispatch(kType, 3, 2, nullptr));
  EXPECT_EQ(gCalls, "");
  // Only the first call finds the pair. Subject 4 must still answer afterwards.
  EXPECT_TRUE(KEvtUnregisterAll(kType, 3));
  EXPECT_FALSE(KEvtUnregisterAll(kType, 3));
  EXPECT_FALSE(KEvtDispatch(kType, 3, 1, nullptr));
  EXPECT_TRUE(KEvtDispatch(kType, 4, 1, nullptr));
  KEvtDestroy();
}

TEST(KEvtRegistry, BadArgumentsAndMissingPairs) {
  KEvtDestroy();
  KErrSetLastError(0);
  EXPECT_FALSE(KEvtRegisterHandler(kType, kSubject, 1, 0, nullptr));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  // Cleared again so that the next check cannot pass on the code left by the refusal above.
  KErrSetLastError(0);
  EXPECT_FALSE(KEvtRegisterHandler(kType, kSubject, 1, 1, H('A')));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(KEvtDispatch(kType, kSubject, 1, nullptr));
  // Fails because the refused registrations must not have created the pair. Once a pair exists, a
  // push works even without handlers, as the end of this test shows.
  EXPECT_FALSE(KEvtPushHandlers(kType, kSubject));
  EXPECT_FALSE(KEvtUnregisterHandler(kType, kSubject, 1, nullptr));

  Reg('A');
  // A removal needs both the handler and the id to match. These two misses must leave A in place
  // for the third call to remove.
  EXPECT_FALSE(KEvtUnregisterHandler(kType, kSubject, 1, H('B')));
  EXPECT_FALSE(KEvtUnregisterHandler(kType, kSubject, 2, H('A')));
  EXPECT_TRUE(KEvtUnregisterHandler(kType, kSubject, 1, H('A')));
  EXPECT_TRUE(KEvtPushHandlers(kType, kSubject));  // the pair outlives its last handler
  KEvtDestroy();
}

}  // namespace
