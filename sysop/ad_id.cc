#include "sysop/ad_id.h"

#include <bit>
#include <cstring>

namespace {

uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  // Little-endian whatever the machine, so ids are the same everywhere.
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// The word of the bytes from `at` on, those at n and past read as zeros.
uint64_t WordBefore(const unsigned char* bytes, size_t n, size_t at) {
  if (at + 8 <= n) return Load64(bytes + at);
  if (at >= n) return 0;
  size_t have = n - at;
  // The last eight bytes, shifted down past those before `at`. Gathering the
  // word in a buffer instead would stall its load on the stores that fill it.
  if (n >= 8) return Load64(bytes + n - 8) >> (8 * (8 - have));
  uint64_t v = 0;
  for (size_t k = 0; k < have; ++k) v |= static_cast<uint64_t>(bytes[at + k]) << (8 * k);
  return v;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  h ^= h >> 31;
  return h;
}

// Eight lanes over the record's words, so that the multiplications overlap;
// not a secret, only an id that every byte of the ad moves, in both halves.
// Inlined into the loop over every ad, so that one ad's hash overlaps the
// next one's.
[[gnu::always_inline]] inline AdId Hash(const unsigned char* bytes, size_t n, uint64_t copy) {
  // A copy's number goes into each lane differently: the same number in every
  // lane would give a copy the id of the ad that differs from it by that
  // number in the first byte of each lane.
  const uint64_t salt = copy == 0 ? 0 : Mix(copy * 0x9e3779b97f4a7c15ULL);
  uint64_t lane[8];
  for (int k = 0; k < 8; ++k)
    lane[k] = (0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(2 * k + 1)) ^ std::rotl(salt, 8 * k);
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    for (int k = 0; k < 8; ++k) {
      lane[k] = (lane[k] ^ Load64(bytes + i + 8 * k)) * 0xff51afd7ed558ccdULL;
      lane[k] ^= lane[k] >> 29;
    }
  }
  // The rest, up to 63 bytes, and the length, in a last block of zeros.
  for (int k = 0; k < 8; ++k) {
    uint64_t w = WordBefore(bytes, n, i + 8 * k) ^ (k == 7 ? static_cast<uint64_t>(n) << 48 : 0);
    lane[k] = (lane[k] ^ w) * 0xc4ceb9fe1a85ec53ULL;
    lane[k] ^= lane[k] >> 32;
  }
  uint64_t a = lane[0] ^ std::rotl(lane[1], 21) ^ lane[2] ^ std::rotl(lane[3], 42);
  uint64_t b = lane[4] ^ std::rotl(lane[5], 13) ^ lane[6] ^ std::rotl(lane[7], 51);
  AdId id;
  id.hi = Mix(a ^ std::rotl(b, 32));
  id.lo = Mix(b ^ (a * 0x94d049bb133111ebULL) ^ id.hi);
  return id;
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

// A slot holds 48 bits of an ad's hash above the count of ads met with them:
// small, so that the table of a full item file stays in the processor's cache.
constexpr uint64_t CountBits = 0xFFFF;

uint64_t SlotKey(AdId alone) { return (alone.hi ^ alone.lo) >> 16; }

// Keeps the table at most half full once `more` ads are added: open
// addressing, probed in turn.
void MakeRoom(AdIdCounter* c, size_t more) {
  if (2 * (c->used + more) <= c->slots.size()) return;
  std::vector<uint64_t> old = std::move(c->slots);
  size_t size = old.empty() ? 1024 : 2 * old.size();
  while (size < 2 * (c->used + more)) size *= 2;
  c->slots.assign(size, 0);
  for (uint64_t o : old) {
    if ((o & CountBits) == 0) continue;
    size_t at = (o >> 16) & (size - 1);
    while (c->slots[at] != 0) at = (at + 1) & (size - 1);
    c->slots[at] = o;
  }
}

AdId CountAd(AdIdCounter* c, const ItemRecord& ad, AdId alone) {
  // Ads seen so far with the same hash: copies (or, once in an age, another
  // ad with the same 48 bits, which still gets an id of its own).
  uint64_t key = SlotKey(alone);
  size_t mask = c->slots.size() - 1;
  size_t at = key & mask;
  while (c->slots[at] != 0 && (c->slots[at] >> 16) != key) at = (at + 1) & mask;
  uint64_t& slot = c->slots[at];
  if (slot == 0) {
    slot = key << 16;
    ++c->used;
  }
  // A file holds at most 32,767 ads, so the count never runs over.
  uint64_t before = slot & CountBits;
  if (before < CountBits) ++slot;
  return before == 0 ? alone : Hash(reinterpret_cast<const unsigned char*>(&ad), sizeof ad, before);
}

}  // namespace

void AdIdCounterReserve(AdIdCounter* c, size_t ads) { MakeRoom(c, ads); }

AdId NextAdId(AdIdCounter* c, const ItemRecord& ad) {
  MakeRoom(c, 1);
  return CountAd(c, ad, Hash(reinterpret_cast<const unsigned char*>(&ad), sizeof ad, 0));
}

void NextAdIds(AdIdCounter* c, const ItemRecord* ads, size_t n, AdId* ids) {
  MakeRoom(c, n);
  // All hashes first, and their places asked for from memory, so that the
  // counting after them rarely waits.
  size_t mask = c->slots.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    ids[i] = Hash(reinterpret_cast<const unsigned char*>(&ads[i]), sizeof ads[i], 0);
    __builtin_prefetch(&c->slots[SlotKey(ids[i]) & mask]);
  }
  for (size_t i = 0; i < n; ++i) ids[i] = CountAd(c, ads[i], ids[i]);
}

std::vector<AdId> AdIds(const ItemRecord* ads, size_t count) {
  AdIdCounter counter;
  std::vector<AdId> ids(count);
  NextAdIds(&counter, ads, count, ids.data());
  return ids;
}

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

AdId NameId(const std::string& text) {
  return Hash(reinterpret_cast<const unsigned char*>(text.data()), text.size(), 0);
}

void AppendAdId(AdId id, std::string* out) {
  char text[AdIdLength];
  out->append(text, static_cast<size_t>(PutAdId(id, text) - text));
}
