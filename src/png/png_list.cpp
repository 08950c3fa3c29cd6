/*
 * Keeps an image's chunks in order as shared references, with positions outside the list tolerated
 * instead of raising.
 */
#include "png/png_list.h"

#include <utility>

namespace skinslice {

void TPNGList::AddItem(std::shared_ptr<TChunk> item) { items_.push_back(std::move(item)); }

TChunk* TPNGList::ItemAt(int32_t index) const noexcept {
  return Contains(index) ? items_[static_cast<size_t>(index)].get() : nullptr;
}

void TPNGList::PutAt(int32_t index, std::shared_ptr<TChunk> item) {
  if (Contains(index)) items_[static_cast<size_t>(index)] = std::move(item);
}

std::shared_ptr<TChunk> TPNGList::Extract(const TChunk* item) {
  // The test comes before the decrement, so the body sees size − 1 down to 0 and an empty list
  // never enters it.
  for (size_t i = items_.size(); i-- > 0;) {
    if (items_[i].get() == item) {
      std::shared_ptr<TChunk> extracted = std::move(items_[i]);
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return extracted;
    }
  }
  return nullptr;
}

void TPNGList::Clear() noexcept {
  // Resetting one by one fixes the release order, which vector::clear leaves unspecified.
  for (auto& item : items_) item.reset();
  items_.clear();
}

}  // namespace skinslice
