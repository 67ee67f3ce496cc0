/*
 * Plays Ogg/Theora clips from a copy of the bytes held in memory, in two passes. At the open,
 * Finish has ScanBytes walk the pages to check the headers, count frames and, for movies, decode
 * all the sound; it then rewinds by loading the bytes into a fresh Ogg reader for playback. From
 * there callers repeat wait, do-frame and next-frame, where DoFrame pulls one packet,
 * ConvertPicture turns it into RGB and WritePanel or PlatMovieCopyToBuffer converts that to the
 * caller's format. PlatVideoState carries the position between those calls, and both the panel and
 * the movie functions are thin wrappers over the same helpers.
 */
#include "Platform/PlatVideo.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "Platform/PlatDebug.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatTime.h"

namespace {

// Far beyond any clip the game plays; bounds what a hostile file can make us hold.
constexpr u32 kMaxSide = 4096;
// At 25 frames a second this is over eleven hours. It also keeps the due-time product in Wait
// within 64 bits.
constexpr u32 kMaxFrames = 1u << 20;
constexpr std::size_t kMaxFileBytes = 512u << 20;
// Counts 16-bit values over all channels together, so the cap is 128 MiB of memory.
constexpr std::size_t kMaxSoundSamples = 64u << 20;

void DefaultLog(const char* line) { PlatDebugOutput(line); }
PlatVideoLogSink gLog = DefaultLog;

// A long name is cut by snprintf at the buffer's size, which may also lose the reason at the end
// of the line.
void Refuse(const std::string& name, const char* why) {
  char line[600];
  std::snprintf(line, sizeof(line), "Video: refused %s (%s)", name.c_str(), why);
  gLog(line);
}

// A 5-5-5 colour to the fixed palette's nearest entry.
const std::array<u8, 32768>& NearestTable() {
  // Built once, on the first call, with one palette search for each of the 32768 colours; after
  // that a pixel costs a single lookup.
  static const std::array<u8, 32768> table = [] {
    std::array<u8, 32768> t{};
    for (u32 c = 0; c < 32768; ++c) {
      // Widens five bits to the full byte range, so 31 becomes 255 and white stays white; a plain
      // shift by three would stop at 248.
      const u32 r = ((c >> 10) & 31) * 255 / 31, g = ((c >> 5) & 31) * 255 / 31, b = (c & 31) * 255 / 31;
      t[c] = PlatVideoNearestIndex(static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b));
    }
    return t;
  }();
  return table;
}

u8 Clamp(int v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Keeps the top five bits of each channel without rounding: 0x00FF8000 gives red 31, green 16,
// blue 0, which packs to 0x7E00.
u16 Rgb555(u32 rgb) { return static_cast<u16>(((rgb >> 19) & 31) << 10 | ((rgb >> 11) & 31) << 5 | ((rgb >> 3) & 31)); }

// The BT.601 conversion (limited range, 16.16 fixed point): its terms by
// sample value, and its clamp by the sum's integer part, so a picture
// converts with adds and lookups only.
struct ColourTables {
  int luma[256], redCr[256], greenCb[256], greenCr[256], blueCb[256];
  // The sums' integer parts lie within -277..534.
  static constexpr int kClampBias = 512;
  // Covers sums from -512 to 1023, wider than the range above, so a biased index stays inside the
  // table for every sample triple.
  u8 clamp[1536];
};

const ColourTables& Colours() {
  static const ColourTables t = [] {
    ColourTables c{};
    for (int v = 0; v < 256; ++v) {
      // The added 32768 is one half in 16.16, so the later shift rounds to nearest. It sits in the
      // luma term alone because each channel's sum includes luma exactly once. Sample 16 gives 0
      // and sample 235 gives 255 after the shift.
      c.luma[v] = (v - 16) * 76309 + 32768;
      c.redCr[v] = 104597 * (v - 128);
      c.greenCb[v] = -25675 * (v - 128);
      c.greenCr[v] = -53279 * (v - 128);
      c.blueCb[v] = 132201 * (v - 128);
    }
    for (int i = 0; i < 1536; ++i) c.clamp[i] = Clamp(i - ColourTables::kClampBias);
    return c;
  }();
  return t;
}

}  // namespace

