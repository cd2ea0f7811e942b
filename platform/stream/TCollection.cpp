#include "platform/stream/TCollection.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

namespace vd {

TCollectionItem::TCollectionItem(TCollection* collection) : FCollection(collection) {
  if (FCollection) FCollection->FItems.push_back(this);
}

TCollectionItem::~TCollectionItem() {
  if (!FCollection) return;
  // Searched from the back: Clear frees the last item first, so that stays cheap.
  auto& items = FCollection->FItems;
  auto it = std::find(items.rbegin(), items.rend(), this);
  if (it != items.rend()) items.erase(std::next(it).base());
}

int TCollectionItem::Index() const {
  return FCollection ? FCollection->IndexOf(this) : -1;
}

TCollection::~TCollection() {
  Clear();
}

TCollectionItem* TCollection::Items(int index) const {
  if (index < 0 || index >= Count())
    throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  return FItems[static_cast<std::size_t>(index)];
}

int TCollection::IndexOf(const TCollectionItem* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TCollection::Clear() {
  // Each item's destructor takes itself out of FItems; a destructor that frees
  // further items is fine because the loop re-reads the size every time.
  while (!FItems.empty()) delete FItems.back();
}

}  // namespace vd
