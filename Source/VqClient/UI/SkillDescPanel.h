// The character panel's attack sections: for each skill on a mouse button
// its name, the damage it would do and its attack rating, picked by the
// description row's damage and attack-rating slot numbers.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Skill;
struct SkillsRecord;

inline constexpr i32 SKILLDESC_DAMAGE_SLOTS = 36;
inline constexpr i32 SKILLDESC_ATTACK_SLOTS = 18;

// Draws its own value between x1 and x2 at y.
using SkillDescDamageFunc = void (*)(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y,
                                     i32 x2);
// Fills rating 1, colour 1, rating 2, colour 2.
using SkillDescAttackFunc = void (*)(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32* r1, i32* c1,
                                     i32* r2, i32* c2);

// Null for an empty slot or an index outside the table.
SkillDescDamageFunc SkillDescGetDamageFunc(i32 slot);
SkillDescAttackFunc SkillDescGetAttackFunc(i32 slot);

// Both skills' sections (left rows 0-5, right 6-11).
void SkillDescDrawPanelSkills(Unit* unit);
void SkillDescDrawPanelSkill(Unit* unit, Skill* skill, i32 base);
// The first rating of the left (left set) or right skill's attack function; 0
// without one.
i32 SkillDescGetPanelAttackRating(Unit* unit, i32 left);

// The number drawers.
void SkillDescDrawDamageRange(i32 min, i32 max, u32 colour, i32 x1, i32 y, i32 x2);
void SkillDescDrawTwoValues(const char16_t* text1, const char16_t* text2, i32 x1, i32 y, i32 x2, u32 colour1,
                            u32 colour2);
void SkillDescDrawValue(i32 value, u32 colour, i32 x1, i32 y, i32 x2);
// A range's text as the damage line writes it ("7-8", "12K-25K", "9000-12K").
void SkillDescFormatDamageRange(char16_t* out, u32 size, i32 min, i32 max);

// Tools: called with each number text the sections draw, with its row's y
// and colour (null: none).
using SkillDescPanelRecorder = void (*)(const char16_t* text, i32 y, u32 colour);
void SkillDescPanelSetRecorder(SkillDescPanelRecorder recorder);