// Everything one open video owns, apart from the panel buffer, which belongs to the caller. The
// destructor can run on a state whose open failed halfway, which is why the Ogg members start
// zeroed and the stream has a ready flag.
struct PlatVideoState {
  std::string name;
  std::vector<u8> bytes;
  // The frame decoder's own read of the bytes.
  ogg_sync_state sync{};
  ogg_stream_state stream{};
  bool streamReady = false;
  long serial = 0;
  th_info info{};
  th_dec_ctx* decoder = nullptr;
  u32 fpsNum = 25, fpsDen = 1;
  u32 picWidth = 0, picHeight = 0;
  bool doubleRows = false;
  u32 openTick = 0;
  u32 frameCount = 0;
  // Stays equal to decodedCount while the current frame is still to be decoded, and one below it
  // once that frame has been shown. DoFrame, Wait and NextFrame all tell the two situations apart
  // by this comparison.
  u32 next = 0;           // the frame the next do-frame shows
  u32 decodedCount = 0;   // frames taken from the stream so far
  // Once set it is not cleared: DoFrame then only redraws the last good picture and reads no more
  // packets.
  bool damaged = false;
  std::vector<u32> rgb;   // the last decoded picture, 0x00RRGGBB a pixel
  bool havePicture = false;
  // The panel buffer.
  u8* target = nullptr;
  u32 targetLeft = 0, targetTop = 0, targetPitch = 0, targetRows = 0, targetFlags = 0;
  // The movie's sound.
  std::vector<i16> sound;
  u32 soundRate = 0, soundChannels = 0;

  ~PlatVideoState() {
    if (decoder) th_decode_free(decoder);
    th_info_clear(&info);
    if (streamReady) ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
  }
};

namespace {

// The first read of a file: finds the picture stream and its headers, the last
// granule position (the frame count) and, for a movie, decodes the sound.
struct Scan {
  // The destructor releases the header structures on every way out of ScanBytes. The setup data is
  // needed only until the decoder has been allocated.
  bool theora = false;
  long theoraSerial = 0;
  th_info info{};
  th_comment comment{};
  th_setup_info* setup = nullptr;
  int headers = 0;
  ogg_int64_t lastGranule = -1;
  bool vorbis = false;
  long vorbisSerial = 0;
  vorbis_info vi{};
  vorbis_comment vc{};
  // Reaches 3 when the sound stream is usable; any other final value makes DecodeSound leave the
  // movie silent.
  int vorbisHeaders = 0;
  Scan() {
    th_info_init(&info);
    th_comment_init(&comment);
    vorbis_info_init(&vi);
    vorbis_comment_init(&vc);
  }
  ~Scan() {
    th_setup_free(setup);
    th_comment_clear(&comment);
    th_info_clear(&info);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }
};

// Turns the collected packets into interleaved 16-bit samples. A missing or unusable sound stream
// just returns, leaving the rate and channel count at 0, so the picture still opens.
void DecodeSound(Scan& scan, std::vector<ogg_packet>& packets, std::vector<std::vector<u8>>& store, PlatVideoState* s) {
  if (!scan.vorbis || scan.vorbisHeaders != 3) return;
  vorbis_dsp_state vd;
  vorbis_block vb;
  if (vorbis_synthesis_init(&vd, &scan.vi) != 0) return;
  vorbis_block_init(&vd, &vb);
  const int channels = scan.vi.channels;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    ogg_packet op = packets[i];
    // The stored packet's own pointer led into the Ogg stream's buffer, which later pages
    // overwrite and which is freed by now. It must be pointed at the copied bytes before use.
    op.packet = store[i].data();
    // A packet that fails to decode is passed over, and the sound goes on with the next one.
    if (vorbis_synthesis(&vb, &op) == 0) vorbis_synthesis_blockin(&vd, &vb);
    float** pcm = nullptr;
    int n;
    while ((n = vorbis_synthesis_pcmout(&vd, &pcm)) > 0) {
      // A block that would pass the cap is left unread, so the sound ends there while the open
      // still succeeds.
      if (s->sound.size() + static_cast<std::size_t>(n) * channels > kMaxSoundSamples) break;
      for (int k = 0; k < n; ++k)
        for (int c = 0; c < channels; ++c) {
          // Lossy decoding can overshoot full scale, and converting such a value to 16 bits
          // unclamped would go out of range. Full scale maps to 32767 and -32767.
          const float v = std::clamp(pcm[c][k], -1.0f, 1.0f);
          s->sound.push_back(static_cast<i16>(v * 32767.0f));
        }
      vorbis_synthesis_read(&vd, n);
    }
  }
  s->soundRate = static_cast<u32>(scan.vi.rate);
  s->soundChannels = static_cast<u32>(channels);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
}

