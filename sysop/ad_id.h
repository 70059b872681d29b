#pragma once
// The stable id of an ad outside the BBS: the XXH3-128 hash of its own bytes,
// so that an ad keeps it when records before it are erased and any program
// can work it out again, and copies of one ad told apart by how many came
// before them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/records.h"

/// An ad's id: the 128 bits of its hash (kept as xxHash gives them, the low
/// half first).
struct AdId {
  uint64_t lo = 0;
  uint64_t hi = 0;
};

/// The ids of `count` ads (at most 65,535; an item file holds 32,767),
/// record 1 first: XXH3-128 of each ad's ItemRecordSize bytes with the seed
/// 0, or, for an ad whose bytes n earlier ads hold too, with the seed n.
std::vector<AdId> AdIds(const ItemRecord* ads, size_t count);
/// The id of a text that is no ad (the feed's own, from its title): XXH3-128
/// of its bytes, seed 0.
AdId NameId(const std::string& text);
/// Characters of an id's text: "urn:uuid:" and the 36 of the UUID.
constexpr size_t AdIdLength = 45;
/// "urn:uuid:..." of the vendor-specific kind (version 8): the hash's 32 hex
/// digits, high half first, with digit 13 the version, 8, and the two high
/// bits of digit 17 the variant, binary 10.
std::string IdText(AdId id);
/// The same, appended to `out`.
void AppendAdId(AdId id, std::string* out);
/// The same written at `at` (AdIdLength characters); returns the end.
char* PutAdId(AdId id, char* at);
/// Only the UUID of it, without "urn:uuid:" (36 characters).
char* PutUuid(AdId id, char* at);
