// The encoder's deflate stream and its IDAT chunking, driven through its own interface with
// buffers far smaller than an image's IdatLimit can be.
#include <gtest/gtest.h>

#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "png/deflater.h"
#include "png/idat_encoder.h"
#include "png/png_errors.h"
#include "png_test_helpers.h"

namespace skinslice::png_idat_encoder_test {
namespace {

// Half noise, half runs: compresses, but not to nothing.
std::vector<uint8_t> SampleData(size_t size) {
  test::Noise noise(size);
  std::vector<uint8_t> data(size);
  for (size_t i = 0; i < size; ++i) data[i] = (i / 64) % 2 == 0 ? static_cast<uint8_t>(noise.Next()) : static_cast<uint8_t>(i / 64);
  return data;
}

// Feeds data in pieces of piece bytes (as rows would be fed) and finishes.
std::vector<test::ParsedChunk> Encode(const std::vector<uint8_t>& data, uint32_t buffer_size, size_t piece, int level = 9,
                                      const TDeflater* deflater = nullptr) {
  TMemoryStream stream;
  {
    TIdatWriter writer(stream, level, buffer_size, deflater);
    for (size_t at = 0; at < data.size(); at += piece) {
      writer.DeflateBytes(data.data() + at, std::min(piece, data.size() - at));
    }
    writer.FinishDeflate();
  }
  std::vector<uint8_t> file = test::kSignature;
  file.insert(file.end(), stream.Bytes().begin(), stream.Bytes().end());
  return test::ParseChunks(file);
}

TEST(PngIdatEncoderTest, EmitIdatChunkFramesTheData) {
  TMemoryStream stream;
  const auto data = test::Hex("78 DA 01 02");
  EmitIdatChunk(stream, data.data(), 4);
  std::vector<uint8_t> file = test::kSignature;
  file.insert(file.end(), stream.Bytes().begin(), stream.Bytes().end());
  const auto chunks = test::ParseChunks(file);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].type, "IDAT");
  EXPECT_EQ(chunks[0].data, data);
  EXPECT_TRUE(chunks[0].crc_ok);
  EXPECT_EQ(stream.Bytes().size(), 16u);
}

TEST(PngIdatEncoderTest, ChunksAreFullBuffersThenTheRestAndNeverEmpty) {
  // Data whose level-9 stream length is a multiple of 4, so that a quarter of it fills exactly.
  size_t size = 3000;
  std::vector<uint8_t> data = SampleData(size);
  std::vector<uint8_t> stream = test::Deflate(data, 9);
  while (stream.size() % 4 != 0) {
    data = SampleData(++size);
    stream = test::Deflate(data, 9);
  }
  const auto length = static_cast<uint32_t>(stream.size());

  struct Case {
    const char* name;
    uint32_t buffer_size;
  };
  const Case cases[] = {
      {"shorter than one buffer: one chunk", length + 1000},
      {"exactly one buffer: one chunk", length},
      {"exactly four buffers: four chunks", length / 4},
      {"full chunks, then the rest", 100},
      {"one byte per chunk", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const size_t piece : {size_t{1}, size_t{97}, data.size()}) {
      SCOPED_TRACE(piece);
      const auto chunks = Encode(data, c.buffer_size, piece);
      const uint32_t expected_count = (length + c.buffer_size - 1) / c.buffer_size;
      ASSERT_EQ(chunks.size(), expected_count);
      for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        EXPECT_TRUE(chunks[i].crc_ok);
        const uint32_t expected_size = i + 1 < chunks.size() ? c.buffer_size : length - c.buffer_size * (expected_count - 1);
        EXPECT_EQ(chunks[i].data.size(), expected_size) << "chunk " << i;
      }
      // However it is fed and cut, the stream is the one-shot stream.
      EXPECT_EQ(test::JoinIdat(chunks), stream);
    }
  }
}

TEST(PngIdatEncoderTest, EmptyInputStillGivesACompleteStream) {
  const auto chunks = Encode({}, 100, 1);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(test::Inflate(chunks[0].data), std::vector<uint8_t>{});
}

TEST(PngIdatEncoderTest, LevelsGiveZlibsStreamForThatLevel) {
  const std::vector<uint8_t> data = SampleData(5000);
  for (const int level : {0, 1, 6, 9}) {
    SCOPED_TRACE(level);
    const auto chunks = Encode(data, 1 << 20, data.size(), level);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].data, test::Deflate(data, level));
  }
}

TEST(PngIdatEncoderTest, ALevelZlibRefusesIsAnErrorWithZlibsMessage) {
  TMemoryStream stream;
  try {
    TIdatWriter writer(stream, 10, 100);
    FAIL() << "zlib accepted level 10";
  } catch (const EPNGError& error) {
    EXPECT_EQ(error.Message(), "stream error");
    EXPECT_STREQ(error.ClassName(), "EPNGError");
  }
  EXPECT_TRUE(stream.Bytes().empty());
}

