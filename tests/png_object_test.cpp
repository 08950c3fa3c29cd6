// The image object: settings, header lookup, clearing, and the checks made before any byte of a
// file is written.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "png/chunk_idat.h"
#include "png/chunk_ihdr.h"
#include "png/png_errors.h"
#include "png/png_object.h"
#include "png_test_helpers.h"

namespace skinslice::png_object_test {
namespace {

std::vector<uint8_t> WriteImage(TPNGObject& image) {
  TMemoryStream stream;
  image.WriteToStream(stream);
  return stream.Bytes();
}

// Distinct pixels at small sizes: 4 by 3 reaches 3 * 40 + 2 * 7 = 134 and stays in the low byte,
// while 9 by 5 reaches 348 and carries into the next one. A zero width or height is passed on as
// it is, which the refusal cases use.
TBitmap Gradient(int32_t width, int32_t height) {
  return test::MakeBitmap(width, height, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 40 + y * 7); });
}

TEST(PngObjectTest, NewObjectHasTheDefaultSettingsAndNoChunks) {
  TPNGObject image;
  EXPECT_EQ(image.DeflateLevel(), 7);
  EXPECT_EQ(image.RowFilterSet(), 0x02);  // Sub alone
  EXPECT_EQ(image.IdatLimit(), 65535);
  EXPECT_EQ(image.InterlaceMode(), 0);
  EXPECT_EQ(image.Chunks().ItemCount(), 0);
  EXPECT_EQ(kAllRowFilters, 0x1F);
}

// An empty chunk list is not an error: the eight signature bytes are written with no IHDR or IEND
// after them.
TEST(PngObjectTest, NoChunksWritesTheSignatureAlone) {
  TPNGObject image;
  EXPECT_EQ(WriteImage(image), test::Hex("89 50 4E 47 0D 0A 1A 0A"));
}