// Reads the bytes' pages up to the end of the streams they begin. Returns the
// number of bytes the streams take, 0 with `why` set when they are no video.
std::size_t ScanBytes(PlatVideoState* s, bool withSound, const char** why) {
  // The walk goes on until the bytes run out, the streams have ended, another file begins or an
  // error sets the reason. It uses its own Ogg reader, so the one in the state is still untouched
  // when playback starts.
  Scan scan;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  if (!s->bytes.empty()) {
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(s->bytes.size()));
    std::memcpy(buffer, s->bytes.data(), s->bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(s->bytes.size()));
  }
  ogg_stream_state ts{}, vs{};
  bool tsReady = false, vsReady = false, theoraEnded = false, vorbisEnded = false, dataSeen = false;
  std::vector<ogg_packet> soundPackets;
  std::vector<std::vector<u8>> soundStore;
  std::size_t used = 0;
  ogg_page page;
  *why = nullptr;
  for (;;) {
    const int got = ogg_sync_pageout(&sync, &page);
    if (got == 0) break;
    if (got < 0) {
      if (!scan.theora) {
        *why = "not an Ogg stream";
        break;
      }
      continue;  // damage: the count still comes from the last page; playing stops at it
    }
    // One write holds every byte, so the sync's read position is the file offset.
    const std::size_t pageEnd = static_cast<std::size_t>(sync.returned);
    const long serial = ogg_page_serialno(&page);
    if (ogg_page_bos(&page)) {
      // Ogg puts the first pages of all streams in a group ahead of their data. A first page after
      // picture data, or after the known streams have ended, therefore belongs to something that
      // follows, and its bytes are not counted.
      if (dataSeen || (scan.theora && theoraEnded && (!scan.vorbis || vorbisEnded))) {
        break;  // the next file begins
      }
      used = pageEnd;
      // The kind of stream is known only from its first packet, so the page goes into a temporary
      // stream that is tried as Theora, then as Vorbis. Streams of other kinds, and second ones of
      // either kind, are cleared and ignored.
      ogg_stream_state probe;
      ogg_stream_init(&probe, static_cast<int>(serial));
      ogg_stream_pagein(&probe, &page);
      ogg_packet op;
      if (ogg_stream_packetout(&probe, &op) == 1) {
        if (!scan.theora && th_decode_headerin(&scan.info, &scan.comment, &scan.setup, &op) > 0) {
          scan.theora = true;
          scan.theoraSerial = serial;
          scan.headers = 1;
          // The plain struct copy hands the probe's buffers to ts, so the probe must not be
          // cleared on this path; the clear after the loop frees them. The sound branch does the
          // same with vs.
          ts = probe;
          tsReady = true;
          continue;
        }
        if (!scan.vorbis && vorbis_synthesis_idheader(&op) &&
            vorbis_synthesis_headerin(&scan.vi, &scan.vc, &op) == 0) {
          scan.vorbis = true;
          scan.vorbisSerial = serial;
          scan.vorbisHeaders = 1;
          vs = probe;
          vsReady = true;
          continue;
        }
      }
      ogg_stream_clear(&probe);
      continue;
    }
    if (!scan.theora) {
      *why = "no picture stream";
      break;
    }
    used = pageEnd;
    if (tsReady && serial == scan.theoraSerial) {
      ogg_stream_pagein(&ts, &page);
      ogg_packet op;
      while (ogg_stream_packetout(&ts, &op) == 1) {
        // Header packets can share a page or span several, so they are counted by packet. Later
        // packets are not decoded here; they only mark that data has begun.
        if (scan.headers < 3) {
          const int r = th_decode_headerin(&scan.info, &scan.comment, &scan.setup, &op);
          if (r < 0) {
            *why = "bad picture header";
            break;
          }
          if (r > 0) ++scan.headers;
          if (r == 0) {
            scan.headers = 3;
            dataSeen = true;
          }
        } else {
          dataSeen = true;
        }
      }
      if (*why) break;
      // A page on which no packet ends carries -1, and taking that would lose the count from the
      // page before.
      if (ogg_page_granulepos(&page) >= 0) scan.lastGranule = ogg_page_granulepos(&page);
      if (ogg_page_eos(&page)) theoraEnded = true;
    } else if (vsReady && serial == scan.vorbisSerial) {
      ogg_stream_pagein(&vs, &page);
      ogg_packet op;
      while (ogg_stream_packetout(&vs, &op) == 1) {
        if (scan.vorbisHeaders < 3) {
          if (vorbis_synthesis_headerin(&scan.vi, &scan.vc, &op) == 0) ++scan.vorbisHeaders;
          else scan.vorbisHeaders = 99;  // a broken sound stream: the picture still plays, silent
        } else if (withSound && scan.vorbisHeaders == 3) {
          // The packet's bytes live in the stream's buffer only until more pages go in, so they
          // are copied for DecodeSound, which runs after the walk.
          soundStore.emplace_back(op.packet, op.packet + op.bytes);
          soundPackets.push_back(op);
        }
      }
      if (ogg_page_eos(&page)) vorbisEnded = true;
    }
    // Stops before whatever follows the streams in the buffer, such as the rest of an archive.
    if (scan.theora && theoraEnded && (!scan.vorbis || vorbisEnded)) break;
  }
  if (tsReady) ogg_stream_clear(&ts);
  if (vsReady) ogg_stream_clear(&vs);
  ogg_sync_clear(&sync);
  if (*why) return 0;
  if (!scan.theora) {
    *why = s->bytes.empty() ? "empty file" : "not an Ogg stream";
    return 0;
  }
  if (scan.headers < 3) {
    *why = "picture headers incomplete";
    return 0;
  }
  const th_info& ti = scan.info;
  // ConvertPicture reads the planes at the picture offset plus row and column without further
  // checks, so the visible rectangle has to lie inside the coded frame.
  if (ti.pic_width == 0 || ti.pic_height == 0 || ti.pic_width > kMaxSide || ti.pic_height > kMaxSide ||
      ti.pic_x + ti.pic_width > ti.frame_width || ti.pic_y + ti.pic_height > ti.frame_height) {
    *why = "bad picture size";
    return 0;
  }
  // Wait divides by the numerator, and a zero denominator would make every frame due at once.
  if (ti.fps_numerator == 0 || ti.fps_denominator == 0) {
    *why = "bad frame rate";
    return 0;
  }
  // Allocated before the frame count because th_granule_frame needs a decoder. If a later check
  // fails, the decoder is already in the state and goes with it.
  s->decoder = th_decode_alloc(&scan.info, scan.setup);
  if (!s->decoder) {
    *why = "picture decoder refused the headers";
    return 0;
  }
  // The granule yields a frame index counted from 0, so a last index of 99 means 100 frames. No
  // granule at all gives 0, which is refused below.
  ogg_int64_t frames = scan.lastGranule >= 0 ? th_granule_frame(s->decoder, scan.lastGranule) + 1 : 0;
  if (frames <= 0) {
    *why = "no frames";
    return 0;
  }
  if (frames > kMaxFrames) {
    *why = "too many frames";
    return 0;
  }
  s->info = scan.info;
  th_info_init(&scan.info);  // the state owns the copy now
  s->serial = scan.theoraSerial;
  s->fpsNum = s->info.fps_numerator;
  s->fpsDen = s->info.fps_denominator;
  s->picWidth = s->info.pic_width;
  s->picHeight = s->info.pic_height;
  s->frameCount = static_cast<u32>(frames);
  if (withSound) DecodeSound(scan, soundPackets, soundStore, s);
  return used ? used : s->bytes.size();
}

