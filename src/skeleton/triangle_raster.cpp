#include "skeleton/triangle_raster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "skeleton/atlas.h"

namespace fluzz::skeleton {

namespace {

// Colour arithmetic on premultiplied 0xAARRGGBB words, two 8-bit channels per 16-bit lane.

// x × a / 255 per channel, rounded (a in 0..255). Unused where the SSE2 spans take source-over.
[[maybe_unused]] inline uint32_t byteMul(uint32_t x, uint32_t a) {
  uint32_t rb = (x & 0xff00ffu) * a;
  rb = ((rb + ((rb >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  uint32_t ag = ((x >> 8) & 0xff00ffu) * a;
  ag = (ag + ((ag >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return rb | ag;
}

// x × a / 256 per channel (a in 0..256).
inline uint32_t scale256(uint32_t x, uint32_t a) {
  const uint32_t rb = (((x & 0xff00ffu) * a) >> 8) & 0xff00ffu;
  const uint32_t ag = (((x >> 8) & 0xff00ffu) * a) & 0xff00ff00u;
  return rb | ag;
}

// (a × (256 − t) + b × t + 128) / 256 per channel, rounded down (t in 0..255). Every path
// filters with exactly this rounding, first along rows, then between them.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t t) {
  const uint32_t s = 256 - t;
  const uint32_t rb = (((a & 0xff00ffu) * s + (b & 0xff00ffu) * t + 0x800080u) >> 8) & 0xff00ffu;
  const uint32_t ag = (((a >> 8) & 0xff00ffu) * s + ((b >> 8) & 0xff00ffu) * t + 0x800080u) & 0xff00ff00u;
  return rb | ag;
}

inline uint32_t channel(uint32_t p, int shift) {
  return (p >> shift) & 0xffu;
}

template <BlendMode Mode>
inline uint32_t blend(uint32_t src, uint32_t dst) {
  const uint32_t sa = src >> 24;
  if constexpr (Mode == BlendMode::Normal) {
    if (sa == 255) return src;
    return src + byteMul(dst, 255 - sa);
  } else if constexpr (Mode == BlendMode::Additive) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      out |= std::min<uint32_t>(255, channel(src, shift) + channel(dst, shift)) << shift;
    }
    return out;
  } else {
    const uint32_t da = dst >> 24;
    const uint32_t a = sa + da - (sa * da + 127) / 255;
    uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t s = channel(src, shift), d = channel(dst, shift);
      uint32_t c;
      if constexpr (Mode == BlendMode::Multiply) {
        c = (s * d + s * (255 - da) + d * (255 - sa) + 127) / 255;
      } else {  // Screen
        c = s + d - (s * d + 127) / 255;
      }
      out |= std::min<uint32_t>(c, a) << shift;
    }
    return out;
  }
}

// One triangle edge in a canonical direction (top to bottom, then left to right), so that two
// triangles sharing it compute bit-identical crossings.
struct Edge {
  float yTop, yBottom, xTop, slope;
  bool active(float y) const { return yTop <= y && y < yBottom; }
  float xAt(float y) const { return xTop + (y - yTop) * slope; }
};

Edge makeEdge(float x0, float y0, float x1, float y1) {
  if (y1 < y0 || (y1 == y0 && x1 < x0)) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const float slope = y1 > y0 ? (x1 - x0) / (y1 - y0) : 0.0f;
  return {y0, y1, x0, slope};
}

struct SpanSetup {
  const uchar* texels;
  qsizetype texStride;
  int32_t uMin, uMax, vMin, vMax;  // clamp range of the sample position, 16.16
  int texRight, texBottom;         // last texel column/row
  uint32_t alpha;                  // 0..256
  // A texel and its right neighbour can be read at once on every row of the clamp rectangle
  // and on the row after it (all in the image's memory), as the eight-pixel steps do.
  bool nextRowReadable;
  // Sixteen texels can be read at once from any texel of the clamp rectangle's columns, on each
  // of its rows and on the row after it.
  bool windowReadable;
};

template <BlendMode Mode, bool Opaque>
void fillSpan(uint32_t* dst, int count, int64_t u, int64_t v, int64_t du, int64_t dv, const SpanSetup& s) {
  for (int i = 0; i < count; ++i, u += du, v += dv) {
    const auto su = static_cast<int32_t>(std::clamp<int64_t>(u, s.uMin, s.uMax));
    const auto sv = static_cast<int32_t>(std::clamp<int64_t>(v, s.vMin, s.vMax));
    const int x0 = su >> 16, y0 = sv >> 16;
    const int x1 = x0 + (x0 < s.texRight ? 1 : 0);
    const auto* row0 = reinterpret_cast<const uint32_t*>(s.texels + y0 * s.texStride);
    const auto* row1 =
        y0 < s.texBottom ? reinterpret_cast<const uint32_t*>(s.texels + (y0 + 1) * s.texStride) : row0;
    const uint32_t tl = row0[x0], tr = row0[x1], bl = row1[x0], br = row1[x1];
    if ((tl | tr | bl | br) == 0) continue;
    const uint32_t fx = static_cast<uint32_t>(su >> 8) & 0xffu, fy = static_cast<uint32_t>(sv >> 8) & 0xffu;
    uint32_t c = lerp(lerp(tl, tr, fx), lerp(bl, br, fx), fy);
    if constexpr (!Opaque) c = scale256(c, s.alpha);
    if (c == 0) continue;  // nothing to add in any mode
    dst[i] = blend<Mode>(c, dst[i]);
  }
}

#if defined(__x86_64__)
// The common cases (source-over and additive) with SSE2: one pixel per step, its four texels' channels
// in 16-bit lanes. Weights sum to 256 and channels are at most 255, so every product and sum
// fits an unsigned 16-bit lane.
template <BlendMode Mode, bool Opaque>
void fillSpanSse2(uint32_t* dst, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                  const SpanSetup& s) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i w256 = _mm_set1_epi16(256);
  const __m128i alpha = _mm_set1_epi16(static_cast<short>(s.alpha));
  const __m128i mask255 = _mm_set1_epi16(255);
  const __m128i round = _mm_set1_epi16(128);
  for (int i = 0; i < count; ++i, u += du, v += dv) {
    const auto su = static_cast<int32_t>(std::clamp<int64_t>(u, s.uMin, s.uMax));
    const auto sv = static_cast<int32_t>(std::clamp<int64_t>(v, s.vMin, s.vMax));
    const int x0 = su >> 16, y0 = sv >> 16;
    const auto* row0 = reinterpret_cast<const uint32_t*>(s.texels + y0 * s.texStride);
    const auto* row1 =
        y0 < s.texBottom ? reinterpret_cast<const uint32_t*>(s.texels + (y0 + 1) * s.texStride) : row0;
    __m128i top, bottom;
    if (x0 < s.texRight) {  // both texels of each row in one load
      top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0 + x0));
      bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1 + x0));
    } else {  // last column: its right neighbour is itself
      top = _mm_set1_epi32(static_cast<int>(row0[x0]));
      bottom = _mm_set1_epi32(static_cast<int>(row1[x0]));
    }
    const __m128i any = _mm_or_si128(top, bottom);
    if (_mm_cvtsi128_si32(any) == 0 && _mm_cvtsi128_si32(_mm_srli_si128(any, 4)) == 0) continue;
    const int fx = (su >> 8) & 0xff, fy = (sv >> 8) & 0xff;
    // [top-left bottom-left top-right bottom-right] → left texels and right texels, 16 bits each.
    const __m128i mixed = _mm_unpacklo_epi32(top, bottom);
    const __m128i left16 = _mm_unpacklo_epi8(mixed, zero), right16 = _mm_unpackhi_epi8(mixed, zero);
    // Along the rows (both at once: lanes 0-3 the top row, 4-7 the bottom one).
    const __m128i wx = _mm_set1_epi16(static_cast<short>(fx));
    __m128i rows =
        _mm_add_epi16(_mm_mullo_epi16(left16, _mm_sub_epi16(w256, wx)), _mm_mullo_epi16(right16, wx));
    rows = _mm_srli_epi16(_mm_add_epi16(rows, round), 8);
    // Between them: (256 − fy) on the top row, fy on the bottom one, then fold.
    const __m128i wy =
        _mm_set_epi16(static_cast<short>(fy), static_cast<short>(fy), static_cast<short>(fy),
                      static_cast<short>(fy), static_cast<short>(256 - fy), static_cast<short>(256 - fy),
                      static_cast<short>(256 - fy), static_cast<short>(256 - fy));
    rows = _mm_mullo_epi16(rows, wy);
    __m128i src = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rows, _mm_srli_si128(rows, 8)), round), 8);
    if constexpr (!Opaque) src = _mm_srli_epi16(_mm_mullo_epi16(src, alpha), 8);
    const __m128i packed = _mm_packus_epi16(src, zero);
    const auto c = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
    if (c == 0) continue;
    if constexpr (Mode == BlendMode::Additive) {
      const __m128i sum = _mm_adds_epu8(packed, _mm_cvtsi32_si128(static_cast<int>(dst[i])));
      dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(sum));
      continue;
    }
    const uint32_t sa = c >> 24;
    if (sa == 255) {
      dst[i] = c;
      continue;
    }
    // dst × (255 − sa) / 255, rounded, then + src.
    const __m128i inv = _mm_sub_epi16(mask255, _mm_shufflelo_epi16(src, _MM_SHUFFLE(3, 3, 3, 3)));
    __m128i d = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(dst[i])), zero), inv);
    d = _mm_add_epi16(d, round);
    d = _mm_srli_epi16(_mm_add_epi16(d, _mm_srli_epi16(d, 8)), 8);
    dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_add_epi16(d, src), zero)));
  }
}
#endif

