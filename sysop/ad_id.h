#pragma once
// The stable id of an ad outside the BBS: a hash of its own bytes, so that
// an ad keeps it when records before it are erased, and copies of one ad
// told apart by how many came before them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/records.h"

/// An ad's id: 128 bits.
struct AdId {
  uint64_t hi = 0;
  uint64_t lo = 0;
};

/// Counts the ads met so far, to tell copies of one ad apart.
struct AdIdCounter {
  std::vector<uint64_t> slots;  ///< 0: a free place
  size_t used = 0;
};
/// Makes room for `ads` ads at once, before the first NextAdId.
void AdIdCounterReserve(AdIdCounter* c, size_t ads);
/// The id of the next ad, counting from record 1. The first of equal ads
/// gets the id it would have alone.
AdId NextAdId(AdIdCounter* c, const ItemRecord& ad);
/// The ids of the next `n` ads into `ids`: as NextAdId on each, faster.
void NextAdIds(AdIdCounter* c, const ItemRecord* ads, size_t n, AdId* ids);
/// The ids of `count` ads, record 1 first.
std::vector<AdId> AdIds(const ItemRecord* ads, size_t count);
/// The id of a text that is no ad (the feed's own, from its title).
AdId NameId(const std::string& text);
/// Characters of an id's text: "urn:uuid:" and the 36 of the UUID.
constexpr size_t AdIdLength = 45;
/// "urn:uuid:..." of the vendor-specific kind (version 8).
std::string IdText(AdId id);
/// The same, appended to `out`.
void AppendAdId(AdId id, std::string* out);
/// The same written at `at` (AdIdLength characters); returns the end.
char* PutAdId(AdId id, char* at);
/// Only the UUID of it, without "urn:uuid:" (36 characters).
char* PutUuid(AdId id, char* at);
