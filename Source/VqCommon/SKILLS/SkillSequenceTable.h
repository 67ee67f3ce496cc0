// The players' skill sequences: game content compiled into the program,
// read only by SkillSequence.cpp. Each list is built from runs of frames of
// one mode; a run may fire one event on one of its frames.
#pragma once

#include <array>
#include <cstddef>

#include "VqCommon/SKILLS/SkillSequence.h"

namespace skillseq {

// Player modes the sequences show.
enum : u8 {
  kAttack1 = 7,
  kAttack2 = 8,
  kCast = 10,
  kThrow = 11,
  kKick = 12,
  kSkill1 = 13,
  kSkill2 = 14,
  kSkill3 = 15,
  kSkill4 = 16,
};

inline constexpr u8 kNoEvent = 0xFF;

struct Run {
  u8 mode;
  u8 first;      // the graphics frame of the run's first record
  u8 count;
  u8 eventAt;    // index within the run, kNoEvent for none
  u8 event;
};

template <std::size_t N, std::size_t R>
constexpr std::array<SequenceFrame, N> Build(const Run (&runs)[R]) {
  std::array<SequenceFrame, N> out{};
  std::size_t at = 0;
  for (const Run& r : runs)
    for (u8 i = 0; i < r.count && at < N; ++i, ++at) {
      out[at].nMode = r.mode;
      out[at].nFrame = static_cast<u8>(r.first + i);
      out[at].nEvent = i == r.eventAt ? r.event : 0;
    }
  return out;
}

template <std::size_t R>
constexpr std::size_t Length(const Run (&runs)[R]) {
  std::size_t n = 0;
  for (const Run& r : runs) n += r.count;
  return n;
}

#define SKILLSEQ_LIST(name, ...)                                                                    \
  inline constexpr Run name##Runs[] = {__VA_ARGS__};                                                \
  inline constexpr auto name##Frames = Build<Length(name##Runs)>(name##Runs);                       \
  inline constexpr SkillSequence name = {name##Frames.data(), static_cast<i32>(name##Frames.size()), \
                                             static_cast<i32>(name##Frames.size())};

// Bare hands: one swing of the first attack, struck on its ninth frame.
SKILLSEQ_LIST(kJab, {kAttack1, 0, 13, 8, 1})
// Held weapons: a longer swing.
SKILLSEQ_LIST(kStrike, {kAttack1, 0, 16, 10, 1})
// Two blows: the first attack, then the second.
SKILLSEQ_LIST(kDoubleStrike, {kAttack1, 0, 8, 5, 1}, {kAttack2, 0, 8, 5, 1})
// Three quick blows of the first attack.
SKILLSEQ_LIST(kFlurry, {kAttack1, 0, 6, 3, 1}, {kAttack1, 0, 6, 3, 1}, {kAttack1, 0, 6, 3, 1})
// A shot or a cast that fires once.
SKILLSEQ_LIST(kVolley, {kAttack1, 0, 12, 7, 1})
SKILLSEQ_LIST(kCastOnce, {kCast, 0, 14, 9, 1})
// A cast held over two passes, firing at the end of each.
SKILLSEQ_LIST(kChannel, {kCast, 0, 10, 7, 1}, {kCast, 4, 6, 4, 1})
SKILLSEQ_LIST(kKickOnce, {kKick, 0, 12, 7, 1})
SKILLSEQ_LIST(kThrowOnce, {kThrow, 0, 12, 8, 1})
// A turn on the spot: a wind-up, two hits, the recovery.
SKILLSEQ_LIST(kWhirl, {kSkill1, 0, 4, kNoEvent, 0}, {kSkill1, 4, 8, 2, 1}, {kSkill1, 4, 8, 2, 1},
              {kSkill1, 12, 4, kNoEvent, 0})
// A leap: the jump, the landing blow (event 2 marks the landing).
SKILLSEQ_LIST(kLeap, {kSkill2, 0, 10, 9, 2}, {kAttack1, 6, 8, 2, 1})
SKILLSEQ_LIST(kCharge, {kSkill3, 0, 12, kNoEvent, 0}, {kAttack1, 4, 8, 3, 1})
SKILLSEQ_LIST(kShout, {kSkill4, 0, 16, 10, 1})

#undef SKILLSEQ_LIST

// Weapon-class indices: 0 bare hands, 1 one-handed thrust, 2 two-handed
// thrust, 3 one-handed swing, 4 two-handed swing, 5 bow, 6 crossbow, 7 staff,
// 8..11 two weapons, 12 claw, 13 two claws.
struct SlotRow {
  SequenceEntry e[NUM_SEQUENCE_WEAPON_CLASSES];
};

inline constexpr SequenceEntry E(const SkillSequence& list, i32 rate) { return {&list, rate, list.nLength}; }
inline constexpr SequenceEntry kNone = {nullptr, 0, 0};

// The same list for every weapon class.
inline constexpr SlotRow All(const SkillSequence& list, i32 rate) {
  SlotRow r{};
  for (SequenceEntry& e : r.e) e = E(list, rate);
  return r;
}
// Melee lists: none for bows and crossbows.
inline constexpr SlotRow Melee(const SkillSequence& hands, const SkillSequence& held, i32 rate) {
  SlotRow r{};
  for (i32 i = 0; i < NUM_SEQUENCE_WEAPON_CLASSES; ++i) r.e[i] = i == 5 || i == 6 ? kNone : E(held, rate);
  r.e[0] = E(hands, rate);
  return r;
}
// Only with a bow or a crossbow.
inline constexpr SlotRow Ranged(const SkillSequence& list, i32 rate) {
  SlotRow r{};
  r.e[5] = E(list, rate);
  r.e[6] = E(list, rate);
  return r;
}
// Only with two weapons or two claws.
inline constexpr SlotRow Paired(const SkillSequence& list, i32 rate) {
  SlotRow r{};
  for (i32 i : {8, 9, 10, 11, 13}) r.e[i] = E(list, rate);
  return r;
}

inline constexpr SlotRow kPlayerSequences[NUM_PLAYER_SEQUENCES] = {
    {},                              // 0: no sequence
    Melee(kJab, kStrike, 1),         // 1
    Melee(kDoubleStrike, kDoubleStrike, 1),
    Melee(kFlurry, kFlurry, 1),
    Ranged(kVolley, 1),
    All(kCastOnce, 1),               // 5
    All(kChannel, 1),
    Melee(kKickOnce, kKickOnce, 1),
    All(kThrowOnce, 1),
    Melee(kWhirl, kWhirl, 1),
    Melee(kLeap, kLeap, 1),          // 10
    Melee(kCharge, kCharge, 1),
    All(kShout, 1),
    Paired(kDoubleStrike, 1),
    Paired(kFlurry, 2),
    Ranged(kDoubleStrike, 1),        // 15
    Melee(kStrike, kStrike, 2),
    All(kKickOnce, 2),
    Melee(kJab, kJab, 2),
    All(kCastOnce, 2),
    Melee(kWhirl, kWhirl, 2),        // 20
    Ranged(kVolley, 2),
    Melee(kLeap, kLeap, 2),
    All(kChannel, 2),
};

}  // namespace skillseq