#if defined(__x86_64__)
namespace avx2 {

// Eight pixels' channels in 16-bit lanes: blue and red in `rb`, green and alpha in `ag`. The
// filter works on them in this form from the texels to the filtered colour, so the colour
// between the two steps is never packed and unpacked again.
struct Channels {
  __m256i rb, ag;
};

__attribute__((target("avx2"))) inline Channels unpack(__m256i x) {
  return {_mm256_and_si256(x, _mm256_set1_epi32(0x00ff00ff)), _mm256_srli_epi16(x, 8)};
}

__attribute__((target("avx2"))) inline __m256i pack(Channels c) {
  return _mm256_or_si256(c.rb, _mm256_slli_epi16(c.ag, 8));
}

// (a × (256 − w) + b × w + 128) / 256 per channel, rounded down as the one-pixel paths do, as
// a + (b − a) × w / 256 with a rounding high multiply: `w7` is w << 7 (w in 0..255) in both
// 16-bit halves of each pixel. The results stay within 0..255.
__attribute__((target("avx2"))) inline Channels lerp(Channels a, Channels b, __m256i w7) {
  return {_mm256_add_epi16(a.rb, _mm256_mulhrs_epi16(_mm256_sub_epi16(b.rb, a.rb), w7)),
          _mm256_add_epi16(a.ag, _mm256_mulhrs_epi16(_mm256_sub_epi16(b.ag, a.ag), w7))};
}

// The weight of a 16.16 position's fraction (its top 8 bits) as the lerp takes it, w << 7 in both
// 16-bit halves: bits 8-15 copied to bits 8-15 and 24-31, then shifted down by one.
__attribute__((target("avx2"))) inline __m256i fractionWeight(__m256i position) {
  const __m256i toBoth = _mm256_setr_epi8(-1, 1, -1, 1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13, -1, 1, -1,
                                          1, -1, 5, -1, 5, -1, 9, -1, 9, -1, 13, -1, 13);
  return _mm256_srli_epi16(_mm256_shuffle_epi8(position, toBoth), 1);
}

// x × w / 255 per channel, rounded exactly as byteMul (w in 0..255 in both 16-bit halves):
// with t = x × w + 128 (below 2^16), (t + t / 256) / 256 is t × 257 / 2^16, one high multiply.
__attribute__((target("avx2"))) inline __m256i mul255(__m256i x, __m256i w) {
  const __m256i lowBytes = _mm256_set1_epi32(0x00ff00ff);
  const __m256i half = _mm256_set1_epi16(0x80), k257 = _mm256_set1_epi16(257);
  const __m256i rb =
      _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, lowBytes), w), half), k257);
  const __m256i ag =
      _mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), w), half), k257);
  return _mm256_or_si256(rb, _mm256_slli_epi16(ag, 8));
}

