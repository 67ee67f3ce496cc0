/*
 * Draws numbered test cards, encodes them with libtheora and, when a tone is asked for, libvorbis,
 * and hands the finished Ogg images to a kit. For each frame BuildVideo takes the RGB picture from
 * VideoCardPicture, turns it into 4:2:0 planes, and passes the packets through an Ogg stream and
 * Drain into the output vector. VideoBandNumber reads back the band that VideoCardPicture draws;
 * the two share VideoBandRows and the cell count, so a change to the layout has to reach both.
 * AddVideos runs the list of cards through BuildVideo and adds a still PCX made from the same
 * picture code.
 */
#include "kit/VideoWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>

#include "kit/Kit.h"

namespace vqdata {

namespace {

// Bars that slide one step a frame, so a frame that repeats shows.
const u8 kBars[6][3] = {{255, 255, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}, {0, 0, 255}};

// The range is checked before rounding, so lround only sees 0 to 255 and the cast can't wrap:
// 254.6 becomes 255, -3 becomes 0.
u8 Clamp(double v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v)); }

// Studio-range conversion: black gives 16, 128, 128 and white gives 16 + 219 = 235 with both
// chroma values back at 128, since their weights sum to zero.
void ToYCbCr(const u8* rgb, double* y, double* cb, double* cr) {
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  *y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
  *cb = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
  *cr = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
}

// The page only points into the stream's own buffers, so its bytes must be copied before the next
// call on that stream.
void Append(std::vector<u8>* file, const ogg_page& page) {
  file->insert(file->end(), page.header, page.header + page.header_len);
  file->insert(file->end(), page.body, page.body + page.body_len);
}

// Without flush a page comes out only once libogg has gathered enough for one; with flush a partly
// filled page is forced out too. Headers and the end of a stream need the flush.
void Drain(ogg_stream_state* stream, std::vector<u8>* file, bool flush) {
  ogg_page page;
  while (flush ? ogg_stream_flush(stream, &page) : ogg_stream_pageout(stream, &page)) Append(file, page);
}

}  // namespace

// A quarter of the height, or half of it for small pictures: 292 gives 73, 60 gives 15, 30 gives
// 15. Rounding the half up keeps one row at height 1.
u32 VideoBandRows(u32 height) { return height >= 40 ? height / 4 : (height + 1) / 2; }

std::vector<u8> VideoCardPicture(const VideoCard& card, u32 index) {
  std::vector<u8> rgb(static_cast<std::size_t>(card.width) * card.height * 3);
  const u32 band = VideoBandRows(card.height);
  // At least 1, because the bar index below divides by it and a width under 6 would give zero.
  const u32 barWidth = card.width / 6 ? card.width / 6 : 1;
  for (u32 y = 0; y < card.height; ++y)
    for (u32 x = 0; x < card.width; ++x) {
      u8* p = &rgb[(static_cast<std::size_t>(y) * card.width + x) * 3];
      if (y < band) {
        // At width 468 a cell is 39 pixels wide. For x = 100, 1200 / 468 gives cell 2 with
        // remainder 264, which lies between 117 and 351, so the pixel belongs to the cell's middle
        // half and shows bit 2.
        const u32 cell = x * kVideoBandCells / card.width;
        const u32 inCell = x * kVideoBandCells % card.width;
        // A black gap between cells keeps a set cell from bleeding into its neighbour.
        const bool edge = inCell < card.width / 4 || inCell >= card.width * 3 / 4;
        const u8 v = !edge && ((index >> cell) & 1) ? 255 : 0;
        p[0] = p[1] = p[2] = v;
      } else {
        // The bars move 4 pixels to the left with each frame. The modulo also covers the columns
        // left over when the width isn't a multiple of 6: at width 640 a bar is 106 wide and
        // columns 636 to 639 start again with the first colour in frame 0.
        const u8* bar = kBars[((x + index * 4) / barWidth) % 6];
        std::memcpy(p, bar, 3);
      }
    }
  return rgb;
}

int VideoBandNumber(const u8* rgb, u32 width, u32 height, u32 stride) {
  // With fewer pixels than cells, two cells would share a sample.
  if (width < kVideoBandCells || height == 0) return -1;
  const u32 y = VideoBandRows(height) / 2;
  int number = 0;
  for (u32 cell = 0; cell < kVideoBandCells; ++cell) {
    // The centre of the cell, far from the black gaps: at width 468 cell 2 is read at x = 97,
    // where VideoCardPicture has remainder 228 of 468.
    const u32 x = (cell * width + width / 2) / kVideoBandCells;
    const u8* p = rgb + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
    const int level = (p[0] + p[1] + p[2]) / 3;
    // Lossy coding shifts the levels, so above 160 counts as white and up to 96 as black; 97 to
    // 160 makes the whole number unreadable.
    if (level > 160) {
      number |= 1 << cell;
    } else if (level > 96) {
      return -1;
    }
  }
  return number;
}

