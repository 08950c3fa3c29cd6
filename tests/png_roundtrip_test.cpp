// Whole files: decoded by libpng they give back the bitmap; their rows carry the filters the
// scoring rule picks; their image data is zlib's stream of those rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "png/chunk_ihdr.h"
#include "png/png_object.h"
#include "png_test_helpers.h"
#include "support/png_decode.h"

namespace skinslice::png_roundtrip_test {
namespace {

using PixelFunction = std::function<uint32_t(int32_t, int32_t)>;

std::vector<uint8_t> WriteImage(TPNGObject& image) {
  TMemoryStream stream;
  image.WriteToStream(stream);
  return stream.Bytes();
}

// The settings every piece of the program is saved with.
std::vector<uint8_t> SaveSmallest(const TBitmap& bitmap) {
  TPNGObject image;
  image.CopyIn(bitmap);
  image.SetDeflateLevel(9);
  image.SetRowFilterSet(kAllRowFilters);
  return WriteImage(image);
}

// The generator is seeded from the position, so a pixel's value does not depend on the order in
// which pixels are asked for. All 32 bits are returned, so the byte above red is noise too.
uint32_t NoisePixel(int32_t x, int32_t y) {
  test::Noise noise(static_cast<uint32_t>(x) * 7919u + static_cast<uint32_t>(y) * 104729u + 1);
  noise.Next();
  return noise.Next();
}

// Regions that favour different filters: flat, horizontal and vertical ramps, a diagonal, noise.
uint32_t MixedPixel(int32_t x, int32_t y) {
  // Blocks of 8 by 8 pixels, with equal kinds lying along diagonals. Pixel (20, 9) is in block (2,
  // 1), and 2 + 1 = 3 gives the diagonal pattern.
  switch ((x / 8 + y / 8) % 5) {
    case 0:
      return 0x00406080u;
    case 1:
      // From x = 86 the product x * 3 passes 255 and carries into the neighbouring channels. That
      // does no harm, since the test compares against the bitmap itself.
      return static_cast<uint32_t>(x * 3) * 0x010101u;
    case 2:
      return static_cast<uint32_t>(y * 5) * 0x010203u;
    case 3:
      // Multiplication binds tighter than the exclusive or, so 0x12 lands in the top byte, which
      // is not part of the colour.
      return static_cast<uint32_t>((x + y) & 0xFF) * 0x000101u ^ 0x12000000u;
    default:
      return NoisePixel(x, y);
  }
}

// A size mismatch ends this helper before pixels are compared, but the calling test carries on,
// because ASSERT returns only from the function it stands in.
void ExpectDecodesTo(const std::vector<uint8_t>& file, const TBitmap& bitmap) {
  const test::DecodedPng decoded = test::DecodePng(file);
  ASSERT_EQ(decoded.width, static_cast<uint32_t>(bitmap.Width()));
  ASSERT_EQ(decoded.height, static_cast<uint32_t>(bitmap.Height()));
  EXPECT_EQ(decoded.bit_depth, 8);
  EXPECT_EQ(decoded.color_type, 2);
  EXPECT_EQ(decoded.interlace, 0);
  int mismatches = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      // The top byte of a bitmap pixel has no place in an RGB file, so it is masked off before
      // comparing.
      const uint32_t expected = bitmap.ScanLine(y)[x] & 0xFFFFFF;
      const uint32_t got = decoded.Rgb(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
      // The counter rises only for differing pixels, thanks to the short circuit. The first five
      // are reported one by one and the total is checked at the end, so a wholly wrong image does
      // not flood the log.
      if (got != expected && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << expected;
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(PngRoundTripTest, LibpngDecodesTheBitmapsPixels) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    PixelFunction pixel;
  };
  // With x up to 5 and y up to 4 the products reach 185 and 44, so each stays within its own byte:
  // x in blue, y in green, and a constant red.
  const PixelFunction coordinates = [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(x * 37) | static_cast<uint32_t>(y * 11) << 8 | 0x5Au << 16 |
           static_cast<uint32_t>(x ^ y) << 24;  // the fourth byte differs from pixel to pixel
  };
  // The narrow widths cover every row padding of a 24-bit bitmap: 3 bytes of samples take 1 byte
  // of padding, 6 take 2, 9 take 3 and 12 take none.
  const Case cases[] = {
      {"1 x 1", 1, 1, [](int32_t, int32_t) { return 0xFF112233u; }},
      {"width 1", 1, 5, coordinates},
      {"width 2", 2, 5, coordinates},
      {"width 3", 3, 5, coordinates},
      {"width 4", 4, 5, coordinates},
      {"width 5", 5, 5, coordinates},
      {"width 6", 6, 5, coordinates},
      {"width 7", 7, 5, NoisePixel},
      {"tall", 3, 3000, MixedPixel},
      {"wide", 2500, 2, MixedPixel},
      {"mixed", 97, 61, MixedPixel},
      {"several IDAT chunks", 300, 200, NoisePixel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitmap bitmap = test::MakeBitmap(c.width, c.height, c.pixel);
    const auto file = SaveSmallest(bitmap);
    ExpectDecodesTo(file, bitmap);
    const auto chunks = test::ParseChunks(file);
    // Guards the reads of the first and last chunk and guarantees at least one chunk between them
    // for the loop.
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    for (size_t i = 1; i + 1 < chunks.size(); ++i) {
      EXPECT_EQ(chunks[i].type, "IDAT");
      EXPECT_TRUE(chunks[i].crc_ok);
    }
  }
}

TEST(PngRoundTripTest, DefaultSettingsAndOtherLevelsDecodeToo) {
  const TBitmap bitmap = test::MakeBitmap(45, 33, MixedPixel);
  for (const uint8_t level : {0, 1, 7, 9}) {
    // No filter set at all, Sub alone, Paeth alone, and all five.
    for (const uint8_t filters : {0x00, 0x02, 0x10, 0x1F}) {
      // A uint8_t would be streamed as a character, hence the widening to int.
      SCOPED_TRACE(testing::Message() << "level " << int{level} << " filters " << int{filters});
      TPNGObject image;
      image.CopyIn(bitmap);
      image.SetDeflateLevel(level);
      image.SetRowFilterSet(filters);
      ExpectDecodesTo(WriteImage(image), bitmap);
    }
  }
}

TEST(PngRoundTripTest, LargeImageDataGoesOutInChunksOfIdatLimit) {
  // Each row is 1 + 300 * 3 = 901 bytes, so 200 rows give 180200 bytes. Noise hardly compresses,
  // so the stream exceeds even the larger limit.
  const TBitmap bitmap = test::MakeBitmap(300, 200, NoisePixel);
  for (const int32_t limit : {65535, 100000}) {
    SCOPED_TRACE(limit);
    TPNGObject image;
    image.CopyIn(bitmap);
    image.SetDeflateLevel(9);
    image.SetRowFilterSet(kAllRowFilters);
    image.SetIdatLimit(limit);
    const auto chunks = test::ParseChunks(WriteImage(image));
    // Everything except IHDR and IEND.
    const size_t idat_count = chunks.size() - 2;
    ASSERT_GE(idat_count, 2u);
    for (size_t i = 1; i <= idat_count; ++i) {
      // Chunks before the last are exactly full; the last holds the rest and must not be empty.
      if (i < idat_count) {
        EXPECT_EQ(chunks[i].data.size(), static_cast<size_t>(limit)) << "chunk " << i;
      } else {
        EXPECT_GT(chunks[i].data.size(), 0u);
        EXPECT_LE(chunks[i].data.size(), static_cast<size_t>(limit));
      }
    }
  }
}

TEST(PngRoundTripTest, TheSameObjectWrittenTwiceGivesTheSameBytes) {
  TPNGObject image;
  image.CopyIn(test::MakeBitmap(300, 120, MixedPixel));
  image.SetDeflateLevel(9);
  image.SetRowFilterSet(kAllRowFilters);
  const auto first = WriteImage(image);
  EXPECT_EQ(WriteImage(image), first);
}

TEST(PngRoundTripTest, RowPaddingNeverReachesTheFile) {
  const TBitmap bitmap = test::MakeBitmap(5, 9, MixedPixel);  // stride 16, one padding byte per row
  TPNGObject image;
  image.CopyIn(bitmap);
  image.SetRowFilterSet(kAllRowFilters);
  const auto clean = WriteImage(image);
  TChunkIHDR& header = image.HeaderChunk();
  // Samples fill bytes 0 to 14 of a row, so offset 15 is the padding. The buffer is changed after
  // the first write, so any difference in the second comes from these bytes.
  for (size_t row = 0; row < 9; ++row) header.PixelBits()[row * header.RowStride() + 15] = 0xC3;
  EXPECT_EQ(WriteImage(image), clean);
}

TEST(PngRoundTripTest, SamplesGoThroughTheOutputSampleTable) {
  const TBitmap bitmap = test::MakeBitmap(6, 4, MixedPixel);
  TPNGObject image;
  image.CopyIn(bitmap);
  // The table starts as the identity, so entry 0x40 becomes 0xBF and every sample is written
  // complemented.
  for (auto& entry : image.OutputSampleTable()) entry = static_cast<uint8_t>(~entry);
  const test::DecodedPng decoded = test::DecodePng(WriteImage(image));
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      // The complement is taken before the mask, which then drops the inverted top byte.
      EXPECT_EQ(decoded.Rgb(static_cast<uint32_t>(x), static_cast<uint32_t>(y)), ~bitmap.ScanLine(y)[x] & 0xFFFFFF);
    }
  }
}

// ---- An independent, plain restatement of the rows the file must carry. ----

int Paeth(int a, int b, int c) {
  // Computed in int, so p may leave the range 0 to 255 without wrapping. For a = 10, b = 20, c =
  // 12, p is 18 and the distances are 8, 2 and 6, which picks b. Ties go to a, then b, then c, and
  // the order matters for matching bytes.
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Returns the row without its filter-type byte. Prior must be the unfiltered row above, of the
// same length, or zeros for the first row.
std::vector<uint8_t> Filtered(int type, const std::vector<uint8_t>& row, const std::vector<uint8_t>& prior) {
  std::vector<uint8_t> out(row.size());
  for (size_t i = 0; i < row.size(); ++i) {
    const int x = row[i];
    // Three bytes back is the same channel of the pixel to the left; the first pixel has no left
    // neighbour and uses 0.
    const int a = i >= 3 ? row[i - 3] : 0;
    const int b = prior[i];
    const int c = i >= 3 ? prior[i - 3] : 0;
    int predicted = 0;
    if (type == 1) predicted = a;
    if (type == 2) predicted = b;
    // The sum is not cut to a byte first: 200 and 100 average to 150.
    if (type == 3) predicted = (a + b) / 2;
    if (type == 4) predicted = Paeth(a, b, c);
    // Differences wrap modulo 256, so 5 - 10 is stored as 251.
    out[i] = static_cast<uint8_t>(x - predicted);
  }
  return out;
}

// Counts bytes equal to one of the two before them, a rough measure of how well the row will
// compress. 7 7 7 3 7 scores 2: the third byte matches its neighbour and the last matches the byte
// two back. Rows under three bytes score 0.
unsigned Score(const std::vector<uint8_t>& row) {
  unsigned score = 0;
  for (size_t k = 2; k < row.size(); ++k) {
    if (row[k] == row[k - 1] || row[k] == row[k - 2]) ++score;
  }
  return score;
}

int Choose(uint8_t set, const std::vector<uint8_t>& row, const std::vector<uint8_t>& prior) {
  std::vector<int> members;
  for (int type = 0; type < 5; ++type) {
    if (set & (1 << type)) members.push_back(type);
  }
  if (members.empty() || (members.size() == 1 && members[0] == 0)) return 0;
  // A lone filter is used without scoring, whatever the row looks like.
  if (members.size() == 1) return members[0];
  int choice = 0;
  unsigned best = 0;
  for (const int type : members) {
    const unsigned score = Score(Filtered(type, row, prior));
    // Strictly greater, so a tie keeps the lower filter type. If every score is 0 the choice stays
    // 0, even when the set leaves None out.
    if (score > best) {
      best = score;
      choice = type;
    }
  }
  return choice;
}

// Bands of six rows, each built so that one filter's output is nearly constant on it: grey
// flat rows (None), a grey ramp across (Sub), a pattern that brightens downwards (Up), and
// rows that follow the Average and Paeth predictors, then noise.
TBitmap BandedBitmap(int32_t width, int32_t height) {
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  test::Noise noise(99);
  // Reads back pixels already stored, with 0 outside the image. The fill must therefore run top to
  // bottom and left to right, so that the left, upper and upper-left neighbours are final.
  auto channel = [&](int32_t x, int32_t y, int ch) -> int {
    if (x < 0 || y < 0) return 0;
    return static_cast<int>((bitmap.ScanLine(y)[x] >> (16 - 8 * ch)) & 0xFF);
  };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      for (int ch = 0; ch < 3; ++ch) {  // red, green, blue
        const int a = channel(x - 1, y, ch);
        const int b = channel(x, y - 1, ch);
        const int c = channel(x - 1, y - 1, ch);
        // Drawn for every channel even where the band ignores it, so the noise sequence depends
        // only on position and width.
        const int random = static_cast<int>(noise.Next() & 0xFF);
        int value = 0;
        // Rows 0 to 5 take case 0, rows 6 to 11 case 1, and the pattern repeats every 36 rows. In
        // cases 3 and 4 each value is the predictor plus 1, so the matching filter leaves 1
        // everywhere after the first pixel.
        switch ((y / 6) % 6) {
          case 0: value = 0x40; break;
          case 1: value = x + y; break;
          case 2: value = ((x * 37 * (ch + 1)) ^ 0x5A) + y; break;
          case 3: value = x == 0 ? random : ((a + b) >> 1) + 1; break;
          case 4: value = x == 0 ? random : Paeth(a, b, c) + 1; break;
          default: value = random; break;
        }
        pixel |= static_cast<uint32_t>(value & 0xFF) << (16 - 8 * ch);
      }
      bitmap.ScanLine(y)[x] = pixel;
    }
  }
  return bitmap;
}

// The filtered image data: per row, top to bottom, the filter-type byte and the filtered row.
std::vector<uint8_t> ExpectedImageData(const TBitmap& bitmap, uint8_t set, std::set<int>& used) {
  std::vector<uint8_t> data;
  // The row above the first one counts as zeros.
  std::vector<uint8_t> prior(static_cast<size_t>(bitmap.Width()) * 3, 0);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    std::vector<uint8_t> row;
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const uint32_t pixel = bitmap.ScanLine(y)[x];
      // Samples go out as red, green, blue, the order of the file.
      row.push_back(static_cast<uint8_t>(pixel >> 16));
      row.push_back(static_cast<uint8_t>(pixel >> 8));
      row.push_back(static_cast<uint8_t>(pixel));
    }
    const int type = Choose(set, row, prior);
    used.insert(type);
    data.push_back(static_cast<uint8_t>(type));
    const auto filtered = Filtered(type, row, prior);
    data.insert(data.end(), filtered.begin(), filtered.end());
    // Prediction works from the original samples, so the unfiltered row is kept, not the filtered
    // one.
    prior = row;
  }
  return data;
}