// The left and right texels of eight pixels from their (left, right) pairs in memory: `a` holds
// the pairs of pixels 0 1 | 4 5 and `b` those of 2 3 | 6 7, so that taking the even (left) or
// odd (right) words within each 128-bit half puts the pixels in order.
__attribute__((target("avx2"))) inline void split(__m256i a, __m256i b, __m256i& left, __m256i& right) {
  const __m256 fa = _mm256_castsi256_ps(a), fb = _mm256_castsi256_ps(b);
  left = _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0)));
  right = _mm256_castps_si256(_mm256_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1)));
}

// Two 64-bit texel pairs in one 128-bit register.
__attribute__((target("avx2"))) inline __m128i pairs(const int* first, const int* second) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(first));
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(second)));
}

// Eight texel offsets (none negative), taken out of their register two at a time: moving
// values to general registers is costly, unpacking each pair of them there is not.
struct Offsets {
  uint64_t at[8];
};

__attribute__((target("avx2"))) inline Offsets offsets(__m256i index) {
  const __m128i lo = _mm256_castsi256_si128(index), hi = _mm256_extracti128_si256(index, 1);
  const auto a = static_cast<uint64_t>(_mm_cvtsi128_si64(lo)),
             b = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
  const auto c = static_cast<uint64_t>(_mm_cvtsi128_si64(hi)),
             d = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
  return {{a & 0xffffffffu, a >> 32, b & 0xffffffffu, b >> 32, c & 0xffffffffu, c >> 32, d & 0xffffffffu,
           d >> 32}};
}

// Pairs at the offsets 0, 1 | 4, 5 (with `first` 0) or 2, 3 | 6, 7 (with 2).
__attribute__((target("avx2"))) inline __m256i gatherPairs(const int* texels, const Offsets& o, int first) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(pairs(texels + o.at[first], texels + o.at[first + 1])),
      pairs(texels + o.at[first + 4], texels + o.at[first + 5]), 1);
}

// Weights t of eight pixels (32-bit lanes) repeated in both 16-bit halves.
__attribute__((target("avx2"))) inline __m256i spread(__m256i t) {
  return _mm256_or_si256(t, _mm256_slli_epi32(t, 16));
}

// Texels [0, 16) of a window in two registers, lo and hi; picks lane i's texel `index[i]`.
__attribute__((target("avx2"))) inline __m256i pick(__m256i lo, __m256i hi, __m256i index, __m256i upper) {
  return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, index), _mm256_permutevar8x32_epi32(hi, index),
                            upper);
}

// Eight pixels per step (the last step masked): the four texels, bilinear weights, source-over
// (or a saturating add). False, having done nothing, when the span's fixed-point positions
// would not stay within 32 bits or neighbouring texels cannot be read in pairs.
//
// How a step finds its texels.
enum class Fetch {
  // Anywhere: each pixel's two pairs of neighbours loaded on their own, from its own row.
  Scattered,
  // The span stays on one texel row (no step down the texture per pixel, as for parts that are
  // not turned): the pairs are loaded from that row and the next one, the same for the whole
  // span, with the same weight between them.
  Level,
  // On one row as Level, moving less than two texels per pixel, so eight pixels read at most
  // sixteen neighbouring texels of each of the two rows: four plain loads and a shuffle replace
  // the sixteen pair reads.
  Window,
  // On one row as Level, moving by close to one texel a pixel (as pets on the desktop mostly
  // are, drawn near their texture's size): eight pixels read eight consecutive texels but for
  // one step of a texel more or less, so each row's texels come in three plain loads, a texel
  // apart, and a blend per pixel of the two that suit it. Steps whose positions the clamp holds
  // (at the texture's edges) read pairs as Level.
  Slide,
};