// A card refused by the three checks leaves *file as it was. After them the file is cleared, and a
// later failure can leave part of a stream in it, so use it only when the result is true.
bool BuildVideo(const VideoCard& card, std::vector<u8>* file, std::string* why) {
  if (card.width < kVideoBandCells || card.height < 2 || card.width > 4096 || card.height > 4096) {
    *why = "the size must be between 12x2 and 4096x4096";
    return false;
  }
  // The band has 12 bits, so frame numbers must stay below 4096.
  if (card.frames == 0 || card.frames >= (1u << kVideoBandCells)) {
    *why = "the frame count must be 1 to 4095 (the band's cells)";
    return false;
  }
  if (card.fps == 0 || card.fps > 120) {
    *why = "the frame rate must be 1 to 120";
    return false;
  }
  file->clear();
  th_info ti;
  th_info_init(&ti);
  // Theora codes whole 16x16 blocks, so the coded frame is rounded up and the picture size crops
  // it: 468x60 is coded as 480x64.
  ti.frame_width = (card.width + 15) & ~15u;
  ti.frame_height = (card.height + 15) & ~15u;
  ti.pic_width = card.width;
  ti.pic_height = card.height;
  ti.pic_x = 0;
  ti.pic_y = 0;
  ti.fps_numerator = card.fps;
  ti.fps_denominator = 1;
  ti.aspect_numerator = 1;
  ti.aspect_denominator = 1;
  ti.colorspace = TH_CS_UNSPECIFIED;
  ti.pixel_fmt = TH_PF_420;
  // A bitrate of 0 selects constant quality, for which the quality field then counts, on a scale
  // of 0 to 63.
  ti.target_bitrate = 0;
  ti.quality = 48;
  ti.keyframe_granule_shift = 6;
  th_enc_ctx* enc = th_encode_alloc(&ti);
  th_info_clear(&ti);
  if (!enc) {
    *why = "the picture encoder refused the size";
    return false;
  }
  ogg_stream_state ts, vs;
  // The two streams need different serial numbers, since that is how a reader tells their
  // interleaved pages apart.
  ogg_stream_init(&ts, 0x5643);
  const bool sound = card.toneHz != 0;
  // These four are set up only when there is sound, so every use of them has to stay behind that
  // flag.
  vorbis_info vi;
  vorbis_comment vc;
  vorbis_dsp_state vd;
  vorbis_block vb;
  const u32 rate = 22050;
  if (sound) {
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.4f) != 0) {
      *why = "the sound encoder refused its settings";
      // Only what exists by now is released: the block, the analysis state, the comment and the
      // second Ogg stream are not set up yet.
      vorbis_info_clear(&vi);
      th_encode_free(enc);
      ogg_stream_clear(&ts);
      return false;
    }
    vorbis_comment_init(&vc);
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_init(&vs, 0x5644);
  }
  // The first pages begin the streams, each alone; the other headers follow.
  th_comment tc;
  th_comment_init(&tc);
  ogg_packet op;
  bool first = true;
  std::vector<ogg_packet> later;
  while (th_encode_flushheader(enc, &tc, &op) > 0) {
    ogg_stream_packetin(&ts, &op);
    if (first) Drain(&ts, file, true);
    first = false;
  }
  th_comment_clear(&tc);
  if (sound) {
    ogg_packet h1, h2, h3;
    vorbis_analysis_headerout(&vd, &vc, &h1, &h2, &h3);
    ogg_stream_packetin(&vs, &h1);
    Drain(&vs, file, true);
    ogg_stream_packetin(&vs, &h2);
    ogg_stream_packetin(&vs, &h3);
  }
  // Ends the header pages before any frame or sound packet goes in, because the data must begin on
  // a fresh page in both streams.
  Drain(&ts, file, true);
  if (sound) Drain(&vs, file, true);

  const u32 fw = (card.width + 15) & ~15u, fh = (card.height + 15) & ~15u;
  // The planes start as black and are reused for every frame. The padding right of and below the
  // picture is never written again and so stays black.
  std::vector<u8> yp(static_cast<std::size_t>(fw) * fh, 16), cbp(static_cast<std::size_t>(fw / 2) * (fh / 2), 128),
      crp(cbp.size(), 128);
  u64 soundDone = 0;
  const u64 soundTotal = static_cast<u64>(card.frames) * rate / card.fps;
  // Encodes the tone up to sample upTo, at most 1024 samples at a time. The phase comes from
  // soundDone, the count since the start, so the sine runs on unbroken from call to call.
  auto feedSound = [&](u64 upTo, bool end) {
    if (!sound) return;
    while (soundDone < upTo) {
      const int n = static_cast<int>(std::min<u64>(1024, upTo - soundDone));
      float** buffer = vorbis_analysis_buffer(&vd, n);
      for (int i = 0; i < n; ++i)
        buffer[0][i] = static_cast<float>(0.5 * std::sin(2 * M_PI * card.toneHz * double(soundDone + i) / rate));
      vorbis_analysis_wrote(&vd, n);
      soundDone += static_cast<u64>(n);
    }
    // Zero samples tell libvorbis that the stream ends, which lets it release its last blocks and
    // mark the final packet.
    if (end) vorbis_analysis_wrote(&vd, 0);
    ogg_packet ap;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &ap)) ogg_stream_packetin(&vs, &ap);
    }
    Drain(&vs, file, end);
  };
  bool ok = true;
  for (u32 f = 0; f < card.frames && ok; ++f) {
    const std::vector<u8> rgb = VideoCardPicture(card, f);
    for (u32 y = 0; y < card.height; ++y)
      for (u32 x = 0; x < card.width; ++x) {
        double yy, cb, cr;
        ToYCbCr(&rgb[(static_cast<std::size_t>(y) * card.width + x) * 3], &yy, &cb, &cr);
        yp[static_cast<std::size_t>(y) * fw + x] = Clamp(yy);
      }
    for (u32 y = 0; y < fh / 2; ++y)
      for (u32 x = 0; x < fw / 2; ++x) {
        // One chroma sample averages the picture's pixels in its 2x2 square. With an odd width of
        // 5, chroma column 2 has only pixel column 4, so n is 2; squares wholly in the padding
        // have n = 0 and are skipped.
        double sb = 0, sr = 0;
        int n = 0;
        for (u32 dy = 0; dy < 2; ++dy)
          for (u32 dx = 0; dx < 2; ++dx) {
            const u32 px = x * 2 + dx, py = y * 2 + dy;
            if (px >= card.width || py >= card.height) continue;
            double yy, cb, cr;
            ToYCbCr(&rgb[(static_cast<std::size_t>(py) * card.width + px) * 3], &yy, &cb, &cr);
            sb += cb;
            sr += cr;
            ++n;
          }
        if (n) {
          cbp[static_cast<std::size_t>(y) * (fw / 2) + x] = Clamp(sb / n);
          crp[static_cast<std::size_t>(y) * (fw / 2) + x] = Clamp(sr / n);
        }
      }
    th_ycbcr_buffer planes;
    // The planes are tightly packed, so stride equals width; the order is Y, Cb, Cr.
    planes[0] = {static_cast<int>(fw), static_cast<int>(fh), static_cast<int>(fw), yp.data()};
    planes[1] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), cbp.data()};
    planes[2] = {static_cast<int>(fw / 2), static_cast<int>(fh / 2), static_cast<int>(fw / 2), crp.data()};
    if (th_encode_ycbcr_in(enc, planes) != 0) {
      ok = false;
      break;
    }
    // The flag on the last frame makes the encoder mark its final packet as the end of the stream.
    const bool last = f + 1 == card.frames;
    while (th_encode_packetout(enc, last ? 1 : 0, &op) > 0) ogg_stream_packetin(&ts, &op);
    Drain(&ts, file, last);
    // Sound follows the picture frame by frame, which interleaves the pages. The target is counted
    // from the start, so rounding doesn't add up: at 120 frames a second it is 183 samples after
    // one frame and 735 after four.
    feedSound(last ? soundTotal : static_cast<u64>(f + 1) * rate / card.fps, last);
  }
  th_encode_free(enc);
  ogg_stream_clear(&ts);
  if (sound) {
    // Released in reverse order of set-up, as the analysis state still refers to vi.
    ogg_stream_clear(&vs);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
  }
  if (!ok) *why = "the picture encoder refused a frame";
  return ok;
}

}  // namespace vqdata

