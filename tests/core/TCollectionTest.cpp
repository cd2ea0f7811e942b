/*
 * Tests how a collection and its items work together. Each Probe joins the collection passed to
 * its constructor and, when destroyed, records its id in a shared vector, so a test can see which
 * items were freed and in what order. The tests cover creation order, the indices that follow
 * removal, `Free`, `delete`, `Clear`, and the collection's own destruction. They also cover an
 * item with no collection and item indices out of range.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/stream/TCollection.h"

namespace vd {
namespace {

// Records its own destruction so a test can see which items a free reached.
class Probe : public TCollectionItem {
 public:
  // Passing `owner` to the base constructor appends the new item to that collection, so each test
  // only calls `new` and never adds items itself.
  Probe(TCollection* owner, int id, std::vector<int>* freed)
      : TCollectionItem(owner), id(id), freed(freed) {}
  ~Probe() override { freed->push_back(id); }
  int id;
  std::vector<int>* freed;
};

int IdAt(const TCollection& c, int index) {
  // The cast is valid because every item put in these collections is a Probe.
  return static_cast<Probe*>(c.Items(index))->id;
}

TEST(TCollection, AppendsItemsInCreationOrder) {
  std::vector<int> freed;
  TCollection c;
  auto* a = new Probe(&c, 1, &freed);
  auto* b = new Probe(&c, 2, &freed);
  auto* d = new Probe(&c, 3, &freed);
  ASSERT_EQ(c.Count(), 3);
  EXPECT_EQ(c.Items(0), a);
  EXPECT_EQ(c.Items(1), b);
  EXPECT_EQ(c.Items(2), d);
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(b->Collection(), &c);
  EXPECT_EQ(c.IndexOf(d), 2);
}

TEST(TCollection, FreeingTheMiddleItemMovesTheRestUp) {
  std::vector<int> freed;
  TCollection c;
  new Probe(&c, 1, &freed);
  auto* second = new Probe(&c, 2, &freed);
  auto* third = new Probe(&c, 3, &freed);
  // Free runs the destructor, which records id 2, and takes the item out, so the third item moves
  // from index 2 to 1.
  second->Free();
  EXPECT_EQ(freed, std::vector<int>{2});
  ASSERT_EQ(c.Count(), 2);
  EXPECT_EQ(IdAt(c, 0), 1);
  EXPECT_EQ(IdAt(c, 1), 3);
  EXPECT_EQ(third->Index(), 1);
  EXPECT_EQ(c.IndexOf(second), -1);
}

TEST(TCollection, DeletingAnItemIsFreeingIt) {
  std::vector<int> freed;
  TCollection c;
  auto* first = new Probe(&c, 1, &freed);
  new Probe(&c, 2, &freed);
  // A plain delete goes through the same destructor, so the collection loses the item just as it
  // does with Free.
  delete first;
  ASSERT_EQ(c.Count(), 1);
  EXPECT_EQ(IdAt(c, 0), 2);
}

TEST(TCollection, FreeingTheCollectionFreesEveryItemLastFirst) {
  std::vector<int> freed;
  {
    TCollection c;
    for (int i = 1; i <= 4; ++i) new Probe(&c, i, &freed);
  }
  // Leaving the scope destroys the collection, which frees the items from the last one back to the
  // first.
  EXPECT_EQ(freed, (std::vector<int>{4, 3, 2, 1}));
}

TEST(TCollection, ClearEmptiesAndTheCollectionStaysUsable) {
  std::vector<int> freed;
  TCollection c;
  new Probe(&c, 1, &freed);
  new Probe(&c, 2, &freed);
  c.Clear();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_EQ(freed.size(), 2u);
  new Probe(&c, 7, &freed);
  EXPECT_EQ(IdAt(c, 0), 7);
}

TEST(TCollection, AnItemWithoutCollectionHasNoIndex) {
  std::vector<int> freed;
  // With no owner the item belongs to no collection, so it reports index -1 and must be freed by
  // hand.
  auto* loose = new Probe(nullptr, 1, &freed);
  EXPECT_EQ(loose->Index(), -1);
  loose->Free();
  EXPECT_EQ(freed, std::vector<int>{1});
}

TEST(TCollection, IndexOutsideTheItemsRaises) {
  std::vector<int> freed;
  TCollection c;
  new Probe(&c, 1, &freed);
  // Only one item exists, so index 1 lies past the end and -1 lies before the start; both throw
  // rather than read outside the list.
  EXPECT_THROW(c.Items(1), std::out_of_range);
  EXPECT_THROW(c.Items(-1), std::out_of_range);
}

}  // namespace
}  // namespace vd
