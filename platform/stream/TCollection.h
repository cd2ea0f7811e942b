#pragma once

#include <vector>

namespace vd {

class TCollection;

/// An item that appends itself to its collection when created and leaves it when freed.
class TCollectionItem {
 public:
  explicit TCollectionItem(TCollection* collection);
  virtual ~TCollectionItem();
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return FCollection; }
  /// Position in the collection, -1 when it belongs to none.
  int Index() const;
  /// Frees the item; it leaves its collection, the items behind it move up one index.
  void Free() { delete this; }

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
};

/// Owns its items in creation order; freeing the collection frees every item.
class TCollection {
 public:
  TCollection() = default;
  virtual ~TCollection();
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int index) const;
  int IndexOf(const TCollectionItem* item) const;
  /// Makes room for this many items in all, so that adding up to there moves nothing.
  void SetCapacity(int capacity) { FItems.reserve(static_cast<std::size_t>(capacity)); }
  /// Frees every item, last first.
  void Clear();

 private:
  friend class TCollectionItem;
  std::vector<TCollectionItem*> FItems;
};

}  // namespace vd
