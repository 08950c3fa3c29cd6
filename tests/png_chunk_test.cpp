// Chunk framing and the serialisation of the IHDR, PLTE, tRNS and IEND chunks, byte for byte.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "png/chunk.h"
#include "png/chunk_idat.h"
#include "png/chunk_ihdr.h"
#include "png/chunk_plte_trns.h"
#include "png/png_object.h"
#include "png_test_helpers.h"

namespace skinslice::png_chunk_test {
namespace {

using test::Hex;

// Returns the framed chunk: four bytes of length, four of type, the body from offset 8, and four
// of CRC at the end. The offsets "8 + n" and "end() - 4" in the tests below rest on this layout.
std::vector<uint8_t> WrittenBy(TChunk& chunk) {
  TMemoryStream stream;
  EXPECT_TRUE(chunk.WriteChunk(stream));
  return stream.Bytes();
}

// An image whose first chunk is a header of the given size and format, without an image buffer.
std::shared_ptr<TChunkIHDR> AddHeader(TPNGObject& image, int32_t width, int32_t height, uint8_t bit_depth = 8,
                                      uint8_t colour_type = 2) {
  auto header = std::make_shared<TChunkIHDR>(image);
  header->SetWidth(width);
  header->SetHeight(height);
  header->SetBitDepth(bit_depth);
  header->SetColourType(colour_type);
  // The list and the caller share the header, so a test can go on changing it through the returned
  // pointer. It must be added before other chunks, because the owner's header is looked for only
  // in first place.
  image.Chunks().AddItem(header);
  return header;
}

// With no body, the length is zero and the CRC covers just the type, so nothing in these bytes
// depends on the image.
TEST(PngChunkTest, IendIsAlwaysTheSameTwelveBytes) {
  TPNGObject image;
  TChunkIEND end(image);
  EXPECT_EQ(WrittenBy(end), Hex("00 00 00 00 49 45 4E 44 AE 42 60 82"));
}

TEST(PngChunkTest, EachChunkClassCarriesItsType) {
  TPNGObject image;
  const TChunk base(image);
  // The plain base class has no type of its own and reports four zero bytes.
  EXPECT_EQ(base.TypeCode(), (ChunkType{0, 0, 0, 0}));
  EXPECT_EQ(TChunkIHDR(image).TypeCode(), (ChunkType{'I', 'H', 'D', 'R'}));
  EXPECT_EQ(TChunkPLTE(image).TypeCode(), (ChunkType{'P', 'L', 'T', 'E'}));
  EXPECT_EQ(TChunktRNS(image).TypeCode(), (ChunkType{'t', 'R', 'N', 'S'}));
  EXPECT_EQ(TChunkIDAT(image).TypeCode(), (ChunkType{'I', 'D', 'A', 'T'}));
  EXPECT_EQ(TChunkIEND(image).TypeCode(), (ChunkType{'I', 'E', 'N', 'D'}));
  EXPECT_EQ(&base.OwnerImage(), &image);
  EXPECT_EQ(base.BodySize(), 0u);
}

// The length counts the data alone, here 7, and not the type. The CRC covers type and data but not
// the length. The expected value is worked out with zlib's crc32 over the two joined.
TEST(PngChunkTest, FramingIsLengthTypeDataAndCrcOverTypeAndData) {
  const std::vector<uint8_t> data = {'a', 'b', 'c', 0x00, 0xFF, 0x10, 0x80};
  const ChunkType type{'t', 'E', 'X', 't'};
  TMemoryStream stream;
  WriteChunkFrame(stream, type, data.data(), static_cast<uint32_t>(data.size()));

  std::vector<uint8_t> type_and_data(type.begin(), type.end());
  type_and_data.insert(type_and_data.end(), data.begin(), data.end());
  const auto crc = static_cast<uint32_t>(crc32(0, type_and_data.data(), static_cast<uInt>(type_and_data.size())));
  std::vector<uint8_t> expected = {0, 0, 0, 7};
  expected.insert(expected.end(), type_and_data.begin(), type_and_data.end());
  // Shifts of 24, 16, 8 and 0 put out the CRC with its highest byte first.
  for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(static_cast<uint8_t>(crc >> shift));
  EXPECT_EQ(stream.Bytes(), expected);
}

// The size goes from 4 to 2 to 3. The third byte held 0xA2 before the cut, so reading 0x00
// afterwards shows that growing clears the new bytes and does not bring old content back.
TEST(PngChunkTest, SetBodySizeKeepsTheContentUpToTheSmallerSize) {
  TPNGObject image;
  TChunk chunk(image);
  chunk.SetBodySize(4);
  for (uint8_t i = 0; i < 4; ++i) chunk.Body()[i] = static_cast<uint8_t>(0xA0 + i);
  chunk.SetBodySize(2);
  chunk.SetBodySize(3);
  ASSERT_EQ(chunk.BodySize(), 3u);
  EXPECT_EQ(chunk.Body()[0], 0xA0);
  EXPECT_EQ(chunk.Body()[1], 0xA1);
  EXPECT_EQ(chunk.Body()[2], 0x00);
}

TEST(PngChunkTest, OnePixelHeaderChunk) {
  TPNGObject image;
  auto header = AddHeader(image, 1, 1);
  // The body is 13 bytes (0D): width, height, bit depth 8, colour type 2, then compression, filter
  // and interlace, which are all zero.
  EXPECT_EQ(WrittenBy(*header), Hex("00 00 00 0D 49 48 44 52 00 00 00 01 00 00 00 01 08 02 00 00 00 90 77 53 DE"));
}

TEST(PngChunkTest, HeaderSizesAreWrittenBigEndianWithoutLimit) {
  struct Case {
    int32_t width;
    int32_t height;
    const char* size_bytes;
  };
  const Case cases[] = {
      {65536, 1, "00 01 00 00 00 00 00 01"},
      {1, 65536, "00 00 00 01 00 01 00 00"},
      {0x01020304, 0x7FFFFFFF, "01 02 03 04 7F FF FF FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size_bytes);
    TPNGObject image;
    auto header = AddHeader(image, c.width, c.height);
    // The header is the only chunk in the list, so the written stream parses to one chunk, with no
    // IEND.
    const auto chunks = test::ParseChunks([&] {
      TMemoryStream stream;
      image.WriteToStream(stream);
      return stream.Bytes();
    }());
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_TRUE(chunks[0].crc_ok);
    std::vector<uint8_t> expected = Hex(c.size_bytes);
    const auto rest = Hex("08 02 00 00 00");
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(chunks[0].data, expected);
  }
}

// Image and chunk are given opposite values, once each way round, so that the written byte can
// only have come from the image.
TEST(PngChunkTest, InterlaceByteComesFromTheImageNotTheChunk) {
  TPNGObject image;
  auto header = AddHeader(image, 2, 3);
  header->SetInterlaceMethod(0);
  image.SetInterlaceMode(1);
  TMemoryStream stream;
  header->WriteChunk(stream);
  // Length 4, type 4, body 13 and CRC 4 make 25 bytes. The interlace method is the last body byte,
  // at 8 + 12.
  ASSERT_EQ(stream.Bytes().size(), 25u);
  EXPECT_EQ(stream.Bytes()[8 + 12], 1);

  image.SetInterlaceMode(0);
  header->SetInterlaceMethod(1);
  TMemoryStream again;
  header->WriteChunk(again);
  EXPECT_EQ(again.Bytes()[8 + 12], 0);
}

// Writing also changes the header: depth 2 goes out as 4, and BitDepth() returns 4 from then on.
// The second write therefore starts from 4 and gives the same bytes. The colour type next to it
// stays 3.
TEST(PngChunkTest, BitDepthTwoIsWrittenAndKeptAsFour) {
  TPNGObject image;
  auto header = AddHeader(image, 1, 1, 2, 3);
  const auto bytes = WrittenBy(*header);
  EXPECT_EQ(bytes[8 + 8], 4);
  EXPECT_EQ(bytes[8 + 9], 3);
  EXPECT_EQ(header->BitDepth(), 4);
  EXPECT_EQ(WrittenBy(*header), bytes);
}

// Two ways to fail give the same error: an empty list, and a list whose header comes second. The
// lookup checks the first entry and does not search on.
TEST(PngChunkTest, OwnerHeaderRefusesAFirstChunkThatIsNoHeader) {
  TPNGObject image;
  auto end = std::make_shared<TChunkIEND>(image);
  try {
    end->OwnerHeader();
    FAIL() << "an empty list has no header";
  } catch (const EInvalidCast& error) {
    EXPECT_EQ(error.Message(), "Invalid class typecast");
  }
  image.Chunks().AddItem(end);
  AddHeader(image, 1, 1);
  try {
    end->OwnerHeader();
    FAIL() << "the header is not the first chunk";
  } catch (const EInvalidCast& error) {
    EXPECT_EQ(error.Message(), "Invalid class typecast");
    EXPECT_STREQ(error.ClassName(), "EInvalidCast");
  }
}

TEST(PngChunkTest, PaletteIsWrittenRedGreenBlueThroughTheSampleTable) {
  TPNGObject image;
  auto header = AddHeader(image, 1, 1, 8, 3);
  // The table holds blue first, the file wants red first, so 03 02 01 is written as 01 02 03. The
  // reserved 0xEE is not written.
  header->ColourTable()[0] = TRgbQuad{0x03, 0x02, 0x01, 0xEE};  // blue, green, red, reserved
  header->ColourTable()[1] = TRgbQuad{0xCC, 0xBB, 0xAA, 0x00};
  header->SetColoursUsed(2);
  TChunkPLTE palette(image);
  const auto chunks = test::ParseChunks([&] {
    std::vector<uint8_t> file = test::kSignature;
    const auto bytes = WrittenBy(palette);
    file.insert(file.end(), bytes.begin(), bytes.end());
    return file;
  }());
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].type, "PLTE");
  EXPECT_TRUE(chunks[0].crc_ok);
  EXPECT_EQ(chunks[0].data, Hex("01 02 03 AA BB CC"));
  // No count was set on the palette itself; the 2 comes from the header's number of colours used.
  EXPECT_EQ(palette.EntryCount(), 2);