// The slide allows one step in eight pixels: |du| within 1 ± 1/8 texel (16.16).
constexpr int64_t kSlideLeast = 7 << 13, kSlideMost = 9 << 13;

// The filtering is the same whichever way the texels are fetched, so are the pixels.
template <BlendMode Mode, bool Opaque, Fetch F>
__attribute__((target("avx2"))) bool fillSpan(uint32_t* dst, int count, int64_t u, int64_t v, int64_t du,
                                              int64_t dv, const SpanSetup& s) {
  if (count <= 0 || !s.nextRowReadable || s.texStride / 4 >= 0x8000 || s.texBottom >= 0x8000) return false;
  const int blocks = (count + 7) / 8;
  const int64_t reach = static_cast<int64_t>(count) + 8;
  const auto fits = [](int64_t x) { return x > -(int64_t{1} << 30) && x < (int64_t{1} << 30); };
  if (!fits(u) || !fits(v) || !fits(u + du * reach) || !fits(v + dv * reach) || !fits(du * 8) ||
      !fits(dv * 8)) {
    return false;
  }
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // A slide reads texels in memory order, so a mirrored span's lanes take its pixels in turn
  // from the last of each eight; its colours are turned round before blending.
  const bool mirrored = F == Fetch::Slide && du < 0;
  const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
  __m256i U = _mm256_add_epi32(
      _mm256_set1_epi32(static_cast<int>(u)),
      _mm256_mullo_epi32(mirrored ? reverse : lane, _mm256_set1_epi32(static_cast<int>(du))));
  __m256i V = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)),
                               _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(dv))));
  const __m256i stepU = _mm256_set1_epi32(static_cast<int>(du * 8)),
                stepV = _mm256_set1_epi32(static_cast<int>(dv * 8));
  const __m256i uMin = _mm256_set1_epi32(s.uMin), uMax = _mm256_set1_epi32(s.uMax);
  const __m256i vMin = _mm256_set1_epi32(s.vMin), vMax = _mm256_set1_epi32(s.vMax);
  const __m256i strideAndOne = _mm256_set1_epi32(static_cast<int>((s.texStride / 4) << 16 | 1));
  const __m256i byteMask = _mm256_set1_epi32(0xff);
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(s.alpha | (s.alpha << 16)));
  const auto* texels = reinterpret_cast<const int*>(s.texels);
  const auto* below = reinterpret_cast<const int*>(s.texels + s.texStride);
  // On one row: its two texel rows, and the weight between them, for the whole span.
  const int* row0 = nullptr;
  const int* row1 = nullptr;
  __m256i rowWeight = _mm256_setzero_si256();
  if constexpr (F != Fetch::Scattered) {
    const auto sv = static_cast<int32_t>(std::clamp<int64_t>(v, s.vMin, s.vMax));
    row0 = reinterpret_cast<const int*>(s.texels + (sv >> 16) * s.texStride);
    row1 = reinterpret_cast<const int*>(s.texels + ((sv >> 16) + 1) * s.texStride);
    rowWeight = spread(_mm256_set1_epi32((sv >> 1) & (0xff << 7)));
  }
  // The first texel of the rows, counted from the first of the image: a slide's loads begin at
  // most one texel before the span's leftmost one, and never before the image; they end at most
  // two after its rightmost one, within the rows' window (windowReadable).
  const qsizetype rowStart = row0 ? (reinterpret_cast<const uchar*>(row0) - s.texels) / 4 : 0;
  // The positions of a step's first and last lanes, followed alongside the lanes: where the clamp
  // holds neither, the columns of the eight are known from them without reading the lanes.
  int64_t firstLane = mirrored ? u + 7 * du : u, lastLane = mirrored ? u : u + 7 * du;
  const __m256i seven = _mm256_set1_epi32(7), one = _mm256_set1_epi32(1), notOne = _mm256_set1_epi32(~1);
  for (int b = 0; b < blocks; ++b, U = _mm256_add_epi32(U, stepU), V = _mm256_add_epi32(V, stepV),
           firstLane += du * 8, lastLane += du * 8) {
    const __m256i su = _mm256_min_epi32(_mm256_max_epi32(U, uMin), uMax);
    const __m256i x0 = _mm256_srai_epi32(su, 16);
    // (Set here for the compilers that cannot see that each way of fetching sets them.)
    __m256i t00 = _mm256_setzero_si256(), t01 = t00, t10 = t00, t11 = t00, fy;
    if constexpr (F == Fetch::Window) {
      // The window starts at the leftmost texel: the first pixel's, or the last one's when
      // the span runs right to left. The right texel of the rightmost pixel is at most 15 on.
      const int first = du >= 0 ? _mm256_cvtsi256_si32(x0) : _mm256_extract_epi32(x0, 7);
      const __m256i leftIndex = _mm256_sub_epi32(x0, _mm256_set1_epi32(first));
      const __m256i rightIndex = _mm256_add_epi32(leftIndex, one);
      const __m256i leftUpper = _mm256_cmpgt_epi32(leftIndex, seven),
                    rightUpper = _mm256_cmpgt_epi32(rightIndex, seven);
      const auto* a = reinterpret_cast<const __m256i*>(row0 + first);
      const auto* c = reinterpret_cast<const __m256i*>(row1 + first);
      const __m256i a0 = _mm256_loadu_si256(a), a1 = _mm256_loadu_si256(a + 1);
      const __m256i c0 = _mm256_loadu_si256(c), c1 = _mm256_loadu_si256(c + 1);
      // Nothing to draw where the windows (which hold every texel picked) are transparent, the
      // test made before picking. A step whose own texels alone are transparent is filtered to
      // transparent and leaves its pixels as they are.
      const __m256i window = _mm256_or_si256(_mm256_or_si256(a0, a1), _mm256_or_si256(c0, c1));
      if (_mm256_testz_si256(window, window)) continue;
      t00 = pick(a0, a1, leftIndex, leftUpper);
      t01 = pick(a0, a1, rightIndex, rightUpper);
      t10 = pick(c0, c1, leftIndex, leftUpper);
      t11 = pick(c0, c1, rightIndex, rightUpper);
      fy = rowWeight;
    } else if constexpr (F == Fetch::Level || F == Fetch::Slide) {
      bool slid = false;
      if constexpr (F == Fetch::Slide) {
        // Lane i's column is base + i, or one more after the one step the slide allows.
        int base = static_cast<int>(std::min(firstLane >> 16, (lastLane >> 16) - 7));
        bool fits = firstLane >= s.uMin && lastLane <= s.uMax;
        if (!fits) {
          // The clamp holds some positions at the texture's edge, or the last step has lanes past
          // the span's end (whose columns do not matter): the lanes tell whether the rest slide.
          // (The loads stay within the window: base is at most the first lane's column.)
          base = std::min(_mm256_cvtsi256_si32(x0), _mm256_extract_epi32(x0, 7) - 7);
          const __m256i used =
              _mm256_cmpgt_epi32(_mm256_set1_epi32(count - b * 8), mirrored ? reverse : lane);
          const __m256i step = _mm256_sub_epi32(x0, _mm256_add_epi32(_mm256_set1_epi32(base), lane));
          fits = _mm256_testz_si256(_mm256_and_si256(step, used), notOne);
        }
        if (fits && rowStart + base >= 0) {
          const __m256i next = _mm256_cmpeq_epi32(x0, _mm256_add_epi32(_mm256_set1_epi32(base + 1), lane));
          const auto* a = reinterpret_cast<const __m256i*>(row0 + base);
          const auto* c = reinterpret_cast<const __m256i*>(row1 + base);
          const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + base + 1));
          const __m256i c1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + base + 1));
          t00 = _mm256_blendv_epi8(_mm256_loadu_si256(a), a1, next);
          t01 = _mm256_blendv_epi8(a1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + base + 2)),
                                   next);
          t10 = _mm256_blendv_epi8(_mm256_loadu_si256(c), c1, next);
          t11 = _mm256_blendv_epi8(c1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + base + 2)),
                                   next);
          slid = true;
        }
      }
      if (!slid) {
        // As below, with the rows known: the column is the offset.
        const Offsets index = offsets(x0);
        split(gatherPairs(row0, index, 0), gatherPairs(row0, index, 2), t00, t01);
        split(gatherPairs(row1, index, 0), gatherPairs(row1, index, 2), t10, t11);
      }
      fy = rowWeight;
    } else {
      const __m256i sv = _mm256_min_epi32(_mm256_max_epi32(V, vMin), vMax);
      const __m256i y0 = _mm256_srai_epi32(sv, 16);
      // y × stride + x in one multiply-add of 16-bit halves (both below 2^15, checked above).
      // Each row's two texels come in one 64-bit load (gathers are slow on some processors),
      // the row below from the same offsets. In the last column (row) the texels after it are
      // read and weighted 0.
      const Offsets index =
          offsets(_mm256_madd_epi16(_mm256_or_si256(_mm256_slli_epi32(y0, 16), x0), strideAndOne));
      split(gatherPairs(texels, index, 0), gatherPairs(texels, index, 2), t00, t01);
      split(gatherPairs(below, index, 0), gatherPairs(below, index, 2), t10, t11);
      fy = fractionWeight(sv);
    }
    if constexpr (F != Fetch::Window) {
      const __m256i any = _mm256_or_si256(_mm256_or_si256(t00, t01), _mm256_or_si256(t10, t11));
      if (_mm256_testz_si256(any, any)) continue;
    }
    // The fractions' top 8 bits, shifted up by 7.
    const __m256i fx = fractionWeight(su);
    const Channels filtered =
        lerp(lerp(unpack(t00), unpack(t01), fx), lerp(unpack(t10), unpack(t11), fx), fy);
    __m256i c;
    if constexpr (Opaque) {
      c = pack(filtered);
    } else {
      const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(filtered.rb, alpha), 8);
      const __m256i ag = _mm256_and_si256(_mm256_mullo_epi16(filtered.ag, alpha),
                                          _mm256_set1_epi32(static_cast<int>(0xff00ff00u)));
      c = _mm256_or_si256(rb, ag);
    }
    if constexpr (F == Fetch::Slide) {
      if (mirrored) c = _mm256_permute4x64_epi64(_mm256_shuffle_epi32(c, 0x1b), 0x4e);
    }
    auto* out = reinterpret_cast<__m256i*>(dst + b * 8);
    const int left = count - b * 8;
    if constexpr (Mode == BlendMode::Normal && Opaque) {
      // Eight opaque results (the inside of most parts) replace what is there.
      const __m256i alphaOnly = _mm256_set1_epi32(static_cast<int>(0xff000000u));
      if (left >= 8 && _mm256_testc_si256(c, alphaOnly)) {
        _mm256_storeu_si256(out, c);
        continue;
      }
    }
    // The last step may cover fewer than eight pixels: only those are read and written (the
    // texels of the others are read from clamped positions, inside the texture).
    const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(left), lane);
    const bool whole = left >= 8;
    const __m256i d =
        whole ? _mm256_loadu_si256(out) : _mm256_maskload_epi32(reinterpret_cast<const int*>(out), keep);
    __m256i result;
    if constexpr (Mode == BlendMode::Additive) {
      result = _mm256_adds_epu8(c, d);
    } else {
      // dst × (255 − source alpha) / 255 + source: exact for transparent (255) and opaque (0).
      const __m256i inv = spread(_mm256_sub_epi32(byteMask, _mm256_srli_epi32(c, 24)));
      result = _mm256_add_epi8(c, mul255(d, inv));
    }
    if (whole) {
      _mm256_storeu_si256(out, result);
    } else {
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out), keep, result);
    }
  }
  return true;
}

