// The ordered chunk list of an image. The list holds its chunks' owning references: a chunk lives
// while it stands in the list (or while whoever extracted it keeps it).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "png/chunk.h"

namespace skinslice {

class TPNGObject;

class TPNGList {
public:
  explicit TPNGList(TPNGObject* owner) : owner_(owner) {}

  TPNGObject* ListOwner() const noexcept { return owner_; }
  int32_t ItemCount() const noexcept { return static_cast<int32_t>(items_.size()); }

  void AddItem(std::shared_ptr<TChunk> item);

  // The chunk at index, or nullptr when index lies outside 0 … ItemCount − 1.
  TChunk* ItemAt(int32_t index) const noexcept;

  // Replaces the chunk at index; an index outside the list changes nothing.
  void PutAt(int32_t index, std::shared_ptr<TChunk> item);

  // Takes item out of the last place that holds it, moving the later items down one place, and
  // hands it back alive; nullptr when the list does not hold it.
  std::shared_ptr<TChunk> Extract(const TChunk* item);

  // The first chunk that is a T (or derives from it); nullptr when there is none.
  template <class T>
  T* FirstOfClass() const noexcept {
    for (const auto& item : items_) {
      if (auto* match = dynamic_cast<T*>(item.get())) return match;
    }
    return nullptr;
  }

  // Releases the chunks first to last and empties the list.
  void Clear() noexcept;

private:
  bool Contains(int32_t index) const noexcept {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(items_.size());
  }

  TPNGObject* owner_;  // not owned
  std::vector<std::shared_ptr<TChunk>> items_;
};

}  // namespace skinslice
