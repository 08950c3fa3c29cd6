// The encoded-file cache seen from the writer: a picture met again is written from the kept
// bytes, those bytes are what encoding it would write, and anything a file's bytes depend on
// makes a description of its own. The cache here keeps whole descriptions, not digests, so that a
// setting left out of the description shows as a wrong file rather than hiding in a hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "png/chunk_ihdr.h"
#include "png/chunk_index_idat.h"
#include "png/chunk_plte_trns.h"
#include "png/chunk_rgba_idat.h"
#include "png/encoded_png_cache.h"
#include "png/png_errors.h"
#include "png/png_object.h"
#include "png_test_helpers.h"
#include "support/temp_dir.h"

namespace skinslice::png_encoded_cache_test {
namespace {

namespace fs = std::filesystem;

class ExactCache final : public TEncodedPngCache {
public:
  class Description final : public TDescription {
  public:
    void Write(const void* data, size_t size) override {
      const auto* bytes = static_cast<const uint8_t*>(data);
      bytes_.insert(bytes_.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> bytes_;
  };

  std::unique_ptr<TDescription> StartDescription() override {
    ++started;
    return std::make_unique<Description>();
  }
  File Find(TDescription& description) override {
    const auto found = files.find(static_cast<Description&>(description).bytes_);
    if (found == files.end()) return nullptr;
    ++found_count;
    return found->second;
  }
  void Keep(TDescription& description, File file) override {
    files.emplace(static_cast<Description&>(description).bytes_, std::move(file));
  }

  std::map<std::vector<uint8_t>, File> files;
  int started = 0;
  int found_count = 0;
};

// Pixel i of the image in reading order, so that two shapes can hold the same bytes.
uint32_t NoisePixel(int32_t index) {
  test::Noise noise(static_cast<uint32_t>(index * 2654435761u + 17));
  return noise.Next() & 0xFFFFFF;
}

TBitmap NoiseBitmap(int32_t width, int32_t height) {
  return test::MakeBitmap(width, height, [width](int32_t x, int32_t y) { return NoisePixel(y * width + x); });
}

void UseWebSettings(TPNGObject& png) {
  png.SetDeflateLevel(9);
  png.SetRowFilterSet(kAllRowFilters);
}

// Compresses at level 1 whatever it is asked: bytes of its own, as a faster library's would be.
class LevelOneDeflater final : public TDeflater {
public:
  std::vector<uint8_t> Compress(std::span<const uint8_t> input, int) const override {
    return test::Deflate(std::vector<uint8_t>(input.begin(), input.end()), 1);
  }
};

void BuildRgba(TPNGObject& png, int32_t width, int32_t height, uint8_t first_alpha) {
  auto header = std::make_shared<TChunkIHDR>(png);
  header->SetWidth(width);
  header->SetHeight(height);
  header->SetBitDepth(8);
  header->SetColourType(kColourTypeTruecolourAlpha);
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(NoisePixel(static_cast<int32_t>(i)));
  pixels[3] = first_alpha;
  auto data = std::make_shared<TChunkRgbaIDAT>(png);
  data->SetPixels(std::move(pixels));
  png.Chunks().AddItem(header);
  png.Chunks().AddItem(data);
  png.Chunks().AddItem(std::make_shared<TChunkIEND>(png));
}

// A 4-bit palette image; the rows' last byte carries one index and four padding bits.
void BuildPalette(TPNGObject& png, uint8_t last_entry_red, uint8_t padding) {
  auto header = std::make_shared<TChunkIHDR>(png);
  header->SetWidth(5);
  header->SetHeight(3);
  header->SetBitDepth(4);
  header->SetColourType(kColourTypePalette);
  header->AllocateImage();
  header->SetColoursUsed(3);
  header->ColourTable()[0] = TRgbQuad{10, 20, 30, 0};
  header->ColourTable()[1] = TRgbQuad{40, 50, 60, 0};
  header->ColourTable()[2] = TRgbQuad{70, 80, last_entry_red, 0};
  for (size_t y = 0; y < 3; ++y) {
    uint8_t* row = header->PixelBits() + header->RowStride() * y;
    row[0] = 0x01;
    row[1] = 0x20;
    row[2] = static_cast<uint8_t>(0x10 | padding);
  }
  png.Chunks().AddItem(header);
  png.Chunks().AddItem(std::make_shared<TChunkPLTE>(png));
  png.Chunks().AddItem(std::make_shared<TChunkIndexIDAT>(png));
  png.Chunks().AddItem(std::make_shared<TChunkIEND>(png));
}

struct Variant {
  const char* what;
  std::function<void(TPNGObject&)> build;
};

const LevelOneDeflater level_one;

// The base image with the output sample of its first pixel's blue changed by flip.
std::function<void(TPNGObject&)> MappedSample(const TBitmap& base, uint8_t flip) {
  return [base, flip](TPNGObject& png) {
    png.CopyIn(base);
    UseWebSettings(png);
    png.OutputSampleTable()[base.ScanLine(0)[0] & 0xFF] ^= flip;
  };
}

// The base image with the colour of its pixel (at, at) transparent.
std::function<void(TPNGObject&)> TransparentColour(const TBitmap& base, int32_t at) {
  return [base, at](TPNGObject& png) {
    TBitmap bitmap = base;
    bitmap.SetTransparent(true);
    bitmap.SetTransparentColor(base.ScanLine(at)[at]);
    png.CopyIn(bitmap);
    UseWebSettings(png);
  };
}

// Each differs from the first, or from its neighbour, in one thing the file depends on.
std::vector<Variant> Variants() {
  const TBitmap base = NoiseBitmap(9, 7);
  return {
      {"base", [base](TPNGObject& png) { png.CopyIn(base); UseWebSettings(png); }},
      {"one byte of one pixel", [](TPNGObject& png) {
         TBitmap bitmap = NoiseBitmap(9, 7);
         bitmap.ScanLine(2)[3] ^= 1;
         png.CopyIn(bitmap);
         UseWebSettings(png);
       }},
      {"the same bytes, 7 by 9", [](TPNGObject& png) { png.CopyIn(NoiseBitmap(7, 9)); UseWebSettings(png); }},
      {"the same bytes, 3 by 21", [](TPNGObject& png) { png.CopyIn(NoiseBitmap(3, 21)); UseWebSettings(png); }},
      {"deflate level 8", [base](TPNGObject& png) { png.CopyIn(base); UseWebSettings(png); png.SetDeflateLevel(8); }},
      {"the Sub filter alone", [base](TPNGObject& png) {
         png.CopyIn(base);
         UseWebSettings(png);
         png.SetRowFilterSet(RowFilterBit(RowFilter::kSub));
       }},
      {"another compressor", [base](TPNGObject& png) { png.CopyIn(base); UseWebSettings(png); png.SetDeflater(&level_one); }},
      {"one output sample mapped", MappedSample(base, 0x80)},
      {"another output sample mapped", MappedSample(base, 0x40)},
      {"a transparent colour", TransparentColour(base, 1)},
      {"another transparent colour", TransparentColour(base, 2)},
      // Compressed data over one chunk's length: where the data is cut into IDAT chunks.
      {"large, IDAT limit 65535", [](TPNGObject& png) { png.CopyIn(NoiseBitmap(160, 160)); UseWebSettings(png); }},
      {"large, IDAT limit 70000", [](TPNGObject& png) {
         png.CopyIn(NoiseBitmap(160, 160));
         UseWebSettings(png);
         png.SetIdatLimit(70000);
       }},
      {"RGBA", [](TPNGObject& png) { BuildRgba(png, 6, 5, 0xFF); UseWebSettings(png); }},
      {"RGBA, one alpha", [](TPNGObject& png) { BuildRgba(png, 6, 5, 0x7F); UseWebSettings(png); }},
      {"RGBA, the same bytes 5 by 6", [](TPNGObject& png) { BuildRgba(png, 5, 6, 0xFF); UseWebSettings(png); }},
      {"palette", [](TPNGObject& png) { BuildPalette(png, 90, 0); UseWebSettings(png); }},
      {"palette, one entry", [](TPNGObject& png) { BuildPalette(png, 91, 0); UseWebSettings(png); }},
      {"palette, padding bits", [](TPNGObject& png) { BuildPalette(png, 90, 0x05); UseWebSettings(png); }},
  };
}

std::vector<uint8_t> FreshBytes(const Variant& variant) {
  TPNGObject png;
  variant.build(png);
  TMemoryStream stream;
  png.WriteToStream(stream);
  return stream.TakeBytes();
}

TEST(EncodedPngCache, EveryFileIsWhatEncodingWouldWriteAndEachDifferenceIsADescriptionOfItsOwn) {
  const std::vector<Variant> variants = Variants();
  std::vector<std::vector<uint8_t>> fresh;
  for (const Variant& variant : variants) fresh.push_back(FreshBytes(variant));
  ExactCache cache;
  const ScopedEncodedPngCache installed(&cache);
  test::TempDir dir;
  // Every variant twice, the second round in reverse, so that each is met after all the others.
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < variants.size(); ++k) {
      const size_t i = round == 0 ? k : variants.size() - 1 - k;
      TPNGObject png;
      variants[i].build(png);
      const fs::path file = dir / (std::to_string(round) + "-" + std::to_string(i) + ".png");
      png.WriteToFile(file.string());
      EXPECT_TRUE(test::ReadBytes(file) == fresh[i]) << variants[i].what << ", round " << round;
    }
  }
  EXPECT_EQ(cache.files.size(), variants.size()) << "variants that share a description";
  EXPECT_EQ(cache.found_count, static_cast<int>(variants.size()));
}

TEST(EncodedPngCache, RefusedUncreatableAndUncachedImagesGoAsWithoutACache) {
  ExactCache cache;
  const ScopedEncodedPngCache installed(&cache);
  test::TempDir dir;
  TPNGObject empty;
  empty.CopyIn(TBitmap());
  EXPECT_THROW(empty.WriteToFile((dir / "empty.png").string()), EPNGError);
  EXPECT_FALSE(fs::exists(dir / "empty.png"));
  TPNGObject uncached;
  uncached.CopyIn(NoiseBitmap(4, 4));
  uncached.SetUsesEncodedCache(false);
  uncached.WriteToFile((dir / "uncached.png").string());
  EXPECT_TRUE(test::ReadBytes(dir / "uncached.png") == FreshBytes({"uncached", [](TPNGObject& png) { png.CopyIn(NoiseBitmap(4, 4)); }}));
  fs::create_directory(dir / "taken.png");
  TPNGObject png;
  png.CopyIn(NoiseBitmap(4, 4));
  EXPECT_THROW(png.WriteToFile((dir / "taken.png").string()), EFCreateError);
  EXPECT_EQ(cache.started, 0);
  EXPECT_TRUE(cache.files.empty());
}

TEST(EncodedPngCache, ImagesOverThePixelBoundGoStraightToTheirFiles) {
  const int32_t side = 1025;  // 1025 × 1025 is just over 2^20 pixels
  static_assert(int64_t{1025} * 1025 > TPNGObject::kMaxCachedPixels && int64_t{1024} * 1024 == TPNGObject::kMaxCachedPixels);
  ExactCache cache;
  const ScopedEncodedPngCache installed(&cache);
  test::TempDir dir;
  for (const int32_t width : {side, 1024}) {
    TPNGObject png;
    png.CopyIn(test::MakeBitmap(width, width, [](int32_t x, int32_t y) { return uint32_t(x ^ y); }));
    png.SetDeflateLevel(1);
    png.WriteToFile((dir / (std::to_string(width) + ".png")).string());
    TMemoryStream fresh;
    png.WriteToStream(fresh);
    EXPECT_EQ(test::ReadBytes(dir / (std::to_string(width) + ".png")), fresh.Bytes()) << width;
  }
  EXPECT_EQ(cache.started, 1) << "only the image of exactly 2^20 pixels is described";
}

}  // namespace
}  // namespace skinslice::png_encoded_cache_test