// Takes ownership of the state: it ends up in the returned handle, or is deleted here when the
// scan refuses the bytes.
PlatVideoHandle* Finish(PlatVideoState* s, bool withSound, u32 flags) {
  const char* why = nullptr;
  const std::size_t used = ScanBytes(s, withSound, &why);
  if (!used) {
    Refuse(s->name, why ? why : "unreadable");
    delete s;
    return nullptr;
  }
  // Drops what follows the streams, so playback meets the end of the bytes where the scan stopped.
  s->bytes.resize(std::min(used, s->bytes.size()));
  ogg_sync_init(&s->sync);
  char* buffer = ogg_sync_buffer(&s->sync, static_cast<long>(s->bytes.size()));
  std::memcpy(buffer, s->bytes.data(), s->bytes.size());
  ogg_sync_wrote(&s->sync, static_cast<long>(s->bytes.size()));
  ogg_stream_init(&s->stream, static_cast<int>(s->serial));
  s->streamReady = true;
  s->doubleRows = (flags & PLAT_MOVIE_DOUBLE_ROWS) != 0;
  // Holds the picture's true rows even for a movie with doubled rows; the doubling happens during
  // the copy out.
  s->rgb.assign(static_cast<std::size_t>(s->picWidth) * s->picHeight, 0);
  auto* h = new PlatVideoHandle;
  h->state = s;
  h->width = s->picWidth;
  h->height = s->picHeight * (s->doubleRows ? 2 : 1);
  h->frames = s->frameCount;
  PlatVideoFixedPalette(h->palette);
  h->newPalette = 1;
  // Taken last, so the time spent scanning and decoding sound does not count against the first
  // frames.
  s->openTick = PlatGetTickCount();
  return h;
}