TEST(PngObjectTest, IdatLimitIsNeverBelow65535) {
  struct Case {
    int32_t set;
    int32_t read_back;
  };
  // 65534 and 65535 sit on either side of the floor. Zero and negative values are raised to it as
  // well, and values above it are kept unchanged up to INT32_MAX.
  const Case cases[] = {{1000, 65535}, {0, 65535}, {-5, 65535}, {65534, 65535},
                        {65535, 65535}, {65536, 65536}, {1 << 20, 1 << 20}, {INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    TPNGObject image;
    image.SetIdatLimit(c.set);
    EXPECT_EQ(image.IdatLimit(), c.read_back);
  }
}

TEST(PngObjectTest, SettersStoreTheirValues) {
  TPNGObject image;
  image.SetDeflateLevel(9);
  image.SetRowFilterSet(kAllRowFilters);
  image.SetInterlaceMode(1);
  EXPECT_EQ(image.DeflateLevel(), 9);
  EXPECT_EQ(image.RowFilterSet(), 0x1F);
  EXPECT_EQ(image.InterlaceMode(), 1);
  // 0xE4 is 1110 0100 in binary; masked with 0x1F it leaves 0000 0100, the bit for filter type 2.
  image.SetRowFilterSet(0xE4);  // only the five filter bits mean anything
  EXPECT_EQ(image.RowFilterSet(), 0x04);
}

TEST(PngObjectTest, HeaderChunkNeedsAHeaderInFirstPlace) {
  TPNGObject image;
  EXPECT_FALSE(image.HasHeader());
  try {
    image.HeaderChunk();
    FAIL() << "no header";
  } catch (const EPNGHeaderNotPresent& error) {
    EXPECT_EQ(error.Message(), "This operation is not valid because the current image contains no valid header.");
    EXPECT_STREQ(error.ClassName(), "EPNGHeaderNotPresent");
  }
  // The header is present but in second place, behind IEND, and that does not count.
  image.Chunks().AddItem(std::make_shared<TChunkIEND>(image));
  auto header = std::make_shared<TChunkIHDR>(image);
  image.Chunks().AddItem(header);
  EXPECT_FALSE(image.HasHeader());
  EXPECT_THROW(image.HeaderChunk(), EPNGHeaderNotPresent);

  // This replaces IEND, so the same header now stands at places 0 and 1; the check is satisfied by
  // place 0.
  image.Chunks().PutAt(0, header);
  EXPECT_TRUE(image.HasHeader());
  EXPECT_EQ(&image.HeaderChunk(), header.get());
}

TEST(PngObjectTest, RaiseImageErrorRaisesTheGivenClassWithTheGivenText) {
  try {
    TPNGObject::RaiseImageError<EPNGError>("some text");
    FAIL() << "nothing raised";
  } catch (const EPNGError& error) {
    EXPECT_EQ(error.Message(), "some text");
    EXPECT_STREQ(error.ClassName(), "EPNGError");
    EXPECT_NE(error.RaiseAddress(), nullptr);
  }
}

TEST(PngObjectTest, ClearChunksDestroysTheChunksAndKeepsTheSettings) {
  TPNGObject image;
  image.CopyIn(Gradient(3, 2));
  std::weak_ptr<TChunk> watched;
  {
    // Moving the pointer into the list makes the list the only owner, so watched expires exactly
    // when ClearChunks lets the chunk go.
    auto extra = std::make_shared<TChunkIEND>(image);
    watched = extra;
    image.Chunks().AddItem(std::move(extra));
  }
  image.SetDeflateLevel(3);
  image.SetRowFilterSet(0x07);
  // Chosen above 65535, so the floor does not alter it and the later comparison shows the value
  // was kept.
  image.SetIdatLimit(100000);
  // The table is the exception to the kept settings: ClearChunks puts it back to the identity,
  // where entry i is i, and this changed entry proves it.
  image.OutputSampleTable()[7] = 0;

  image.ClearChunks();
  EXPECT_EQ(image.Chunks().ItemCount(), 0);
  EXPECT_TRUE(watched.expired());
  EXPECT_EQ(image.DeflateLevel(), 3);
  EXPECT_EQ(image.RowFilterSet(), 0x07);
  EXPECT_EQ(image.IdatLimit(), 100000);
  for (size_t i = 0; i < 256; ++i) EXPECT_EQ(image.OutputSampleTable()[i], i);
}

TEST(PngObjectTest, CopyInWithNoBitmapClearsTheChunks) {
  TPNGObject image;
  image.CopyIn(Gradient(2, 2));
  ASSERT_EQ(image.Chunks().ItemCount(), 3);
  // A null bitmap empties the list instead of failing, and a write afterwards gives the signature
  // alone.
  image.CopyIn(nullptr);
  EXPECT_EQ(image.Chunks().ItemCount(), 0);
  EXPECT_EQ(WriteImage(image), test::kSignature);
}

TEST(PngObjectTest, WritingLeavesTheObjectAsItWasSoTwoWritesAreEqual) {
  TPNGObject image;
  const TBitmap bitmap = Gradient(9, 5);
  image.CopyIn(bitmap);
  image.SetDeflateLevel(9);
  image.SetRowFilterSet(kAllRowFilters);
  const auto first = WriteImage(image);
  const auto second = WriteImage(image);
  EXPECT_EQ(first, second);
  EXPECT_EQ(test::ChunkTypes(test::ParseChunks(first)), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Writing neither adds nor removes chunks, so the object still holds the three that CopyIn made.
  EXPECT_EQ(image.Chunks().ItemCount(), 3);
}

// Each case spoils a captured 4 × 3 image in one way; the image must be refused before the
// signature is written.
TEST(PngObjectTest, AnImageThatCannotGiveAValidFileIsRefusedBeforeTheFirstByte) {
  struct Case {
    const char* name;
    // Runs after a valid capture. A spoiler may change one property or replace the picture by
    // another CopyIn; it captures nothing, so a plain function pointer is enough.
    void (*spoil)(TPNGObject&);
    const char* message;
  };
  // The buffer cases change the header and leave the pixels as captured. Height 4 asks for a
  // fourth row where three exist, and width 5 needs 15 bytes of samples per row where 4 pixels
  // fill 12. ReleaseImage leaves valid dimensions with no pixels behind them.
  const Case cases[] = {
      {"zero width", [](TPNGObject& image) { image.CopyIn(Gradient(0, 3)); }, kPngEmptyImageMessage},
      {"zero height", [](TPNGObject& image) { image.CopyIn(Gradient(4, 0)); }, kPngEmptyImageMessage},
      {"negative height", [](TPNGObject& image) { image.HeaderChunk().SetHeight(-3); }, kPngEmptyImageMessage},
      {"interlaced", [](TPNGObject& image) { image.SetInterlaceMode(1); }, kPngInterlaceMessage},
      {"palette", [](TPNGObject& image) { image.HeaderChunk().SetColourType(3); }, kPngPixelFormatMessage},
      {"16-bit", [](TPNGObject& image) { image.HeaderChunk().SetBitDepth(16); }, kPngPixelFormatMessage},
      {"deflate level 10", [](TPNGObject& image) { image.SetDeflateLevel(10); }, kPngDeflateLevelMessage},
      {"header grown past its buffer", [](TPNGObject& image) { image.HeaderChunk().SetHeight(4); },
       kPngImageBufferMessage},
      {"wider than its buffer", [](TPNGObject& image) { image.HeaderChunk().SetWidth(5); }, kPngImageBufferMessage},
      {"no buffer", [](TPNGObject& image) { image.HeaderChunk().ReleaseImage(); }, kPngImageBufferMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject image;
    image.CopyIn(Gradient(4, 3));
    c.spoil(image);
    TMemoryStream stream;
    try {
      image.WriteToStream(stream);
      // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
      ADD_FAILURE() << "written";
    } catch (const EPNGError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    // Checks must finish before output starts; even the signature would show here.
    EXPECT_TRUE(stream.Bytes().empty());
  }
}

TEST(PngObjectTest, ImageDataWithoutALeadingHeaderIsRefusedBeforeTheFirstByte) {
  TPNGObject image;
  image.CopyIn(Gradient(4, 3));
  // With the header gone, the IDAT chunk moves to place 0, so the list is not empty but does not
  // begin with a header.
  image.Chunks().Extract(image.Chunks().ItemAt(0));
  TMemoryStream stream;
  // The error here is the failed cast of the first chunk to a header, not the EPNGError that the
  // spoiled images raise.
  EXPECT_THROW(image.WriteToStream(stream), EInvalidCast);
  EXPECT_TRUE(stream.Bytes().empty());
}

}  // namespace
}  // namespace skinslice::png_object_test
