#include "sysop/ad_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

ItemRecord Ad(const std::string& by, const std::string& date, const std::string& name) {
  ItemRecord r;
  BlankItem(&r);
  SetField(r.EnteredBy, by);
  SetField(r.DateEntered, date);
  SetField(r.ItemName, name);
  return r;
}

std::vector<std::string> Ids(const std::vector<ItemRecord>& ads) {
  std::vector<std::string> out;
  for (AdId id : AdIds(ads.data(), ads.size())) out.push_back(IdText(id));
  return out;
}

TEST(AdId, ComesFromTheAdNotItsPlace) {
  ItemRecord a = Ad("JOHN SMITH", "01-15-1991", "Bike");
  ItemRecord b = Ad("JANE DOE", "01-16-1991", "Lamp");
  ItemRecord c = Ad("JOHN SMITH", "01-15-1991", "Bikes");
  std::vector<std::string> before = Ids({a, b, c});
  std::vector<std::string> after = Ids({b, c});
  EXPECT_EQ(before[1], after[0]);
  EXPECT_EQ(before[2], after[1]);
  EXPECT_NE(before[0], before[2]);
  ASSERT_EQ(45u, before[0].size());
  EXPECT_EQ(0u, before[0].find("urn:uuid:"));
  EXPECT_EQ('8', before[0][9 + 14]);  // version 8: an id of a kind of our own
  EXPECT_NE(std::string::npos, std::string("89ab").find(before[0][9 + 19]));

  // A change of one byte anywhere is another ad, in both halves of its id:
  // ads that differ a little have ids that differ throughout.
  const AdId base = AdIds(&a, 1)[0];
  for (size_t at = 0; at < sizeof a; ++at) {
    ItemRecord d = a;
    reinterpret_cast<char*>(&d)[at] ^= 0x01;
    AdId id = AdIds(&d, 1)[0];
    ASSERT_TRUE(id.hi != base.hi && id.lo != base.lo) << "byte " << at;
  }

  // Copies of one ad each get their own id; the first keeps the one it had.
  std::vector<std::string> copies = Ids({a, b, a, a});
  EXPECT_EQ(before[0], copies[0]);
  EXPECT_NE(copies[0], copies[2]);
  EXPECT_NE(copies[2], copies[3]);
  EXPECT_EQ(copies[2], Ids({b, a, a})[2]);

  // An ad that differs from a copied one by the copy's number in a byte of
  // every word is no copy, and its id is its own.
  ItemRecord near = a;
  for (size_t at = 0; at < 64; at += 8) reinterpret_cast<char*>(&near)[at] ^= 0x01;
  std::vector<std::string> three = Ids({a, a, near});
  EXPECT_EQ(3u, std::set<std::string>(three.begin(), three.end()).size());

  // Past the first size of the table of copies, every ad twice over.
  std::vector<ItemRecord> once;
  for (int i = 0; i < 1500; ++i) once.push_back(Ad("X", "01-15-1991", std::to_string(i)));
  std::vector<ItemRecord> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  std::vector<std::string> first = Ids(once), both = Ids(twice);
  EXPECT_EQ(3000u, std::set<std::string>(both.begin(), both.end()).size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), both.begin()));
}

}  // namespace
