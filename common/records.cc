#include "common/records.h"

#include <cstring>

void SetField(char* field, size_t width, const std::string& text) {
  size_t n = text.size() < width ? text.size() : width;
  std::memcpy(field, text.data(), n);
  std::memset(field + n, ' ', width - n);
}

std::string FieldText(const char* field, size_t width) { return std::string(field, width); }

std::string FieldTrimmed(const char* field, size_t width) {
  size_t n = width;
  while (n > 0 && field[n - 1] == ' ') --n;
  return std::string(field, n);
}

void BlankItem(ItemRecord* r) { std::memset(r, ' ', sizeof(*r)); }

void BlankMessage(MessageRecord* r) { std::memset(r, ' ', sizeof(*r)); }