// A stream that fails on its nth write; the writer must let the error through and release
// zlib's state and its buffer (the sanitizer build checks for leaks).
class TFailingStream final : public TStream {
public:
  explicit TFailingStream(int fail_at) : fail_at_(fail_at) {}
  void Write(const void*, size_t) override {
    if (++writes_ == fail_at_) throw std::runtime_error("stream failed");
  }

private:
  int fail_at_;
  int writes_ = 0;
};

TEST(PngIdatEncoderTest, AnErrorOfTheTargetStreamEndsTheSave) {
  const std::vector<uint8_t> data = SampleData(4000);
  for (const int fail_at : {1, 2, 3, 4, 9}) {
    SCOPED_TRACE(fail_at);
    TFailingStream stream(fail_at);
    EXPECT_THROW(
        {
          TIdatWriter writer(stream, 9, 64);
          writer.DeflateBytes(data.data(), data.size());
          writer.FinishDeflate();
        },
        std::runtime_error);
  }
}

// A compressor of its own, told apart from zlib's stream by its stored blocks (level 0); it
// notes the length of every input it is given.
class TStoringDeflater final : public TDeflater {
public:
  explicit TStoringDeflater(size_t max_whole) : max_whole_(max_whole) {}
  std::vector<uint8_t> Compress(std::span<const uint8_t> input, int) const override {
    inputs_.push_back(input.size());
    return test::Deflate(std::vector<uint8_t>(input.begin(), input.end()), 0);
  }
  size_t MaxWholeStreamBytes() const override { return max_whole_; }
  const std::vector<size_t>& Inputs() const { return inputs_; }

private:
  size_t max_whole_;
  mutable std::vector<size_t> inputs_;
};

// The deflater gets all the data in one call, however it was fed, and its stream is cut as
// zlib's would be: full buffers, then the rest. Data beyond its limit goes through zlib's stream
// from the first byte, and the deflater is not asked.
TEST(PngIdatEncoderTest, ADeflaterCompressesTheWholeDataUpToItsLimit) {
  const std::vector<uint8_t> data = SampleData(3000);
  const std::vector<uint8_t> stored = test::Deflate(data, 0);
  struct Case {
    const char* name;
    size_t limit;
    bool whole;  // the deflater's stream, else zlib's
  };
  const Case cases[] = {
      {"far below the limit", 1 << 20, true},
      {"exactly at the limit", 3000, true},
      {"one byte beyond", 2999, false},
      {"far beyond", 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const size_t piece : {size_t{1}, size_t{97}, data.size()}) {
      SCOPED_TRACE(piece);
      const TStoringDeflater deflater(c.limit);
      const auto chunks = Encode(data, 1000, piece, 9, &deflater);
      const std::vector<uint8_t> expected = c.whole ? stored : test::Deflate(data, 9);
      EXPECT_EQ(test::JoinIdat(chunks), expected);
      ASSERT_EQ(chunks.size(), (expected.size() + 999) / 1000);
      for (size_t i = 0; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i].data.size(), 1000u) << "chunk " << i;
      EXPECT_EQ(deflater.Inputs(), c.whole ? std::vector<size_t>{data.size()} : std::vector<size_t>{});
      EXPECT_EQ(test::Inflate(test::JoinIdat(chunks)), data);
    }
  }
}

TEST(PngIdatEncoderTest, ADeflaterOutOfMemoryIsThePlatformsError) {
  class TFailingDeflater final : public TDeflater {
  public:
    std::vector<uint8_t> Compress(std::span<const uint8_t>, int) const override { throw std::bad_alloc(); }
  };
  const TFailingDeflater deflater;
  const std::vector<uint8_t> data = SampleData(100);
  TMemoryStream stream;
  TIdatWriter writer(stream, 6, 1000, &deflater);
  writer.DeflateBytes(data.data(), data.size());
  EXPECT_THROW(writer.FinishDeflate(), EOutOfMemory);
  EXPECT_TRUE(stream.Bytes().empty());
}

TEST(PngIdatEncoderTest, RowConversionSwapsToRedGreenBlueThroughTheTable) {
  const auto source = test::Hex("01 02 03 11 12 13 EE EE");  // two pixels, then padding
  std::vector<uint8_t> out(6, 0xAA);
  ConvertRowRgb8(source.data(), out.data(), 2);
  EXPECT_EQ(out, test::Hex("03 02 01 13 12 11"));

  std::array<uint8_t, 256> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i + 0x40);
  ConvertRowRgb8(source.data(), out.data(), 2, table);
  EXPECT_EQ(out, test::Hex("43 42 41 53 52 51"));
}

}  // namespace
}  // namespace skinslice::png_idat_encoder_test
