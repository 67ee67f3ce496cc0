// A guild record for other modules: tag, name, two texts, emblem, level,
// experience and gold, two item stores, a member list and the guild post.
// It is written as a save image and rebuilt from images that arrive in parts;
// the member list travels as an image of its own with packed names.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct Inventory;
struct GuildMember;
struct GuildRecord;

inline constexpr i32 MAX_GUILD_MEMBERS = 100;
inline constexpr i32 GUILD_POST_BUFFER_SIZE = 1024;
inline constexpr i32 GUILD_IMAGE_HEADER = 541;
inline constexpr i32 GUILD_MEMBER_ENTRY = 22;
inline constexpr i32 GUILD_STORE_LIST_MAX = 4096;
inline constexpr i32 GUILD_OLD_ITEM_SIZE = 25;
inline constexpr u32 GUILD_FLAG_EXPERIENCE = 0x02;
inline constexpr u32 GUILD_FLAG_CHANGED = 0x10;
inline constexpr u32 GUILD_FLAG_ANNOUNCED = 0x40;
inline constexpr const char* GUILD_NAME_ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

struct GuildMemberInfo {
  const char* name;
  u8 postSlot;
  u8 value8;
  u16 value16;
  u16 rankClass;  // bits 0-3 class, bits 5-7 rank
  u32 credit;
};

GuildRecord* GuildCreate(PoolSystem* pool);
void GuildFree(GuildRecord* guild);
// The image (541 bytes, then with withItems both stores as item lists of at
// most 4096 bytes each): its size.
i32 GuildWriteImage(GuildRecord* guild, u8* image, i32 reserved, i32 withItems);
// 1 while collecting or when the image is loaded; 0 (logged) for a part that
// is refused: empty, past its total, or a total too short for the header.
i32 GuildReadImagePart(GuildRecord* guild, i32 reserved, u16 partLength, u16 continues, u16 totalLength,
                       const u8* part);
// Bytes written, 0 when outSize is below 22 per member and 3.
i32 GuildWriteMembers(GuildRecord* guild, u8* out, i32 outSize);
// As the image; a member count above 100, or more members than the total
// holds, is refused.
i32 GuildReadMembersPart(GuildRecord* guild, i32 reserved, u16 partLength, u16 continues, u16 totalLength,
                         const u8* part);
i32 GuildIsComplete(GuildRecord* guild);
void GuildSetChanged(GuildRecord* guild, i32 on);
u32 GuildIsChanged(GuildRecord* guild);
void GuildSetAnnounced(GuildRecord* guild, i32 on);
u32 GuildIsAnnounced(GuildRecord* guild);
const char* GuildGetTag(GuildRecord* guild);
const char* GuildGetName(GuildRecord* guild);
const char* GuildGetText1(GuildRecord* guild);
const char* GuildGetText2(GuildRecord* guild);
void GuildSetText1(GuildRecord* guild, const char* text);
void GuildSetText2(GuildRecord* guild, const char* text);
u8 GuildGetMemberCount(GuildRecord* guild);
void GuildGetEmblem(GuildRecord* guild, u8* a, u8* b, u8* c);
void GuildSetEmblem(GuildRecord* guild, u8 a, u8 b, u8 c);
u8 GuildGetExtra(GuildRecord* guild);
u32 GuildGetFlags(GuildRecord* guild);
u64 GuildGetExperience(GuildRecord* guild);
void GuildSetExperience(GuildRecord* guild, u64 value);
u64 GuildGetNextLevelExperience(GuildRecord* guild);
u32 GuildAddExperience(GuildRecord* guild, const char* memberName, u32 amount);
u16 GuildGetLevel(GuildRecord* guild);
u32 GuildGetLevelValue(GuildRecord* guild);
u64 GuildGetGold(GuildRecord* guild);
void GuildSetGold(GuildRecord* guild, u64 value);
void GuildAddGold(GuildRecord* guild, u32 amount);
u32 GuildTakeGold(GuildRecord* guild, u32 amount);
Inventory* GuildGetStore1(GuildRecord* guild);
Inventory* GuildGetStore2(GuildRecord* guild);
void GuildSetStore1Id(GuildRecord* guild, i32 id);
i32 GuildGetStore1Id(GuildRecord* guild);
void GuildSetStore2Id(GuildRecord* guild, i32 id);
i32 GuildGetStore2Id(GuildRecord* guild);
void GuildSetStore3Id(GuildRecord* guild, i32 id);
i32 GuildGetStore3Id(GuildRecord* guild);
// The raw item list kept from the last loaded image (null and 0 when none).
const u8* GuildGetStore1Data(GuildRecord* guild, const u8** data, u16* size);
const u8* GuildGetStore2Data(GuildRecord* guild, const u8** data, u16* size);
i32 GuildPostAdd(GuildRecord* guild, const char* memberName, const char* text);
// author holds 16 bytes, text 256; the next entry's position, 0 at the end.
i32 GuildPostGet(GuildRecord* guild, i32 position, char* author, char* text);
// destination holds GUILD_POST_BUFFER_SIZE bytes.
i32 GuildPostCopy(GuildRecord* guild, u8* destination);
// The guild, or null (logged) for a total above 1024 or a part past it.
GuildRecord* GuildPostReceive(GuildRecord* guild, u16 partLength, u16 offset, u16 totalSize, const u8* part);
GuildMember* GuildNextMember(GuildRecord* guild, GuildMember* member);
GuildMember* GuildFindMember(GuildRecord* guild, const char* name);
void GuildRemoveMember(GuildRecord* guild, const char* name);
void MemberGetInfo(GuildMember* member, GuildMemberInfo* info);
void MemberSetInfo(GuildMember* member, const GuildMemberInfo* info);
u32 MemberGetRank(GuildMember* member);
void MemberSetRank(GuildMember* member, u32 rank);
u32 MemberGetClass(GuildMember* member);
u32 GuildRankFromWord(u32 value);