namespace vqdata {

namespace {

// Low byte first, into bytes that must already exist: 467 is stored as D3 01.
void Put16(std::vector<u8>* out, u32 at, u32 v) {
  (*out)[at] = static_cast<u8>(v);
  (*out)[at + 1] = static_cast<u8>(v >> 8);
}

// An 8-bit PCX picture (run-length rows, the 256-colour palette at the end):
// the panel's still picture, the test card's first frame in the fixed cube.
std::vector<u8> PanelPicture(const VideoCard& card) {
  const std::vector<u8> rgb = VideoCardPicture(card, 0);
  std::vector<u8> out(128, 0);
  out[0] = 10, out[1] = 5, out[2] = 1, out[3] = 8;
  // The limits are inclusive, hence the minus one; the lower limits in bytes 4 to 7 stay zero.
  Put16(&out, 8, card.width - 1);
  Put16(&out, 10, card.height - 1);
  Put16(&out, 12, 72);
  Put16(&out, 14, 72);
  out[65] = 1;
  // Rows are padded to an even length with index 0: 469 pixels take 470 bytes.
  const u32 line = (card.width + 1) & ~1u;
  Put16(&out, 66, line);
  Put16(&out, 68, 1);
  for (u32 y = 0; y < card.height; ++y) {
    std::vector<u8> row(line, 0);
    for (u32 x = 0; x < card.width; ++x) {
      const u8* p = &rgb[(static_cast<std::size_t>(y) * card.width + x) * 3];
      // Rounds each channel to the nearest of six steps of 51 and packs them in base 6: yellow
      // (255, 255, 0) becomes 5 * 36 + 5 * 6 + 0 = 210.
      row[x] = static_cast<u8>((p[0] + 25) / 51 * 36 + (p[1] + 25) / 51 * 6 + (p[2] + 25) / 51);
    }
    for (u32 x = 0; x < line;) {
      u32 run = 1;
      while (x + run < line && run < 63 && row[x + run] == row[x]) ++run;
      // A byte with both top bits set is a count, so a run is at most 63 and a single value from
      // 0xC0 up needs a count of 1. A bar of 78 yellow pixels becomes FF D2 CF D2, that is 63 +
      // 15.
      if (run > 1 || row[x] >= 0xC0) out.push_back(static_cast<u8>(0xC0 | run));
      out.push_back(row[x]);
      x += run;
    }
  }
  out.push_back(12);
  // The inverse of the packing above: entry 210 gives 255, 255, 0. Entries from 216 on are unused
  // and black.
  for (u32 i = 0; i < 256; ++i) {
    out.push_back(static_cast<u8>(i < 216 ? (i / 36) * 51 : 0));
    out.push_back(static_cast<u8>(i < 216 ? ((i / 6) % 6) * 51 : 0));
    out.push_back(static_cast<u8>(i < 216 ? (i % 6) * 51 : 0));
  }
  return out;
}

struct KitVideo {
  const char* archive;
  std::string name;
  VideoCard card;
};

const char kVideoArchive[] = "vqvideo.yaq";
const char kIntroName[] = "DATA\\LOCAL\\video\\ENG\\vqintro640x292.bik";

}  // namespace

// Stops at the first video that fails; those before it are already in the kit.
bool AddVideos(Kit& kit, std::string* error) {
  std::vector<KitVideo> videos = {
      {kVideoArchive, kIntroName, {640, 292, 75, 25, 440}},
      {kVideoArchive, "DATA\\LOCAL\\video\\ENG\\vqintro640x146.bik", {640, 146, 75, 25, 440}},
      {"vqdata.yaq", "Data\\Local\\Video\\publisherlogo640x480.bik", {640, 480, 25, 25, 0}},
      {"vqdata.yaq", "Data\\Local\\Video\\studiologo640x480.bik", {640, 480, 25, 25, 0}},
      {kVideoArchive, "DATA\\LOCAL\\video\\panel0.smk", {468, 60, 25, 25, 0}},
      {kVideoArchive, "DATA\\LOCAL\\video\\panel1.smk", {468, 60, 40, 10, 0}},
  };
  for (const char* act : {"Act02start", "Act03start", "Act04start", "Act04end"})
    for (const char* size : {"640x292", "640x146"})
      videos.push_back({kVideoArchive, std::string("DATA\\LOCAL\\video\\ENG\\") + act + size + ".bik",
                        {640, size[4] == '2' ? 292u : 146u, 50, 25, 440}});
  for (const KitVideo& v : videos) {
    std::vector<u8> file;
    std::string why;
    if (!BuildVideo(v.card, &file, &why)) {
      *error = "video " + v.name + ": " + why;
      return false;
    }
    if (v.name == kIntroName && kit.Broken() == "video-truncated") {
      // Cut in the middle of a page a little past the file's middle.
      std::size_t cut = file.size() / 2;
      for (std::size_t i = cut; i + 4 < file.size(); ++i)
        if (std::memcmp(&file[i], "OggS", 4) == 0) {
          cut = i + 100;
          break;
        }
      // The min matters when that page starts less than 100 bytes before the end, where resize
      // would lengthen the file with zeros.
      file.resize(std::min(cut, file.size()));
    } else if (v.name == kIntroName && kit.Broken() == "video-notogg") {
      const std::string text = "this is not a video file\n";
      file.assign(text.begin(), text.end());
    }
    kit.Add(v.archive, v.name, std::move(file));
  }
  // Frame 0 has no bit set, so the still's band is all black.
  kit.Add(kVideoArchive, "DATA\\LOCAL\\video\\panel.pcx", PanelPicture({468, 60, 1, 25, 0}));
  return true;
}

}  // namespace vqdata