bool supported() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
std::atomic<bool> enabled{true};

// Picking from windows takes cross-lane shuffles where pairs take loads: on AMD's Zen cores
// (Zen 3 measured) the pairs are the faster, about 4 % less time per pixel; the windows are kept
// for other processors, whose shuffles are quick and loads fewer.
bool windowsPay() {
  static const bool yes = !__builtin_cpu_is("amd");
  return yes;
}
std::atomic<TriangleRaster::RowReads> rowReads{TriangleRaster::RowReads::Fastest};

bool windows() {
  switch (rowReads.load(std::memory_order_relaxed)) {
    case TriangleRaster::RowReads::Pairs:
    case TriangleRaster::RowReads::Slides:
      return false;
    case TriangleRaster::RowReads::Windows:
      return true;
    case TriangleRaster::RowReads::Fastest:
      break;
  }
  return windowsPay();
}

bool slides() {
  return rowReads.load(std::memory_order_relaxed) != TriangleRaster::RowReads::Pairs;
}

bool available() {
  return enabled.load(std::memory_order_relaxed) && supported();
}

}  // namespace avx2
#endif

using SpanFn = void (*)(uint32_t*, int, int64_t, int64_t, int64_t, int64_t, const SpanSetup&);

#if defined(__x86_64__)
// Eight pixels at a time, one by one where the span's positions do not suit the wide steps.
template <BlendMode Mode, bool Opaque, avx2::Fetch F>
void fillSpanWide(uint32_t* dst, int count, int64_t u, int64_t v, int64_t du, int64_t dv,
                  const SpanSetup& s) {
  if (!avx2::fillSpan<Mode, Opaque, F>(dst, count, u, v, du, dv, s)) {
    fillSpanSse2<Mode, Opaque>(dst, count, u, v, du, dv, s);
  }
}