TEST(PngRoundTripTest, RowsCarryTheScoredFilterAndTheDataIsZlibsStreamOfThem) {
  struct Case {
    const char* name;
    uint8_t filter_set;
    size_t least_filters_used;
  };
  const Case cases[] = {
      {"all five", kAllRowFilters, 5}, {"without None", 0x1E, 4}, {"Sub and Paeth", 0x12, 2},
      {"Sub alone", 0x02, 1},          {"Up alone", 0x04, 1},     {"None alone", 0x01, 1},
      {"empty", 0x00, 1},
  };
  struct Picture {
    TBitmap bitmap;
    bool banded;  // built so that every filter wins some rows
  };
  // One pixel per row gives three bytes and a score of at most 1, too little to tell filters
  // apart, so the narrow picture is not held to the count of filters used.
  const Picture pictures[] = {{BandedBitmap(97, 80), true},
                              {BandedBitmap(240, 300), true},
                              {BandedBitmap(1, 40), false},
                              {test::MakeBitmap(61, 50, MixedPixel), false}};
  for (const Picture& picture : pictures) {
    const TBitmap& bitmap = picture.bitmap;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << bitmap.Width() << " x " << bitmap.Height());
      TPNGObject image;
      image.CopyIn(bitmap);
      image.SetDeflateLevel(9);
      image.SetRowFilterSet(c.filter_set);
      const auto compressed = test::JoinIdat(test::ParseChunks(WriteImage(image)));

      std::set<int> used;
      const auto expected = ExpectedImageData(bitmap, c.filter_set, used);
      const auto inflated = test::Inflate(compressed);
      // Equal sizes make the indexing by row below valid for both buffers.
      ASSERT_EQ(inflated.size(), expected.size());
      const size_t row_bytes = 1 + static_cast<size_t>(bitmap.Width()) * 3;
      for (size_t row = 0; row < static_cast<size_t>(bitmap.Height()); ++row) {
        // Checking the filter bytes first names the row where the choice went wrong, which a
        // comparison of the whole data would not.
        ASSERT_EQ(inflated[row * row_bytes], expected[row * row_bytes]) << "filter of row " << row;
      }
      EXPECT_EQ(inflated, expected);
      // Matching the inflated data is not enough: the compressed bytes must equal a one-shot level
      // 9 stream of the same rows.
      EXPECT_EQ(compressed, test::Deflate(expected, 9));
      if (picture.banded) {
        EXPECT_GE(used.size(), c.least_filters_used) << "the image does not exercise the choice";
      }
    }
  }
}

}  // namespace
}  // namespace skinslice::png_roundtrip_test