  // Every sample goes through the image's output table.
  for (auto& entry : image.OutputSampleTable()) entry = static_cast<uint8_t>(~entry);
  // Inverting the table turns 0x01 into 0xFE and 0xAA into 0x55. The slice below drops the eight
  // bytes before the body and the CRC after it.
  const auto mapped = WrittenBy(palette);
  EXPECT_EQ(std::vector<uint8_t>(mapped.begin() + 8, mapped.end() - 4), Hex("FE FD FC 55 44 33"));
}

// The last entry of the table, 255, is written as red 3, green 2, blue 1. Entry 256 lies past the
// table's end and comes out as three zero bytes, so a count too large must not read beyond the
// table.
TEST(PngChunkTest, PaletteEntryCountBeyondTheTableWritesBlack) {
  TPNGObject image;
  auto header = AddHeader(image, 1, 1, 8, 3);
  header->ColourTable()[255] = TRgbQuad{1, 2, 3, 0};
  TChunkPLTE palette(image);
  palette.SetEntryCount(257);
  const auto bytes = WrittenBy(palette);
  // 257 entries of three bytes are 771, plus 12 bytes of framing.
  ASSERT_EQ(bytes.size(), 12u + 3 * 257);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8 + 3 * 255, bytes.begin() + 8 + 3 * 257), Hex("03 02 01 00 00 00"));
}