// The wide steps where the processor has AVX2, fetching as the fill's steps along a row (the
// same for all its spans) allow; else the SSE2 one-pixel steps. Chosen once per fill.
template <BlendMode Mode, bool Opaque>
SpanFn fastSpanFor(int64_t du, int64_t dv, const SpanSetup& s) {
  if (!avx2::available()) return &fillSpanSse2<Mode, Opaque>;
  using avx2::Fetch;
  constexpr int64_t kTwoTexels = int64_t{2} << 16;
  if (dv == 0 && du > -kTwoTexels && du < kTwoTexels && s.windowReadable && avx2::windows()) {
    return &fillSpanWide<Mode, Opaque, Fetch::Window>;
  }
  const int64_t stride = du < 0 ? -du : du;
  if (dv == 0 && stride >= avx2::kSlideLeast && stride < avx2::kSlideMost && s.windowReadable &&
      avx2::slides()) {
    return &fillSpanWide<Mode, Opaque, Fetch::Slide>;
  }
  if (dv == 0) return &fillSpanWide<Mode, Opaque, Fetch::Level>;
  return &fillSpanWide<Mode, Opaque, Fetch::Scattered>;
}
#endif

template <BlendMode Mode>
SpanFn spanFor(bool opaque) {
  return opaque ? &fillSpan<Mode, true> : &fillSpan<Mode, false>;
}

SpanFn spanFor(BlendMode mode, bool opaque, [[maybe_unused]] int64_t du, [[maybe_unused]] int64_t dv,
               [[maybe_unused]] const SpanSetup& s) {
  switch (mode) {
    case BlendMode::Additive:
#if defined(__x86_64__)
      return opaque ? fastSpanFor<BlendMode::Additive, true>(du, dv, s)
                    : fastSpanFor<BlendMode::Additive, false>(du, dv, s);
#else
      return spanFor<BlendMode::Additive>(opaque);
#endif
    case BlendMode::Multiply:
      return spanFor<BlendMode::Multiply>(opaque);
    case BlendMode::Screen:
      return spanFor<BlendMode::Screen>(opaque);
    case BlendMode::Normal:
      break;
  }
#if defined(__x86_64__)
  return opaque ? fastSpanFor<BlendMode::Normal, true>(du, dv, s)
                : fastSpanFor<BlendMode::Normal, false>(du, dv, s);
#else
  return spanFor<BlendMode::Normal>(opaque);
#endif
}

constexpr double kFixed = 65536.0;

// Steps along a row are kept within ±2^31 (32768 texels per pixel, more than a whole page): a
// larger step leaves the page in one pixel just the same, and with it u + du × count stays
// within 64 bits for any span an int can count (|u| ≤ 10^15 < 2^50, count < 2^31).
constexpr int64_t kMaxStep = int64_t{1} << 31;