// The next picture packet: 1 with one, 0 at the end of the bytes, -1 at damage.
int NextPacket(PlatVideoState* s, ogg_packet* op) {
  // Packets already assembled are used up before another page is read. A packet gap, lost page
  // sync or a page the stream rejects all count as damage; pages of other streams are skipped.
  for (;;) {
    const int r = ogg_stream_packetout(&s->stream, op);
    if (r == 1) return 1;
    if (r < 0) return -1;
    ogg_page page;
    const int got = ogg_sync_pageout(&s->sync, &page);
    if (got == 0) return 0;
    if (got < 0) return -1;
    if (ogg_page_serialno(&page) == s->serial && ogg_stream_pagein(&s->stream, &page) != 0) return -1;
  }
}

// Fills the state's RGB picture from planes that belong to the decoder, cropped to the visible
// rectangle. If the decoder yields no planes, the previous picture stays.
void ConvertPicture(PlatVideoState* s) {
  th_ycbcr_buffer planes;
  if (th_decode_ycbcr_out(s->decoder, planes) != 0) return;
  const th_info& ti = s->info;
  // Shifts from luma to chroma positions: 4:2:0 halves both directions, 4:2:2 only the columns,
  // 4:4:4 neither.
  const int xs = (ti.pixel_fmt == TH_PF_444) ? 0 : 1;
  const int ys = (ti.pixel_fmt == TH_PF_420) ? 1 : 0;
  const ColourTables& t = Colours();
  // Pointing into the middle of the table lets negative sums index it directly.
  const u8* clamp = t.clamp + ColourTables::kClampBias;
  for (u32 row = 0; row < s->picHeight; ++row) {
    const u32 fy = ti.pic_y + row;
    const u8* yl = planes[0].data + static_cast<std::ptrdiff_t>(fy) * planes[0].stride;
    const u8* cb = planes[1].data + static_cast<std::ptrdiff_t>(fy >> ys) * planes[1].stride;
    const u8* cr = planes[2].data + static_cast<std::ptrdiff_t>(fy >> ys) * planes[2].stride;
    u32* out = s->rgb.data() + static_cast<std::size_t>(row) * s->picWidth;
    // The chroma terms once for each run of pixels sharing a sample.
    const u32 step = 1u << xs;
    for (u32 col = 0; col < s->picWidth;) {
      const u32 fx = ti.pic_x + col;
      const u8 b = cb[fx >> xs], r = cr[fx >> xs];
      const int red = t.redCr[r], green = t.greenCb[b] + t.greenCr[r], blue = t.blueCb[b];
      // The first run may be short when the picture starts inside a chroma pair. With an offset of
      // 3 and a step of 2, the first run is 1 pixel and the next starts at 4 with 2. The second
      // bound stops the last run at the picture's right edge.
      const u32 run = std::min(step - (fx & (step - 1)), s->picWidth - col);
      for (u32 k = 0; k < run; ++k) {
        const int c = t.luma[yl[fx + k]];
        *out++ = static_cast<u32>(clamp[(c + red) >> 16]) << 16 | static_cast<u32>(clamp[(c + green) >> 16]) << 8 |
                 clamp[(c + blue) >> 16];
      }
      col += run;
    }
  }
  s->havePicture = true;
}

// Does nothing without a target buffer or before a first picture exists, so a do-frame may decode
// with nowhere to draw.
void WritePanel(PlatVideoHandle* h) {
  PlatVideoState* s = h->state;
  if (!s->target || !s->havePicture) return;
  const bool wide = (s->targetFlags & PLAT_VIDEO_BUFFER_555) != 0;
  const u32 bpp = wide ? 2 : 1;
  // Must come before the subtractions below, which are unsigned and would wrap for a position
  // outside the buffer. With a pitch of 640 bytes at 2 bytes a pixel there are 320 columns, so
  // left 300 leaves 20.
  if (s->targetLeft >= s->targetPitch / bpp || s->targetTop >= s->targetRows) return;
  const u32 cols = std::min(s->picWidth, s->targetPitch / bpp - s->targetLeft);
  const u32 rows = std::min(s->picHeight, s->targetRows - s->targetTop);
  const auto& nearest = NearestTable();
  for (u32 r = 0; r < rows; ++r) {
    const u32* in = s->rgb.data() + static_cast<std::size_t>(r) * s->picWidth;
    u8* out = s->target + static_cast<std::size_t>(s->targetTop + r) * s->targetPitch + s->targetLeft * bpp;
    if (wide) {
      for (u32 c = 0; c < cols; ++c) {
        const u16 v = Rgb555(in[c]);
        // Copied bytewise because the caller's buffer need not be aligned for 16-bit writes.
        std::memcpy(out + c * 2, &v, 2);
      }
    } else {
      for (u32 c = 0; c < cols; ++c) out[c] = nearest[Rgb555(in[c])];
    }
  }
}

