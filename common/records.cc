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

std::string ShownText(std::string text) {
  // A damaged file, or one another program wrote, may hold escape sequences:
  // shown raw they would act on every caller's terminal. Files keep them.
  for (char& c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return text;
}

void BlankItem(ItemRecord* r) { std::memset(r, ' ', sizeof(*r)); }

void BlankMessage(MessageRecord* r) { std::memset(r, ' ', sizeof(*r)); }