// Rounded to the nearest, as std::llrint does in the default rounding mode (two of these per
// span: on x86-64 one instruction instead of its library call).
int64_t toFixed(double v) {
  const double x = std::clamp(v * kFixed, -1.0e15, 1.0e15);
#if defined(__x86_64__)
  return _mm_cvtsd_si64(_mm_set_sd(x));
#else
  return std::llrint(x);
#endif
}

// ceil() as an int without the library call baseline x86-64 makes for it; far-away positions
// are pulled in first, so the conversion is always defined.
inline int ceilToInt(float x) {
  x = std::clamp(x, -1.0e8f, 1.0e8f);
  const int i = static_cast<int>(x);
  return i + (x > static_cast<float>(i) ? 1 : 0);
}

}  // namespace

void TriangleRaster::setWideSteps(bool enabled) {
#if defined(__x86_64__)
  avx2::enabled = enabled;
#else
  (void)enabled;
#endif
}

void TriangleRaster::setRowReads(RowReads reads) {
#if defined(__x86_64__)
  avx2::rowReads = reads;
#else
  (void)reads;
#endif
}

bool TriangleRaster::wideStepsAvailable() {
#if defined(__x86_64__)
  return avx2::supported();
#else
  return false;
#endif
}

TriangleRaster::TriangleRaster(QImage& target, std::span<const QRect> clips)
    : _bits(target.bits()), _stride(target.bytesPerLine()), _bounds(target.rect()) {
  for (const QRect& c : clips) {
    const QRect r = c.intersected(_bounds);
    if (r.isEmpty()) continue;
    if (_inlineClips < kInlineClips && _moreClips.empty()) {
      _inline[_inlineClips++] = r;
      continue;
    }
    if (_moreClips.empty()) _moreClips.assign(_inline.begin(), _inline.begin() + _inlineClips);
    _moreClips.push_back(r);
  }
}

namespace {

// A corner of four where the outline turns against its overall winding (the one a concave
// quadrilateral has), or -1 when there is none.
int reflexCorner(std::span<const float> p) {
  float turns[4];
  float area = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4, k = (i + 2) % 4;
    turns[j] = (p[j * 2] - p[i * 2]) * (p[k * 2 + 1] - p[j * 2 + 1]) -
               (p[j * 2 + 1] - p[i * 2 + 1]) * (p[k * 2] - p[j * 2]);
    area += p[i * 2] * p[j * 2 + 1] - p[j * 2] * p[i * 2 + 1];
  }
  for (int i = 0; i < 4; ++i) {
    if (turns[i] * area < 0) return i;
  }
  return -1;
}

}  // namespace