// Decodes at most one new frame per call. Calling it again before the next-frame call only
// redraws, so a caller may change the target buffer and repaint without moving the stream.
void DoFrame(PlatVideoHandle* h) {
  PlatVideoState* s = h->state;
  if (s->next < s->decodedCount || s->damaged) {
    WritePanel(h);
    return;
  }
  if (s->next >= h->frames) return;
  for (;;) {
    ogg_packet op;
    const int got = NextPacket(s, &op);
    int result = got == 1 ? 0 : -1;
    if (got == 1) {
      // Playback starts from the first page again, so the header packets the scan has used turn up
      // once more and are skipped.
      if (th_packet_isheader(&op)) continue;
      ogg_int64_t granule = 0;
      result = th_decode_packetin(s->decoder, &op, &granule);
      if (result == 0) {
        ConvertPicture(s);
      } else if (result == TH_DUPFRAME) {
        // A repeated frame carries no new picture: the stored RGB stays as it is, but the frame
        // still counts and takes its time slot.
        result = 0;
      }
    }
    if (result != 0) {
      // Damage or an early end: the video stops at the frame before it.
      s->damaged = true;
      // With the count lowered to the frames decoded, the current position equals the count, so
      // Wait answers 1 from now on and callers see the video as finished.
      h->frames = s->decodedCount;
      char line[600];
      std::snprintf(line, sizeof(line), "Video: %s damaged at frame %u", s->name.c_str(), s->decodedCount);
      gLog(line);
      return;
    }
    break;
  }
  ++s->decodedCount;
  h->frameNum = s->decodedCount;
  h->newPalette = 0;
  WritePanel(h);
}

u32 Wait(PlatVideoHandle* h) {
  if (!h || !h->state) return 1;
  PlatVideoState* s = h->state;
  if (s->next >= h->frames) return 1;
  if (s->next < s->decodedCount) return 1;  // shown; waits for the next-frame call
  // Computed from the frame number instead of adding up durations, so rounding does not build up.
  // Frame 3 at 25/1 is due at 120 ms; frame 30 at 30000/1001 is due at 1001 ms.
  const u64 due = static_cast<u64>(s->next) * 1000u * s->fpsDen / s->fpsNum;
  // The unsigned difference stays right across the tick's wrap: opened at 0xFFFFFFF0 and read at
  // 0x10 gives 32 ms.
  const u32 elapsed = PlatGetTickCount() - s->openTick;
  return elapsed >= due ? 0 : 1;
}

// Moves on only when the current frame has been decoded, so repeated calls cannot skip one. On the
// last frame the position stays put, and Wait keeps answering 1 because that frame is already
// shown.
void NextFrame(PlatVideoHandle* h) {
  if (!h || !h->state) return;
  PlatVideoState* s = h->state;
  if (s->next < s->decodedCount && s->next + 1 < h->frames) ++s->next;
}

PlatVideoHandle* OpenBytes(const char* name, std::vector<u8> bytes, bool withSound, u32 flags) {
  auto* s = new PlatVideoState;
  s->name = name ? name : "?";
  s->bytes = std::move(bytes);
  return Finish(s, withSound, flags);
}

}  // namespace

// The sink is shared by all videos, and null brings back the default.
void PlatVideoSetLog(PlatVideoLogSink sink) { gLog = sink ? sink : DefaultLog; }

// Index 47 is 1*36 + 1*6 + 5, giving 51, 51, 255.
void PlatVideoFixedPalette(u8 rgb[768]) {
  for (u32 i = 0; i < 216; ++i) {
    rgb[i * 3] = static_cast<u8>((i / 36) * 51);
    rgb[i * 3 + 1] = static_cast<u8>(((i / 6) % 6) * 51);
    rgb[i * 3 + 2] = static_cast<u8>((i % 6) * 51);
  }
  for (u32 i = 0; i < 40; ++i) {
    // Adding 19, half of 39 rounded down, rounds to nearest: step 20 gives 131, where plain
    // division would give 130.
    const u8 v = static_cast<u8>((i * 255 + 19) / 39);
    rgb[(216 + i) * 3] = rgb[(216 + i) * 3 + 1] = rgb[(216 + i) * 3 + 2] = v;
  }
}