TEST(PngChunkTest, TransparencyOfATruecolourImageIsThreeSixteenBitSamples) {
  TPNGObject image;
  AddHeader(image, 1, 1);
  auto transparency = std::make_shared<TChunktRNS>(image);
  image.Chunks().AddItem(transparency);
  transparency->MarkTransparentColour(0xFF302010);  // red 0x10, green 0x20, blue 0x30; top byte ignored
  EXPECT_TRUE(transparency->SingleColourKey());
  const auto bytes = WrittenBy(*transparency);
  // Only the CRC is left out: length 6, the type, then red, green and blue at two bytes each.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end() - 4), Hex("00 00 00 06 74 52 4E 53 00 10 00 20 00 30"));
}

// The body has one alpha byte for each colour up to the match: FF for those before it and 00 for
// the match itself, where it ends. A match at colour 5 gives five FF and one 00. Without a match
// there is one FF for each colour searched. Only the low byte of the count is used: 0x104 searches
// four colours, while 256 has a low byte of zero and stands for the whole table.
TEST(PngChunkTest, TransparencyOfAPaletteImageMarksTheFirstMatchingColour) {
  struct Case {
    const char* name;
    uint32_t colours_used;
    const char* body;
  };
  // Colour 5 (and colour 7) hold red 0x10, green 0x20, blue 0x30; no colour before 5 does.
  const Case cases[] = {
      {"a count of 256 searches the whole table", 256, "FF FF FF FF FF 00"},
      {"a count within the table", 6, "FF FF FF FF FF 00"},
      {"only the low byte of the count counts", 0x104, "FF FF FF FF"},
      {"not within the searched colours: all opaque", 4, "FF FF FF FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPNGObject image;
    auto header = AddHeader(image, 1, 1, 8, 3);
    // A near miss, with red 0x11 instead of 0x10, so a comparison that skips red would stop here.
    header->ColourTable()[3] = TRgbQuad{0x30, 0x20, 0x11, 0};
    header->ColourTable()[5] = TRgbQuad{0x30, 0x20, 0x10, 0};
    // The second copy of the colour must not matter, since the search ends at colour 5.
    header->ColourTable()[7] = TRgbQuad{0x30, 0x20, 0x10, 0};
    header->SetColoursUsed(c.colours_used);
    auto transparency = std::make_shared<TChunktRNS>(image);
    image.Chunks().AddItem(transparency);
    transparency->MarkTransparentColour(0x302010);
    const auto bytes = WrittenBy(*transparency);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.end() - 4), Hex(c.body));
  }
}

}  // namespace
}  // namespace skinslice::png_chunk_test