long TriangleRaster::fill(std::span<const float> p, const QTransform& toTexel, const RasterSource& source,
                          int alpha, BlendMode mode) {
  if (p.size() != 6 && p.size() != 8) return 0;
  const std::span<const QRect> clips = this->clips();
  if (alpha <= 0 || !source.image || source.image->isNull() || clips.empty()) return 0;
  // Texel bounds are 16.16 fixed point in 32 bits; larger textures (which atlases refuse) would wrap.
  if (source.image->width() > kMaxPageSize || source.image->height() > kMaxPageSize) return 0;
  for (const float c : p) {
    if (!std::isfinite(c)) return 0;
  }
  if (p.size() == 8) {
    if (const int r = reflexCorner(p); r >= 0) {
      // Concave: two triangles split along the diagonal from the inward corner.
      const auto x = [&](int i) { return p[((r + i) % 4) * 2]; };
      const auto y = [&](int i) { return p[((r + i) % 4) * 2 + 1]; };
      const float a[6] = {x(0), y(0), x(1), y(1), x(2), y(2)};
      const float b[6] = {x(0), y(0), x(2), y(2), x(3), y(3)};
      return fill(a, toTexel, source, alpha, mode) + fill(b, toTexel, source, alpha, mode);
    }
  }
  const QRect clamp = source.clamp.intersected(source.image->rect());
  if (clamp.isEmpty()) return 0;
  for (const double m :
       {toTexel.m11(), toTexel.m12(), toTexel.m21(), toTexel.m22(), toTexel.dx(), toTexel.dy()}) {
    if (!std::isfinite(m)) return 0;
  }
  const int corners = static_cast<int>(p.size() / 2);
  float minX = p[0], maxX = p[0], minY = p[1], maxY = p[1];
  Edge edges[4];
  for (int i = 0; i < corners; ++i) {
    const int j = (i + 1) % corners;
    minX = std::min(minX, p[i * 2]);
    maxX = std::max(maxX, p[i * 2]);
    minY = std::min(minY, p[i * 2 + 1]);
    maxY = std::max(maxY, p[i * 2 + 1]);
    edges[i] = makeEdge(p[i * 2], p[i * 2 + 1], p[j * 2], p[j * 2 + 1]);
  }
  if (!(maxX > minX) || !(maxY > minY)) return 0;  // no area

  SpanSetup s;
  s.texels = source.image->constBits();
  s.texStride = source.image->bytesPerLine();
  // Samples sit at texel centres: texel i is read in full at position i + 0.5.
  s.uMin = clamp.left() << 16;
  s.uMax = clamp.right() << 16;
  s.vMin = clamp.top() << 16;
  s.vMax = clamp.bottom() << 16;
  s.texRight = clamp.right();
  s.texBottom = clamp.bottom();
  s.alpha = static_cast<uint32_t>(std::min(alpha, 256));
  const int width = source.image->width(), height = source.image->height();
  s.nextRowReadable =
      clamp.bottom() + 1 < height && (clamp.right() < width - 1 || clamp.bottom() + 2 < height);
  s.windowReadable = s.nextRowReadable && (static_cast<qsizetype>(clamp.bottom()) + 1) * s.texStride +
                                                  (static_cast<qsizetype>(clamp.right()) + 16) * 4 <=
                                              source.image->sizeInBytes();
  const int64_t du = std::clamp(toFixed(toTexel.m11()), -kMaxStep, kMaxStep);
  const int64_t dv = std::clamp(toFixed(toTexel.m12()), -kMaxStep, kMaxStep);
  const SpanFn span = spanFor(mode, s.alpha == 256, du, dv, s);

  // Pixel rows whose centre lies in [minY, maxY).
  const int rowStart = ceilToInt(minY - 0.5f);
  const int rowEnd = ceilToInt(maxY - 0.5f);
  long covered = 0;
  for (const QRect& clip : clips) {
    const int y0 = std::max(rowStart, clip.top()), y1 = std::min(rowEnd, clip.bottom() + 1);
    if (y0 >= y1 || maxX < static_cast<float>(clip.left()) || minX > static_cast<float>(clip.right() + 1))
      continue;
    // Spans are found for several rows before they are filled: finding one is a long chain of
    // dependent arithmetic, and those of neighbouring rows then run side by side instead of
    // each waiting for the fill before it to end (on a branch the processor cannot foresee).
    struct RowSpan {
      uint32_t* dst = nullptr;
      int count = 0;
      int64_t u = 0, v = 0;
    };
    const auto find = [&](int& y) {
      for (; y < y1; ++y) {
        const float yc = static_cast<float>(y) + 0.5f;
        // A convex outline crosses the row's centre line on exactly two of its edges (the
        // half-open rule leaves out the edge ending where another begins).
        float left = 0, right = 0;
        int n = 0;
        for (int e = 0; e < corners; ++e) {
          if (!edges[e].active(yc)) continue;
          const float x = edges[e].xAt(yc);
          left = n == 0 ? x : std::min(left, x);
          right = n == 0 ? x : std::max(right, x);
          ++n;
        }
        if (n < 2) continue;
        // Pixels whose centre lies in [left, right).
        const int xStart = std::max(ceilToInt(left - 0.5f), clip.left());
        const int xEnd = std::min(ceilToInt(right - 0.5f), clip.right() + 1);
        if (xStart >= xEnd) continue;
        const double cx = xStart + 0.5, cy = yc;
        const double u = toTexel.m11() * cx + toTexel.m21() * cy + toTexel.dx() - 0.5;
        const double v = toTexel.m12() * cx + toTexel.m22() * cy + toTexel.dy() - 0.5;
        auto* row = reinterpret_cast<uint32_t*>(_bits + y * _stride);
        ++y;
        return RowSpan{row + xStart, xEnd - xStart, toFixed(u), toFixed(v)};
      }
      return RowSpan{};
    };
    constexpr int kRowsAtOnce = 8;
    RowSpan found[kRowsAtOnce];
    // The texel at (u, v), clamped, and whether the row below it may be read.
    const auto texelAt = [&s](int64_t u, int64_t v, bool& below) {
      const auto su = static_cast<int32_t>(std::clamp<int64_t>(u, s.uMin, s.uMax));
      const auto sv = static_cast<int32_t>(std::clamp<int64_t>(v, s.vMin, s.vMax));
      below = (sv >> 16) < s.texBottom;
      return s.texels + static_cast<qsizetype>(sv >> 16) * s.texStride + (su >> 16) * 4;
    };
    for (int y = y0, n = kRowsAtOnce; n == kRowsAtOnce;) {
      for (n = 0; n < kRowsAtOnce; ++n) {
        found[n] = find(y);
        if (found[n].count == 0) break;
      }
      // Every pixel and texel these spans touch is asked for before the first is filled: between
      // two frames the caches have mostly served other programs, and a short span would
      // otherwise wait for its rows one cache line at a time.
      for (int i = 0; i < n; ++i) {
        const RowSpan& r = found[i];
        for (int x = 0; x < r.count; x += 16) __builtin_prefetch(r.dst + x, 1);
        __builtin_prefetch(r.dst + r.count - 1, 1);
        bool below = false;
        const uchar* first = texelAt(r.u, r.v, below);
        if (dv == 0) {
          // On one texel row (and the one below) from the first texel to the last.
          const uchar* last = texelAt(r.u + du * (r.count - 1), r.v, below);
          const uchar *from = std::min(first, last), *to = std::max(first, last);
          for (const uchar* t = from; t < to + 64; t += 64) {
            __builtin_prefetch(t);
            if (below) __builtin_prefetch(t + s.texStride);
          }
          continue;
        }
        for (int x = 0;; x += 16) {
          const int at = std::min(x, r.count - 1);
          const uchar* texel = at == 0 ? first : texelAt(r.u + du * at, r.v + dv * at, below);
          __builtin_prefetch(texel);
          if (below) __builtin_prefetch(texel + s.texStride);
          if (at == r.count - 1) break;
        }
      }
      for (int i = 0; i < n; ++i) {
        span(found[i].dst, found[i].count, found[i].u, found[i].v, du, dv, s);
        covered += found[i].count;
      }
    }
  }
  return covered;
}

}  // namespace fluzz::skeleton