void PlatVideoYCbCrToRgb(u8 y, u8 cb, u8 cr, u8* r, u8* g, u8* b) {
  // The pictures' own conversion, by the same tables.
  const ColourTables& t = Colours();
  const u8* clamp = t.clamp + ColourTables::kClampBias;
  const int c = t.luma[y];
  *r = clamp[(c + t.redCr[cr]) >> 16];
  *g = clamp[(c + t.greenCb[cb] + t.greenCr[cr]) >> 16];
  *b = clamp[(c + t.blueCb[cb]) >> 16];
}

// Compares the nearest cube entry with three greys around the colour's brightness instead of
// searching all 256. For 128, 128, 128 the cube offers 153 at squared distance 1875, while grey
// step 20 is 131 at distance 27, so the result is 236.
u8 PlatVideoNearestIndex(u8 r, u8 g, u8 b) {
  static u8 palette[768];
  static const bool ready = (PlatVideoFixedPalette(palette), true);
  (void)ready;
  // Rounds each channel to the nearest multiple of 51: 100 becomes step 2, which is 102.
  const int qr = (r + 25) / 51, qg = (g + 25) / 51, qb = (b + 25) / 51;
  u32 best = static_cast<u32>(qr * 36 + qg * 6 + qb);
  auto dist = [&](u32 i) {
    const int dr = palette[i * 3] - r, dg = palette[i * 3 + 1] - g, db = palette[i * 3 + 2] - b;
    return dr * dr + dg * dg + db * db;
  };
  int bestDist = dist(best);
  const int grey = (r * 30 + g * 59 + b * 11) / 100;
  for (int i = std::max(0, grey * 39 / 255 - 1); i <= std::min(39, grey * 39 / 255 + 1); ++i) {
    const int d = dist(216 + static_cast<u32>(i));
    // The strict comparison leaves ties with the cube, so black is 0 and white 215 although the
    // grey ramp also holds both.
    if (d < bestDist) {
      bestDist = d;
      best = 216 + static_cast<u32>(i);
    }
  }
  return static_cast<u8>(best);
}

// A null pointer with size 0 passes the first check and is refused by the scan as an empty file.
PlatVideoHandle* PlatVideoOpen(const char* name, const u8* bytes, std::size_t size) {
  if (!bytes && size) return nullptr;
  if (size > kMaxFileBytes) {
    Refuse(name ? name : "?", "too large");
    return nullptr;
  }
  PlatVideoHandle* h = OpenBytes(name, std::vector<u8>(bytes, bytes + size), false, 0);
  if (h) {
    char line[600];
    std::snprintf(line, sizeof(line), "Video: open %s frames %u %ux%u", h->state->name.c_str(), h->frames, h->width,
                  h->height);
    gLog(line);
  }
  return h;
}

PlatVideoHandle* PlatVideoOpenPath(const char* hostPath) {
  std::vector<u8> bytes;
  if (!hostPath || !PlatFileReadAll(hostPath, &bytes)) {
    Refuse(hostPath ? hostPath : "?", "cannot read the file");
    return nullptr;
  }
  return PlatVideoOpen(hostPath, bytes.data(), bytes.size());
}

// Only records the target; drawing happens at the next do-frame. The buffer must stay valid until
// another one is set or the video is closed, and a null buffer turns panel drawing off.
void PlatVideoToBuffer(PlatVideoHandle* video, u32 left, u32 top, u32 pitch, u32 rows, void* buffer, u32 flags) {
  if (!video || !video->state) return;
  PlatVideoState* s = video->state;
  s->target = static_cast<u8*>(buffer);
  s->targetLeft = left;
  s->targetTop = top;
  s->targetPitch = pitch;
  s->targetRows = rows;
  s->targetFlags = flags;
}

u32 PlatVideoWait(PlatVideoHandle* video) { return Wait(video); }

void PlatVideoDoFrame(PlatVideoHandle* video) {
  if (video && video->state) DoFrame(video);
}

void PlatVideoNextFrame(PlatVideoHandle* video) { NextFrame(video); }

void PlatVideoClose(PlatVideoHandle* video) {
  if (!video) return;
  delete video->state;
  delete video;
}

