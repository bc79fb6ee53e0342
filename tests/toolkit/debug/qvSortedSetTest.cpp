/*
 * Checks a set that keeps its items sorted by a three-way comparer, and the text comparison that
 * can serve as one. Items equal under the comparer count as duplicates, so the comparer decides
 * both the order and what is refused. Lookup, range copies and the enumerator all work on
 * positions in that sorted order.
 */
#include <gtest/gtest.h>

#include <string>

#include "toolkit/debug/qvCultureCompare.h"
#include "toolkit/debug/qvSortedSet.h"

namespace {

TEST(qvSortedSetTest, KeepsOrderAndRefusesEqualItems) {
  qvSortedSet<int> set;
  EXPECT_EQ(set.FindIndex(5), 0) << "empty set";
  EXPECT_TRUE(set.Add(5));
  EXPECT_TRUE(set.Add(1));
  EXPECT_TRUE(set.Add(3));
  EXPECT_FALSE(set.Add(3));
  EXPECT_EQ(set.Count(), 3);
  EXPECT_EQ(set.ToArray(), (std::vector<int>{1, 3, 5}));
  EXPECT_EQ(set.FindIndex(3), 1);
  EXPECT_EQ(set.FindIndex(4), 2) << "insertion point";
  EXPECT_EQ(set.FindIndex(9), set.Count());
  EXPECT_TRUE(set.Contains(5));
  EXPECT_FALSE(set.Remove(4));
  EXPECT_TRUE(set.Remove(1));
  EXPECT_EQ(set[0], 3);
  // Items 3 and 5 remain, so index 2 is one past the end.
  EXPECT_THROW(set[2], std::out_of_range);
  // The result tells whether at least one item went in: 3 and 5 are both present already, while
  // the 7 of the next call is new.
  EXPECT_FALSE(set.AddRange(std::vector<int>{3, 5}));
  EXPECT_TRUE(set.AddRange(std::vector<int>{5, 7}));
  set.Clear();
  EXPECT_EQ(set.Count(), 0);
}

TEST(qvSortedSetTest, ConstructorsTakeComparersAndItems) {
  const auto descending = [](const int& a, const int& b) { return b - a; };
  // A positive result places a after b, so b - a sorts downwards; the second 2 compares equal and
  // is dropped.
  qvSortedSet<int> bySize(4, std::vector<int>{2, 9, 2, 4}, descending);
  EXPECT_EQ(bySize.ToArray(), (std::vector<int>{9, 4, 2}));
  qvSortedSet<int> defaulted(std::vector<int>{3, 1}, nullptr);
  EXPECT_EQ(defaulted.ToArray(), (std::vector<int>{1, 3})) << "a null comparer is the default one";
  qvSortedSet<std::string> names([](const std::string& a, const std::string& b) { return qvCultureCompare(a, b); });
  names.Add("b");
  names.Add("B");
  names.Add("a");
  // Case merely breaks ties here, whereas plain byte order would put "B" first.
  EXPECT_EQ(names.ToArray(), (std::vector<std::string>{"a", "b", "B"}));
  struct NoOrder {
    int v = 0;
  };
  // A type without an order compiles and is refused at run time, on construction.
  EXPECT_THROW(qvSortedSet<NoOrder>{}, std::invalid_argument);
}

TEST(qvSortedSetTest, CopyToAndTheLiveEnumerator) {
  qvSortedSet<int> set(std::vector<int>{10, 20, 30});
  std::vector<int> all(4, 0);
  set.CopyTo(all, 1);
  EXPECT_EQ(all, (std::vector<int>{0, 10, 20, 30}));
  std::vector<int> two(2, 0);
  // With three arguments the first number is the index in the set and the second a count; in the
  // two-argument form above, the number is the index in the target.
  set.CopyTo(two, 1, 2);
  EXPECT_EQ(two, (std::vector<int>{20, 30}));
  EXPECT_THROW(set.CopyTo(two), std::out_of_range);
  EXPECT_THROW(set.CopyTo(two, 2, 2), std::out_of_range);

  auto it = set.GetEnumerator();
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.Current(), 10);
  // Added behind the cursor, so the running enumerator still reaches it as its fourth item.
  set.Add(40);
  int seen = 1;
  while (it.MoveNext()) ++seen;
  EXPECT_EQ(seen, 4);
  EXPECT_THROW(it.Current(), std::out_of_range);
  it.Reset();
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.Current(), 10);
}

TEST(qvCultureCompareTest, OrdersAsTheInvariantCultureDoes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"a", "B", -1},      {"B", "a", 1},           {"a", "A", -1},  {"abc", "abd", -1},
      {"ab", "abc", -1},   {"Node10", "Node2", -1}, {"_x", "1", -1}, {"9", "a", -1},
      {"same", "same", 0}, {"é", "z", 1},           {"", "a", -1},
  };
  for (const Case& c : cases) {
    const int order = qvCultureCompare(c.a, c.b);
    // Reduces the result to -1, 0 or 1, because the size of a comparison result carries no
    // meaning.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " vs " << c.b;
  }
}

}  // namespace
