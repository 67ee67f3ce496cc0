// The service's news: a message of the day and dated items, kept in the
// download cache so the service is asked only for newer ones, and handed to
// the lobby through two callbacks.
#pragma once

#include "Platform/PlatTypes.h"
#include "net/Gh/GhClient.h"

inline constexpr u32 GH_NEWS_MAX_ITEMS = 256;
inline constexpr u32 GH_NEWS_TEXT = 1024;

u32 GhBeginNews(GhNewsItemFn item, GhNewsBeginFn begin);
u32 GhEndNews();
// The handler of reply 0x46.
u32 GhOnNewsReply(const u8* payload, u32 length);
// "GHNews-VqCL" for classic chat, else "GHNews-VqEX"; refused (false) while
// the news is started.
bool GhSetNewsClassic(bool classic);
const char* GhNewsCacheName();
// Reads a cached news file into the table; false (table emptied) when it
// breaks the layout.
bool GhNewsLoadBytes(const u8* data, u32 size);
u32 GhNewsCount();
u32 GhNewsNewest();