// Reads on from the file's current position and leaves it wherever reading stopped, which may be
// well past the movie's end. The file is not closed here.
PlatVideoHandle* PlatMovieOpen(PlatFile* file, u32 flags, const char* name) {
  const std::string label = name ? name : "?";
  if (!file) {
    Refuse(label, "no file");
    return nullptr;
  }
  // An archive entry read in place runs on into the archive: read until the
  // streams have ended, which the scan finds; the rest is cut off there.
  std::vector<u8> bytes;
  u8 chunk[65536];
  u32 got = 0;
  while (bytes.size() < kMaxFileBytes && PlatFileRead(file, chunk, sizeof(chunk), &got) && got > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  return PlatMovieOpenBytes(label.c_str(), bytes.data(), bytes.size(), flags);
}

PlatVideoHandle* PlatMovieOpenBytes(const char* name, const u8* bytes, std::size_t size, u32 flags) {
  const std::string label = name ? name : "?";
  if ((!bytes && size) || size > kMaxFileBytes) {
    Refuse(label, "unreadable");
    return nullptr;
  }
  PlatVideoHandle* h = OpenBytes(label.c_str(), std::vector<u8>(bytes, bytes + size), true, flags);
  if (h) {
    char line[600];
    std::snprintf(line, sizeof(line), "Video: open %s frames %u %ux%u", label.c_str(), h->frames, h->width,
                  h->state->picHeight);
    gLog(line);
  }
  return h;
}

u32 PlatMovieWait(PlatVideoHandle* movie) { return Wait(movie); }

void PlatMovieDoFrame(PlatVideoHandle* movie) {
  if (movie && movie->state) DoFrame(movie);
}

// Works from the stored picture, so it can be called any number of times per frame and copies
// nothing before the first decoded one.
void PlatMovieCopyToBuffer(PlatVideoHandle* movie, void* dest, u32 pitch, u32 rows, u32 x, u32 y, u32 flags) {
  if (!movie || !movie->state || !dest) return;
  PlatVideoState* s = movie->state;
  if (!s->havePicture) return;
  const u32 format = flags & 0xFF;
  const u32 bpp = format == PLAT_MOVIE_COPY_32 ? 4 : format == PLAT_MOVIE_COPY_24 ? 3 : 2;
  if (format < PLAT_MOVIE_COPY_24 || format > PLAT_MOVIE_COPY_555) return;
  if (x >= pitch / bpp || y >= rows) return;
  const u32 cols = std::min(s->picWidth, pitch / bpp - x);
  // The handle's height already includes the doubling, so clipping is done in output rows; the
  // loop then maps output rows 0 and 1 to picture row 0, and 2 and 3 to row 1.
  const u32 outRows = std::min(movie->height, rows - y);
  auto* base = static_cast<u8*>(dest);
  for (u32 r = 0; r < outRows; ++r) {
    const u32 srcRow = s->doubleRows ? r / 2 : r;
    const u32* in = s->rgb.data() + static_cast<std::size_t>(srcRow) * s->picWidth;
    u8* out = base + static_cast<std::size_t>(y + r) * pitch + static_cast<std::size_t>(x) * bpp;
    switch (format) {
      case PLAT_MOVIE_COPY_32:
        // Little-endian 0x00RRGGBB is the surface's blue, green, red, 0.
        for (u32 c = 0; c < cols; ++c, out += 4) std::memcpy(out, &in[c], 4);
        break;
      case PLAT_MOVIE_COPY_24:
        for (u32 c = 0; c < cols; ++c, out += 3)
          out[0] = static_cast<u8>(in[c]), out[1] = static_cast<u8>(in[c] >> 8), out[2] = static_cast<u8>(in[c] >> 16);
        break;
      case PLAT_MOVIE_COPY_565:
        for (u32 c = 0; c < cols; ++c, out += 2) {
          // Green keeps six bits here, hence its shift of 10 and mask of 63 where the 5-5-5 form
          // uses 11 and 31.
          const u16 v = static_cast<u16>(((in[c] >> 19) & 31) << 11 | ((in[c] >> 10) & 63) << 5 | ((in[c] >> 3) & 31));
          std::memcpy(out, &v, 2);
        }
        break;
      default:
        for (u32 c = 0; c < cols; ++c, out += 2) {
          const u16 v = Rgb555(in[c]);
          std::memcpy(out, &v, 2);
        }
        break;
    }
  }
}

void PlatMovieNextFrame(PlatVideoHandle* movie) { NextFrame(movie); }

void PlatMovieClose(PlatVideoHandle* movie) { PlatVideoClose(movie); }

// The reference points into the movie's state and is valid only until the movie is closed. Without
// a movie it refers to a shared empty vector, and the rate and channel count are set to 0; either
// output pointer may be null.
const std::vector<i16>& PlatMovieSound(const PlatVideoHandle* movie, u32* rate, u32* channels) {
  static const std::vector<i16> kNone;
  if (!movie || !movie->state) {
    if (rate) *rate = 0;
    if (channels) *channels = 0;
    return kNone;
  }
  if (rate) *rate = movie->state->soundRate;
  if (channels) *channels = movie->state->soundChannels;
  return movie->state->sound;
}
