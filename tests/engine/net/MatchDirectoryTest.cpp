/*
 * Runs a match directory in memory, with no network, through the cycle a match lives: a session
 * creates it, gives its address, others list and join it, and it goes when dropped or when its
 * host's session closes. The fixture opens one host session that owns the matches made by its
 * helper, so tests differ only in the fields they pass. Several tests build state step by step, so
 * the order of their calls is part of what they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/MatchDirectory.h"

namespace {

using namespace engine::net;

class MatchDirectoryTest : public ::testing::Test {
 protected:
  MatchDirectory directory;
  MatchDirectory::SessionId host = directory.OpenSession();

  // Creates a match owned by the host session and returns its id. With served false the address is
  // never set, which leaves the match unlisted and makes a join answer "match not ready". The
  // checks are EXPECT, since ASSERT cannot be used in a function that returns a value.
  MatchId Open(const std::string& name, int elo, int domain = 7, const std::string& password = "", int size = 2,
               bool advertise = true, bool served = true) {
    MatchResult r = directory.Create(host, {name, size, advertise, password, "", "", elo, domain});
    EXPECT_TRUE(r.bSuccess) << r.sInfo;
    if (served) {
      EXPECT_TRUE(directory.SetAddress(host, r.match.networkId, "h:" + name).bSuccess);
    }
    return r.match.networkId;
  }
  // Keeps the order the directory gave, so comparing the ids checks the sorting as well as the
  // selection.
  std::vector<MatchId> List(const MatchQuery& q) {
    std::vector<MatchId> ids;
    MatchListResult r = directory.List(q);
    EXPECT_TRUE(r.bSuccess) << r.sInfo;
    for (const MatchDesc& d : r.matches) ids.push_back(d.networkId);
    return ids;
  }
};

TEST_F(MatchDirectoryTest, ListsOnlyServedOpenAdvertisedMatchesOfTheDomainNearestRatingFirst) {
  const MatchId far = Open("Merryvale", 1000);
  const MatchId nearOld = Open("Merryvale", 1200);
  const MatchId nearNew = Open("Merryvale", 1400);
  const MatchId secret = Open("Merryvale", 1300, 7, "42");
  Open("Merryvale", 1300, 3);                      // another domain
  Open("Merryvale", 1300, 7, "", 2, false);        // not advertised
  Open("Merryvale", 1300, 7, "", 2, true, false);  // its host does not listen yet
  Open("Merryvale", 1300, 7, "", 1);               // full already
  const MatchId duel = Open("#12#34#", 0, 7, "99");

  // Asked for rating 1300, 1200 and 1400 are both 100 away and the older match goes first; 1000 is
  // 300 away and comes last.
  EXPECT_EQ(List({0, 10, "Merryvale", true, 1300, 7}), (std::vector<MatchId>{nearOld, nearNew, far}));
  // With the fourth field false, matches with a password are listed too, and the secret one leads
  // at distance 0.
  EXPECT_EQ(List({0, 10, "Merryvale", false, 1300, 7}), (std::vector<MatchId>{secret, nearOld, nearNew, far}));
  EXPECT_EQ(List({0, 10, "#12#34#", false, 0, 7}), (std::vector<MatchId>{duel}));
  EXPECT_EQ(List({0, 10, "#12#34#", true, 0, 7}), (std::vector<MatchId>{})) << "a duel is private";
  // Pages count from 0: page 1 of size 2 skips the two nearest of three and leaves one.
  EXPECT_EQ(List({1, 2, "Merryvale", true, 1300, 7}), (std::vector<MatchId>{far})) << "the second page of two";
  EXPECT_EQ(List({0, 10, "", true, 1300, 3}).size(), 1u) << "an empty filter lists every name";
  EXPECT_FALSE(directory.List({0, 0, "", true, 0, 7}).bSuccess);
}

TEST_F(MatchDirectoryTest, JoiningFollowsDomainPasswordSizeAndService) {
  const MatchId open = Open("Merryvale", 1000);
  const MatchId secret = Open("#1#2#", 0, 7, "99");
  const MatchId waiting = Open("Merryvale", 1000, 7, "", 2, true, false);
  const auto guest = directory.OpenSession();
  const auto third = directory.OpenSession();
  struct Case {
    const char* what;
    MatchDirectory::SessionId who;
    MatchJoinRequest request;
    bool success;
    const char* info;
  };
  // The rows share one directory and run in order. The guest's two successes move it from the
  // secret match to the open one, which then holds host and guest, 2 of 2, so the third session is
  // refused. A wrong domain gets the same answer as an unknown id.
  const Case cases[] = {
      {"own match", host, {open, "", "", "", 1000, 7}, false, "already in this match"},
      {"other domain", guest, {open, "", "", "", 1000, 3}, false, "match not found"},
      {"no such match", guest, {999, "", "", "", 1000, 7}, false, "match not found"},
      {"not served yet", guest, {waiting, "", "", "", 1000, 7}, false, "match not ready"},
      {"wrong password", guest, {secret, "98", "", "", 0, 7}, false, "wrong password"},
      {"its password", guest, {secret, "99", "", "", 0, 7}, true, ""},
      {"open match", guest, {open, "", "", "", 1500, 7}, true, ""},
      {"now full", third, {open, "", "", "", 1500, 7}, false, "match full"},
  };
  for (const Case& c : cases) {
    MatchResult r = directory.Join(c.who, c.request);
    EXPECT_EQ(r.bSuccess, c.success) << c.what;
    EXPECT_EQ(r.sInfo, c.info) << c.what;
    if (r.bSuccess) {
      EXPECT_FALSE(r.match.address.empty()) << c.what;
    }
  }
  // A guest holds one seat at a time: joining the open match gave the secret one's back.
  MatchListResult all = directory.List({0, 10, "", false, 0, 7});
  // The open match is full and the waiting one has no address, so the secret one alone is left,
  // holding just its host.
  ASSERT_EQ(all.matches.size(), 1u);
  EXPECT_EQ(all.matches[0].networkId, secret);
  EXPECT_EQ(all.matches[0].currentSize, 1);
  // And a guest that goes gives its seat back.
  directory.CloseSession(guest);
  all = directory.List({0, 10, "", false, 0, 7});
  EXPECT_EQ(all.matches.size(), 2u);
  // A searcher is not shown again a match it joined and left.
  EXPECT_TRUE(directory.Join(third, {open, "", "", "", 1500, 7}).bSuccess);
  // Moving here frees the third session's seat in the open match and fills the secret one with
  // host and third.
  EXPECT_TRUE(directory.Join(third, {secret, "99", "", "", 1500, 7}).bSuccess);
  // For this searcher the secret match is full and the open one was joined before, so nothing is
  // left; the same query without a searcher still shows the open match.
  EXPECT_TRUE(directory.List({0, 10, "", false, 0, 7}, third, 0).matches.empty());
  EXPECT_EQ(directory.List({0, 10, "", false, 0, 7}).matches.size(), 1u);
}

TEST_F(MatchDirectoryTest, TheAverageRatingCountsEveryMember) {
  // Size 3 keeps the match listed after the join, as a full one would not be.
  const MatchId id = Open("Merryvale", 1000, 7, "", 3);
  ASSERT_TRUE(directory.Join(directory.OpenSession(), {id, "", "", "", 1501, 7}).bSuccess);
  MatchListResult r = directory.List({0, 10, "Merryvale", true, 0, 7});
  ASSERT_EQ(r.matches.size(), 1u);
  // (1000 + 1501) / 2 is 1250.5, reported as 1250.
  EXPECT_EQ(r.matches[0].averageEloScore, 1250);
  EXPECT_EQ(r.matches[0].currentSize, 2);
  EXPECT_EQ(r.matches[0].maxSize, 3);
}

TEST_F(MatchDirectoryTest, MatchesGoWithTheirHostOnly) {
  const MatchId a = Open("Merryvale", 1000);
  Open("Merryvale", 1100);
  const auto other = directory.OpenSession();
  // Another session may neither drop a match it does not host nor set its address, even with the
  // right id.
  EXPECT_FALSE(directory.Drop(other, a).bSuccess);
  EXPECT_FALSE(directory.SetAddress(other, a, "x:1").bSuccess);
  EXPECT_TRUE(directory.Drop(host, a).bSuccess);
  EXPECT_EQ(directory.matchCount(), 1u);
  // Closing a session that hosts nothing removes no match; closing the host below takes its
  // remaining one.
  directory.CloseSession(other);
  EXPECT_EQ(directory.matchCount(), 1u);
  directory.CloseSession(host);
  EXPECT_EQ(directory.matchCount(), 0u);
}

TEST_F(MatchDirectoryTest, OutsizedRequestsAreRefused) {
  // Each call breaks a single limit: a 300-character name, a match for nobody, a page of 1000
  // entries, a negative page.
  EXPECT_FALSE(directory.Create(host, {std::string(300, 'n'), 2, true, "", "", "", 0, 7}).bSuccess);
  EXPECT_FALSE(directory.Create(host, {"Merryvale", 0, true, "", "", "", 0, 7}).bSuccess);
  EXPECT_FALSE(directory.List({0, 1000, "", true, 0, 7}).bSuccess);
  EXPECT_FALSE(directory.List({-1, 10, "", true, 0, 7}).bSuccess);
}

TEST_F(MatchDirectoryTest, ASessionHoldsABoundedNumberOfMatches) {
  // A directory of its own, bounded to two matches a session, so that the third request already
  // meets the limit.
  MatchDirectory small(2);
  const auto greedy = small.OpenSession();
  const MatchCreateRequest request{"Merryvale", 2, true, "", "", "", 0, 7};
  const MatchId first = small.Create(greedy, request).match.networkId;
  EXPECT_TRUE(small.Create(greedy, request).bSuccess);
  const MatchResult refused = small.Create(greedy, request);
  EXPECT_FALSE(refused.bSuccess);
  EXPECT_EQ(refused.sInfo, "too many matches");
  // A refusal carries id 0, so a caller cannot take it for a match.
  EXPECT_EQ(refused.match.networkId, 0u);
  EXPECT_TRUE(small.Create(small.OpenSession(), request).bSuccess) << "the bound is per session";
  ASSERT_TRUE(small.Drop(greedy, first).bSuccess);
  EXPECT_TRUE(small.Create(greedy, request).bSuccess) << "a dropped match frees its place";
  // Two belong to the greedy session, the second and the replacement, and one to the other
  // session.
  EXPECT_EQ(small.matchCount(), 3u);
}

}  // namespace
