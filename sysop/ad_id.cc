#include "sysop/ad_id.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace {

AdId Hash(const void* bytes, size_t n, uint64_t seed) {
  XXH128_hash_t h = XXH3_128bits_withSeed(bytes, n, seed);
  return AdId{h.low64, h.high64};
}

// Two hex digits for every byte value: an id is written a byte at a time.
struct HexTable {
  char pairs[256][2] = {};
  constexpr HexTable() {
    const char* hex = "0123456789abcdef";
    for (int b = 0; b < 256; ++b) {
      pairs[b][0] = hex[b >> 4];
      pairs[b][1] = hex[b & 0xF];
    }
  }
};
constexpr HexTable HexOf;

// The low `bytes` bytes of v, the highest first.
char* Hex(uint64_t v, int bytes, char* at) {
  for (int k = bytes - 1; k >= 0; --k) {
    std::memcpy(at, HexOf.pairs[(v >> (8 * k)) & 0xFF], 2);
    at += 2;
  }
  return at;
}

// The table of the ads met so far (AdIds) holds in each place 16 bits of an
// ad's hash above the number (from 1) of the first ad with its bytes; 0 is
// a free place. Small, so that the table of a full item file stays in the
// processor's cache.

}  // namespace

std::vector<AdId> AdIds(const ItemRecord* ads, size_t count) {
  // A place holds 16 bits of an ad's number.
  count = std::min<size_t>(count, 0xFFFF);
  std::vector<AdId> ids(count);
  // At most half full: open addressing, probed in turn.
  size_t size = 1024;
  while (size < 2 * count) size *= 2;
  std::vector<uint32_t> slots(size, 0);
  // How many ads so far had the bytes of ad n, by the first such ad's number.
  std::vector<uint16_t> seen(count + 1, 0);
  const size_t mask = size - 1;
  // All hashes first, and their places asked for from memory, so that the
  // counting after them rarely waits: the ads going through the cache would
  // push the table out of it.
  for (size_t i = 0; i < count; ++i) {
    XXH128_hash_t alone = XXH3_128bits(&ads[i], sizeof ads[i]);
    ids[i] = AdId{alone.low64, alone.high64};
    __builtin_prefetch(&slots[alone.low64 & mask]);
  }
  for (size_t i = 0; i < count; ++i) {
    // The place from other bits than those kept in it, so that ads that
    // share a place seldom share those.
    const uint32_t key = static_cast<uint32_t>(ids[i].lo >> 48);
    size_t at = ids[i].lo & mask;
    // An ad with the same 16 bits is a copy only when its bytes are the same.
    for (; slots[at] != 0; at = (at + 1) & mask) {
      if (slots[at] >> 16 == key &&
          std::memcmp(&ads[(slots[at] & 0xFFFF) - 1], &ads[i], sizeof ads[i]) == 0) {
        break;
      }
    }
    if (slots[at] == 0) slots[at] = key << 16 | static_cast<uint32_t>(i + 1);
    const uint16_t before = seen[slots[at] & 0xFFFF]++;
    if (before > 0) ids[i] = Hash(&ads[i], sizeof ads[i], before);
  }
  return ids;
}

AdId NameId(const std::string& text) { return Hash(text.data(), text.size(), 0); }

char* PutUuid(AdId id, char* at) {
  // The version (8) and the variant (binary 10) in their places.
  uint64_t hi = (id.hi & ~0xF000ULL) | 0x8000ULL;
  uint64_t lo = (id.lo & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  at = Hex(hi >> 32, 4, at);
  *at++ = '-';
  at = Hex(hi >> 16, 2, at);
  *at++ = '-';
  at = Hex(hi, 2, at);
  *at++ = '-';
  at = Hex(lo >> 48, 2, at);
  *at++ = '-';
  return Hex(lo, 6, at);
}

char* PutAdId(AdId id, char* at) {
  std::memcpy(at, "urn:uuid:", 9);
  return PutUuid(id, at + 9);
}

std::string IdText(AdId id) {
  std::string out;
  AppendAdId(id, &out);
  return out;
}

void AppendAdId(AdId id, std::string* out) {
  char text[AdIdLength];
  out->append(text, static_cast<size_t>(PutAdId(id, text) - text));
}
