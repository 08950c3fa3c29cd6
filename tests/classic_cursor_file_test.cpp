// The cursor reader against cursor files the tests draw: every bit depth it reads, the AND mask as
// alpha (and a 32-bit image's own alpha), hotspots of cursors and icons, the first frame of an
// animated cursor (plain, with a step sequence, with its frames inside an INFO list), and broken
// files, each ending in its error. The PNG file a conversion writes of a cursor, decoded by
// libpng: a 32-bit image's own alpha as it is, a mask's all or nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "classic/classic_conversion.h"
#include "classic/cursor_file.h"
#include "platform/exceptions.h"
#include "platform/folder_source.h"
#include "platform/output_folder.h"
#include "support/cursor_writer.h"
#include "support/png_decode.h"
#include "support/temp_dir.h"

namespace skinslice::test::classic_cursor_file_test {
namespace {

using classic::CursorImage;
using classic::DecodeCursor;

// What the picture says pixel (x, y) must decode to: 0xAARRGGBB.
uint32_t Expected(const CursorPicture& p, int32_t x, int32_t y) {
  const size_t i = static_cast<size_t>(y * p.width + x);
  const uint32_t v = p.pixels[i];
  const uint32_t rgb = p.bit_count <= 8 ? p.palette[v] : v & 0xFFFFFF;
  // A 32-bit image with any alpha keeps its own, whatever the mask says.
  bool own_alpha = false;
  for (const uint32_t pixel : p.pixels) own_alpha = own_alpha || (p.bit_count == 32 && (pixel >> 24) != 0);
  if (own_alpha) return v;
  return rgb | (p.hidden[i] ? 0u : 0xFF000000u);
}

// The decoded pixel as 0xAARRGGBB (the bitmap holds blue in the low byte, as the picture does).
::testing::AssertionResult ShowsPicture(const CursorImage& cursor, const CursorPicture& p) {
  if (cursor.bitmap.Width() != p.width || cursor.bitmap.Height() != p.height) {
    return ::testing::AssertionFailure() << "size " << cursor.bitmap.Width() << " x " << cursor.bitmap.Height();
  }
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const uint32_t got = cursor.bitmap.ScanLine(y)[x];
      const uint32_t want = Expected(p, x, y);
      // A hidden pixel's colour does not matter.
      if ((want >> 24) == 0 ? (got >> 24) != 0 : got != want) {
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << got << " not " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(CursorFile, EveryBitDepthWithItsMask) {
  for (const uint16_t bits : {1, 4, 8, 24, 32}) {
    // 32 x 32 as skins ship them, and odd sizes whose rows need padding in both colours and mask.
    for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{32, 32}, {13, 7}, {1, 1}, {33, 5}}) {
      SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(w) + " x " + std::to_string(h));
      const CursorPicture picture = PatternCursor(w, h, bits);
      const CursorImage cursor = DecodeCursor(CursorFileBytes(picture));
      EXPECT_TRUE(ShowsPicture(cursor, picture));
    }
  }
}

TEST(CursorFile, AThirtyTwoBitImageKeepsItsOwnAlpha) {
  CursorPicture picture = PatternCursor(8, 4, 32);
  for (size_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] |= static_cast<uint32_t>(i * 8) << 24;
  picture.pixels[0] &= 0xFFFFFF;  // alpha 0 stays 0 whatever the mask says
  picture.hidden[0] = false;
  const CursorImage cursor = DecodeCursor(CursorFileBytes(picture));
  EXPECT_TRUE(ShowsPicture(cursor, picture));
  EXPECT_EQ(cursor.bitmap.ScanLine(0)[0] >> 24, 0u);
  EXPECT_EQ(cursor.bitmap.ScanLine(3)[7] >> 24, 31u * 8);
}

// The PNG file of a cursor: 8-bit RGBA with each pixel's alpha as the 32-bit image holds it (no
// cut at half), or, for a mask, drawn pixels opaque and the others fully transparent, as before.
TEST(CursorFile, ItsPngKeepsAThirtyTwoBitImagesAlphaAsItIs) {
  constexpr uint8_t kAlphas[] = {0, 1, 127, 128, 254, 255};
  const struct {
    const char* name;
    uint16_t bit_count;
    bool with_alpha;  // a 32-bit image's fourth bytes set from kAlphas, else all 0
    int color_type;   // as libpng reads it
  } cases[] = {
      {"32 bits with alpha", 32, true, 6},
      {"32 bits, alpha all 0: the mask", 32, false, 3},
      {"24 bits: the mask", 24, false, 3},
      {"4 bits: the mask", 4, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CursorPicture picture = PatternCursor(7, 5, c.bit_count);
    for (size_t i = 0; i < picture.pixels.size() && c.with_alpha; ++i) {
      picture.pixels[i] |= uint32_t{kAlphas[i % std::size(kAlphas)]} << 24;
    }
    test::TempDir dir;
    test::WriteBytes(dir / "normal.cur", CursorFileBytes(picture));
    std::filesystem::create_directories(dir / "out" / classic::kCursorDirectory);
    classic::ConvertClassic(FolderSource::Open(dir.Path().string()), OutputFolder::Open((dir / "out").string()), "",
                            {}, [&] { return OutputFolder::Open((dir / "out" / classic::kCursorDirectory).string()); });
    const std::vector<uint8_t> bytes = test::ReadBytes(dir / "out" / classic::kCursorDirectory / "normal.png");
    const test::DecodedPng png = test::DecodePng(bytes);
    EXPECT_EQ(png.color_type, c.color_type);
    ASSERT_EQ(png.width, 7u);
    ASSERT_EQ(png.height, 5u);
    // Colours as stored, not laid over a background.
    const std::vector<uint32_t> argb = test::DecodePngArgb(bytes);
    for (size_t i = 0; i < argb.size(); ++i) {
      const uint32_t v = picture.pixels[i];
      const uint32_t alpha = c.with_alpha ? kAlphas[i % std::size(kAlphas)] : (picture.hidden[i] ? 0 : 255);
      ASSERT_EQ(argb[i] >> 24, alpha) << "pixel " << i;
      if (alpha != 0) {
        ASSERT_EQ(argb[i] & 0xFFFFFF, c.bit_count <= 8 ? picture.palette[v] : v & 0xFFFFFF) << "pixel " << i;
      }
    }
  }
}

TEST(CursorFile, HotspotsOfCursorsAndIcons) {
  CursorPicture picture = PatternCursor(16, 16, 4);
  picture.hotspot_x = 5;
  picture.hotspot_y = 11;
  const CursorImage cursor = DecodeCursor(CursorFileBytes(picture));
  EXPECT_EQ(cursor.hotspot_x, 5);
  EXPECT_EQ(cursor.hotspot_y, 11);
  // An icon's entry holds planes and bits where a cursor's holds the hotspot.
  picture.type = 1;
  const CursorImage icon = DecodeCursor(CursorFileBytes(picture));
  EXPECT_EQ(icon.hotspot_x, 0);
  EXPECT_EQ(icon.hotspot_y, 0);
  EXPECT_TRUE(ShowsPicture(icon, picture));
}

TEST(CursorFile, AnAnimatedCursorShowsTheFrameOfItsFirstStep) {
  CursorPicture first = PatternCursor(8, 8, 1);
  first.hotspot_x = 1;
  CursorPicture second = PatternCursor(12, 10, 8);
  second.hotspot_x = 2;
  const std::vector<std::vector<uint8_t>> frames = {CursorFileBytes(first), CursorFileBytes(second)};
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const CursorPicture* shown;
  };
  const Case cases[] = {
      {"no sequence: frame 0", AnimatedCursorBytes(frames), &first},
      {"a sequence starting at frame 1", AnimatedCursorBytes(frames, {1, 0, 1}), &second},
      {"frames inside the INFO list", AnimatedCursorBytes(frames, {}, true), &first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CursorImage cursor = DecodeCursor(c.bytes);
    EXPECT_TRUE(ShowsPicture(cursor, *c.shown));
    EXPECT_EQ(cursor.hotspot_x, c.shown->hotspot_x);
  }
}

// Broken files: each ends in its error class, with the reason in the message.
TEST(CursorFile, BrokenFilesEndInTheirErrors) {
  const std::vector<uint8_t> good = CursorFileBytes(PatternCursor(8, 8, 4));
  const auto with = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
    std::vector<uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  const auto set32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  constexpr size_t kImage = 22;  // the image follows the directory and its one entry
  const std::vector<uint8_t> frame = CursorFileBytes(PatternCursor(4, 4, 1));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string error_class;
    std::string message;  // the start of it
  };
  const Case cases[] = {
      {"no bytes", {}, "EReadError", "Stream read error"},
      {"a directory cut short", {0, 0, 2, 0}, "EReadError", "Stream read error"},
      {"not a cursor type", with([](auto& b) { b[2] = 3; }), "EInvalidGraphic", "Cursor image is not valid: it is not a cursor file"},
      {"no image", with([](auto& b) { b[4] = 0; }), "EInvalidGraphic", "Cursor image is not valid: it holds no image"},
      {"an image past the end", with([&](auto& b) { set32(b, 18, 0xFFFFFFF0u); }), "EReadError", "Stream read error"},
      {"a mask cut short", with([&](auto& b) { b.resize(b.size() - 4); set32(b, 14, static_cast<uint32_t>(b.size() - kImage)); }),
       "EReadError", "Stream read error"},
      {"a width of 0", with([&](auto& b) { set32(b, kImage + 4, 0); }), "EInvalidGraphic", "Cursor image is not valid: its image is 0 x"},
      {"a width of 300", with([&](auto& b) { set32(b, kImage + 4, 300); }), "EInvalidGraphic", "Cursor image is not valid: its image is 300"},
      {"a negative height", with([&](auto& b) { set32(b, kImage + 8, 0xFFFFFFF0u); }), "EInvalidGraphic", "Cursor image is not valid: its image"},
      {"compressed", with([&](auto& b) { set32(b, kImage + 16, 2); }), "EInvalidGraphic", "Cursor image is not valid: its image is compressed"},
      {"2 bits a pixel", with([](auto& b) { b[kImage + 14] = 2; }), "EInvalidGraphic", "Cursor image is not valid: 2 bits per pixel"},
      {"a colour table of 1000", with([&](auto& b) { set32(b, kImage + 32, 1000); }), "EInvalidGraphic", "Cursor image is not valid: 1000 colours"},
      {"a header of 12 bytes", with([&](auto& b) { set32(b, kImage, 12); }), "EInvalidGraphic", "Cursor image is not valid: its bitmap header is 12 bytes"},
      {"a header longer than the file", with([&](auto& b) { set32(b, kImage, 100000); }), "EReadError", "Stream read error"},
      {"a PNG image", with([](auto& b) { b[kImage] = 0x89; b[kImage + 1] = 'P'; b[kImage + 2] = 'N'; b[kImage + 3] = 'G'; }),
       "EInvalidGraphic", "Cursor image is not valid: its image is a PNG image"},
      {"a RIFF file of another form", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "EInvalidGraphic",
       "Cursor image is not valid: it is a RIFF file but no animated cursor"},
      {"a RIFF file cut in its header", {'R', 'I', 'F', 'F', 4, 0}, "EReadError", "Stream read error"},
      {"no anih header", AnimatedCursorBytes({frame}, {}, false, false), "EInvalidGraphic",
       "Cursor image is not valid: the animated cursor has no anih header"},
      {"a first step past the frames", AnimatedCursorBytes({frame}, {4}), "EInvalidGraphic",
       "Cursor image is not valid: the animated cursor has no frame 4"},
      {"no frames", AnimatedCursorBytes({}), "EInvalidGraphic", "Cursor image is not valid: the animated cursor has no frame 0"},
      {"an animated frame", AnimatedCursorBytes({AnimatedCursorBytes({frame})}), "EInvalidGraphic",
       "Cursor image is not valid: a frame of the animated cursor is animated itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      DecodeCursor(c.bytes);
      ADD_FAILURE() << "decoded";
    } catch (const Exception& error) {
      EXPECT_EQ(error.ClassName(), c.error_class);
      EXPECT_TRUE(error.Message().starts_with(c.message)) << error.Message();
    }
  }
}

// The file a broken chunk size would have it read past: the chunk is read as far as the file goes,
// never beyond.
TEST(CursorFile, ChunkSizesPastTheEndAreRefused) {
  std::vector<uint8_t> bytes = AnimatedCursorBytes({CursorFileBytes(PatternCursor(4, 4, 1))});
  // The anih chunk's size, after "RIFF", its size, "ACON" and "anih".
  bytes[16] = 0xFF;
  bytes[17] = 0xFF;
  EXPECT_THROW(DecodeCursor(bytes), Exception);
  // A RIFF size larger than the file is read as far as the file goes.
  std::vector<uint8_t> large = AnimatedCursorBytes({CursorFileBytes(PatternCursor(4, 4, 1))});
  large[7] = 0x7F;
  EXPECT_EQ(DecodeCursor(large).bitmap.Width(), 4);
}

}  // namespace
}  // namespace skinslice::test::classic_cursor_file_test
