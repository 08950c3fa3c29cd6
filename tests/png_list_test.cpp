// The chunk list: places, replacement, extraction and lookup by class.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "png/chunk.h"
#include "png/chunk_idat.h"
#include "png/chunk_ihdr.h"
#include "png/chunk_plte_trns.h"
#include "png/png_list.h"
#include "png/png_object.h"

namespace skinslice::png_list_test {
namespace {

// A chunk class of the test's own, deriving from a writer class.
class TChunkDerivedEnd : public TChunk {
public:
  explicit TChunkDerivedEnd(TPNGObject& owner) : TChunk(owner) {}
};

// Collects the raw pointers in list order, so a comparison checks both which chunks are held and
// where. The pointers own nothing and stay valid only while something else holds the chunks.
std::vector<TChunk*> Items(const TPNGList& list) {
  std::vector<TChunk*> items;
  for (int32_t i = 0; i < list.ItemCount(); ++i) items.push_back(list.ItemAt(i));
  return items;
}

class PngListTest : public testing::Test {
protected:
  // Declared before the list and the chunks, which are built with its address or a reference to
  // it. Members are destroyed in reverse order, so the image outlives them.
  TPNGObject image_;
  TPNGList list_{&image_};
  std::shared_ptr<TChunk> header_ = std::make_shared<TChunkIHDR>(image_);
  std::shared_ptr<TChunk> data_ = std::make_shared<TChunkIDAT>(image_);
  std::shared_ptr<TChunk> end_ = std::make_shared<TChunkIEND>(image_);
};

TEST_F(PngListTest, NewListIsEmptyWithItsOwner) {
  EXPECT_EQ(list_.ItemCount(), 0);
  EXPECT_EQ(list_.ListOwner(), &image_);
  EXPECT_EQ(list_.ItemAt(0), nullptr);
  EXPECT_EQ(image_.Chunks().ListOwner(), &image_);
}

TEST_F(PngListTest, AddItemAppendsAndItemAtGivesNothingOutside) {
  list_.AddItem(header_);
  list_.AddItem(data_);
  list_.AddItem(end_);
  EXPECT_EQ(Items(list_), (std::vector<TChunk*>{header_.get(), data_.get(), end_.get()}));
  // Index 3 is the first place past three items; the two extremes would expose index arithmetic
  // that wraps.
  for (const int32_t outside : {-1, 3, 4, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(outside);
    EXPECT_EQ(list_.ItemAt(outside), nullptr);
  }
}

TEST_F(PngListTest, PutAtReplacesInsideAndChangesNothingOutside) {
  list_.AddItem(header_);
  list_.AddItem(data_);
  auto other = std::make_shared<TChunkIEND>(image_);
  // Place 2 equals the item count here, so PutAt at the end must not act as an append.
  for (const int32_t outside : {-1, 2, INT32_MAX}) list_.PutAt(outside, other);
  EXPECT_EQ(Items(list_), (std::vector<TChunk*>{header_.get(), data_.get()}));
  list_.PutAt(1, other);
  EXPECT_EQ(Items(list_), (std::vector<TChunk*>{header_.get(), other.get()}));
}

TEST_F(PngListTest, ExtractTakesTheLastPlaceAndHandsTheChunkBackAlive) {
  std::weak_ptr<TChunk> watched = header_;
  list_.AddItem(header_);
  list_.AddItem(data_);
  // The header now stands at places 0 and 2. Taking the last one leaves header, data, end; taking
  // the first would leave data, header, end.
  list_.AddItem(header_);
  list_.AddItem(end_);
  TChunk* const header = header_.get();
  header_.reset();  // from here on only the list holds it

  std::shared_ptr<TChunk> extracted = list_.Extract(header);
  EXPECT_EQ(extracted.get(), header);
  EXPECT_EQ(Items(list_), (std::vector<TChunk*>{header, data_.get(), end_.get()}));

  // The remaining place goes this time, and the same chunk comes back.
  EXPECT_EQ(list_.Extract(header), extracted);
  EXPECT_EQ(Items(list_), (std::vector<TChunk*>{data_.get(), end_.get()}));
  EXPECT_FALSE(watched.expired()) << "an extracted chunk is not destroyed";

  // The pointer is still valid because extracted holds the chunk, but the list has no place for
  // it, so nothing is removed.
  EXPECT_EQ(list_.Extract(header), nullptr);
  EXPECT_EQ(list_.ItemCount(), 2);
  // The last owner lets go; had the list kept a hidden reference, the chunk would live on.
  extracted.reset();
  EXPECT_TRUE(watched.expired());
}

TEST_F(PngListTest, FirstOfClassFindsTheClassOrADerivedOne) {
  auto derived = std::make_shared<TChunkDerivedEnd>(image_);
  list_.AddItem(data_);
  list_.AddItem(derived);
  list_.AddItem(header_);
  // A second chunk of the same class, so that the lookup has to pick the earlier one.
  list_.AddItem(std::make_shared<TChunkIDAT>(image_));
  EXPECT_EQ(list_.FirstOfClass<TChunkIDAT>(), data_.get());
  EXPECT_EQ(list_.FirstOfClass<TChunkIHDR>(), header_.get());
  EXPECT_EQ(list_.FirstOfClass<TChunkDerivedEnd>(), derived.get());
  EXPECT_EQ(list_.FirstOfClass<TChunk>(), data_.get());
  // TChunkDerivedEnd derives from TChunk directly, so it does not count as a TChunkIEND.
  EXPECT_EQ(list_.FirstOfClass<TChunkIEND>(), nullptr);
  EXPECT_EQ(list_.FirstOfClass<TChunkPLTE>(), nullptr);
}

TEST_F(PngListTest, ClearReleasesEveryChunk) {
  std::weak_ptr<TChunk> watched = data_;
  // Moved, not copied, so the list is the sole owner and Clear must destroy the chunk.
  list_.AddItem(std::move(data_));
  list_.AddItem(header_);
  list_.Clear();
  EXPECT_EQ(list_.ItemCount(), 0);
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace skinslice::png_list_test
