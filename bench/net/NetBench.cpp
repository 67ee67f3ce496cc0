// Cutting a client stream into messages against copying it, and framing
// server blocks against coding them alone; the queue server's cutting of
// the same reads against the bare loop.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Corbel/Src/PacketHuffman.h"
#include "Corbel/Src/QServer/QServer.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/SRC/Server.h"
#include "net/SRC/VqNet.h"

namespace {

using Bytes = std::vector<u8>;

// Random valid client messages of every id with a size, about 1 MiB.
Bytes MakeClientStream(size_t total) {
  std::mt19937 rng(18);
  std::vector<u8> ids;
  for (u32 id = 0; id < 256; ++id)
    if (NetClientSizeEntry(static_cast<u8>(id)) != NET_SIZE_NONE) ids.push_back(static_cast<u8>(id));
  Bytes out;
  while (out.size() < total) {
    const u8 id = ids[rng() % ids.size()];
    const i32 entry = NetClientSizeEntry(id);
    if (entry != NET_SIZE_VARIABLE) {
      const size_t at = out.size();
      out.resize(at + static_cast<size_t>(entry));
      for (size_t i = at + 1; i < out.size(); ++i) out[i] = static_cast<u8>(rng());
      out[at] = id;
    } else if (id == 0x6C) {
      const u8 n = static_cast<u8>(rng() % 40);
      out.push_back(id);
      out.push_back(n);
      for (u32 i = 0; i < n + 5u; ++i) out.push_back(static_cast<u8>(rng()));
    } else {
      out.push_back(id);
      out.push_back(1);
      out.push_back(2);
      for (int s = 0; s < 2; ++s) {
        for (u32 i = rng() % 16; i > 0; --i) out.push_back(static_cast<u8>('a' + rng() % 26));
        out.push_back(0);
      }
      const u8 c = static_cast<u8>(rng() % 32);
      out.push_back(c);
      for (u32 i = 0; i < c; ++i) out.push_back(static_cast<u8>(rng()));
    }
  }
  return out;
}

const Bytes& ClientStream() {
  static const Bytes stream = MakeClientStream(1 << 20);
  return stream;
}

// Blocks of 516 bytes of server messages, as the game server's flush sends them.
std::vector<Bytes> MakeServerBlocks(size_t count) {
  std::mt19937 rng(19);
  std::vector<Bytes> blocks;
  while (blocks.size() < count) {
    Bytes b;
    while (b.size() < NET_MAX_MESSAGE) {
      const u8 id = static_cast<u8>(rng() % NET_S2C_FIRST_SYSTEM);
      const i32 entry = NetServerSizeEntry(id);
      if (entry <= 0) continue;
      for (i32 i = 0; i < entry; ++i) b.push_back(static_cast<u8>(i == 0 ? id : rng() % 24));
    }
    b.resize(NET_MAX_MESSAGE);
    blocks.push_back(std::move(b));
  }
  return blocks;
}

const std::vector<Bytes>& ServerBlocks() {
  static const std::vector<Bytes> blocks = MakeServerBlocks(2048);
  return blocks;
}

void BM_Memcpy1MiB(benchmark::State& state) {
  const Bytes& in = ClientStream();
  Bytes out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The whole stream at hand: every message's end, with the run cutter the
// server's validation cuts with.
void BM_NetCutClientStream(benchmark::State& state) {
  const Bytes& in = ClientStream();
  std::vector<u32> ends(in.size());
  u64 messages = 0;
  for (auto _ : state) {
    const NetCutResult r =
        NetCutClientMessages(in.data(), static_cast<u32>(in.size()), ends.data(), static_cast<u32>(ends.size()));
    messages += r.messages;
    benchmark::DoNotOptimize(ends.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["messages"] = benchmark::Counter(static_cast<double>(messages) / state.iterations());
}

// The same, one message's size after the other.
void BM_NetCutClientStreamOneByOne(benchmark::State& state) {
  const Bytes& in = ClientStream();
  u64 messages = 0;
  for (auto _ : state) {
    const u8* p = in.data();
    u32 left = static_cast<u32>(in.size());
    while (left > 0) {
      const NetSize s = NetClientMessageSize(p, left);
      if (s.kind != NetSizeKind::kSize || s.size > left) break;
      p += s.size;
      left -= s.size;
      ++messages;
    }
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["messages"] = benchmark::Counter(static_cast<double>(messages) / state.iterations());
}

// The same stream read 1460 bytes at a time into a read buffer that is cut
// after every read, the rest moved to its front: the queue server's pattern.
void BM_NetCutClientReads1460(benchmark::State& state) {
  const Bytes& in = ClientStream();
  u8 buffer[1460];
  for (auto _ : state) {
    u32 held = 0;
    size_t at = 0;
    while (at < in.size()) {
      const u32 take = static_cast<u32>(std::min<size_t>(sizeof(buffer) - held, in.size() - at));
      std::memcpy(buffer + held, in.data() + at, take);
      at += take;
      held += take;
      u32 pos = 0;
      while (pos < held) {
        const NetSize s = NetClientMessageSize(buffer + pos, held - pos);
        if (s.kind != NetSizeKind::kSize || s.size > held - pos) break;
        pos += s.size;
      }
      std::memmove(buffer, buffer + pos, held - pos);
      held -= pos;
    }
    benchmark::DoNotOptimize(buffer[0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

// The same reads through the queue server: each read lands in a client's read
// buffer and QSrvProcessMsg cuts and queues it with the transport's hook. What
// was queued is popped after each read outside the timing (the application's
// share), as an application that keeps up would. The reads are timed one by
// one: pausing the benchmark's own timer ~700 times an iteration costs more
// than what it would leave out. The bare loop's reads follow one another, so
// the stream it reads from is fetched ahead of it and comes from the cache
// (reading it once more costs that loop nothing); here the popping between
// reads breaks that run, so the next read's bytes are brought into the cache
// before its timing starts, for both sides to read the same bytes alike.
void BM_QSrvProcessMsgReads1460(benchmark::State& state) {
  const Bytes& in = ClientStream();
  TQSERVER* s = QSInit(QS_MODE_IN_PROCESS, NET_LIST_COUNT, 0, 1, NetServerValidateClientMessage, nullptr, nullptr,
                       nullptr);
  QSSetCutHook(s, NetServerCutClientMessages);
  const u32 address = 0x0100007F;
  QSAddTrustedNetwork(s, address, 32);  // its control messages pass, its spam checks never fail
  TCLIENT* c = QSrvAddClient(s, PLAT_INVALID_SOCKET, address, 0);
  u8 out[READ_BUFFER_SIZE];
  u64 queued = 0;
  auto drain = [&] {
    for (u32 list = 0; list < NET_LIST_COUNT; ++list) {
      while (QSReceiveMessage(s, list, out, sizeof(out)) >= 0) ++queued;
    }
  };
  for (auto _ : state) {
    u64 spent = 0;
    size_t at = 0;
    while (at < in.size() && !c->closed.load()) {
      const size_t next = std::min(in.size(), at + READ_BUFFER_SIZE);
      u32 touched = in[next - 1];
      for (size_t i = at; i < next; i += 64) touched += in[i];
      benchmark::DoNotOptimize(touched);
      const u64 t0 = PlatMonotonicNs();
      {
        PlatCritSectLock lock(c->lock);
        const u32 take = static_cast<u32>(std::min<size_t>(READ_BUFFER_SIZE - c->nMsgBuffSize, in.size() - at));
        std::memcpy(c->readBuffer + c->nMsgBuffSize, in.data() + at, take);
        c->nMsgBuffSize += take;
        at += take;
      }
      QSrvProcessMsg(s, c);
      spent += PlatMonotonicNs() - t0;
      drain();
    }
    drain();
    {
      PlatCritSectLock lock(c->lock);
      c->nMsgBuffSize = 0;
    }
    state.SetIterationTime(static_cast<double>(spent) * 1e-9);
  }
  if (c->closed.load()) state.SkipWithError("the client was closed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["messages"] = benchmark::Counter(static_cast<double>(queued) / state.iterations());
  QSReleaseClient(s, c);
  QSShutdown(s, nullptr, 0);
}

void BM_HuffmanEncode516(benchmark::State& state) {
  HuffmanInit();
  const std::vector<Bytes>& blocks = ServerBlocks();
  u8 out[NET_MAX_FRAME_BODY];
  for (auto _ : state) {
    for (const Bytes& b : blocks) {
      const u32 n = HuffmanEncode(out, sizeof(out), b.data(), NET_MAX_MESSAGE);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out[0]);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * blocks.size() * NET_MAX_MESSAGE));
}

void BM_NetFrameBuild516(benchmark::State& state) {
  HuffmanInit();
  const std::vector<Bytes>& blocks = ServerBlocks();
  u8 out[NET_FRAME_BUILD_ROOM];
  for (auto _ : state) {
    for (const Bytes& b : blocks) {
      u32 start;
      const u32 n = NetFrameBuild(out, b.data(), NET_MAX_MESSAGE, &start);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out[start]);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * blocks.size() * NET_MAX_MESSAGE));
}

BENCHMARK(BM_Memcpy1MiB);
BENCHMARK(BM_NetCutClientStream);
BENCHMARK(BM_NetCutClientStreamOneByOne);
BENCHMARK(BM_NetCutClientReads1460);
BENCHMARK(BM_QSrvProcessMsgReads1460)->UseManualTime();
BENCHMARK(BM_HuffmanEncode516);
BENCHMARK(BM_NetFrameBuild516);

}  // namespace
