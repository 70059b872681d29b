// Makes the demo's item and message files from the text files beside it: one
// record a line, fields separated by "|", lines starting with "#" left out.
// Usage: demo_files ITEMS.TXT MESSAGES.TXT DIR (in DIR: Swapola.Dat, Swapola.Msg)

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/records.h"

namespace {

std::vector<std::vector<std::string>> Lines(const char* path) {
  std::vector<std::vector<std::string>> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == '|') {
        fields.emplace_back();
      } else {
        fields.back().push_back(c);
      }
    }
    out.push_back(fields);
  }
  return out;
}

// Field i of a line, "" when the line has fewer.
std::string At(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : ""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: demo_files ITEMS.TXT MESSAGES.TXT DIR\n");
    return 2;
  }
  std::string dir = argv[3];
  std::ofstream items(dir + "/" + ItemFileName, std::ios::binary);
  for (const auto& f : Lines(argv[1])) {
    ItemRecord r;
    BlankItem(&r);
    SetField(r.EnteredBy, At(f, 0));
    SetField(r.DateEntered, At(f, 1));
    SetField(r.ItemName, At(f, 2));
    for (size_t i = 0; i < DescriptionLineCount; ++i) SetField(r.Description[i], At(f, 3 + i));
    items.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  std::ofstream messages(dir + "/" + MessageFileName, std::ios::binary);
  for (const auto& f : Lines(argv[2])) {
    MessageRecord r;
    BlankMessage(&r);
    SetField(r.MsgDate, At(f, 0));
    SetField(r.MsgFrom, At(f, 1));
    SetField(r.MsgTo, At(f, 2));
    SetField(r.MsgSubject, At(f, 3));
    for (size_t i = 0; i < MessageLineCount; ++i) SetField(r.MsgLine[i], At(f, 4 + i));
    messages.write(reinterpret_cast<const char*>(&r), sizeof r);
  }
  items.close();
  messages.close();
  if (!items || !messages) {
    std::fprintf(stderr, "demo_files: cannot write into %s\n", argv[3]);
    return 1;
  }
  return 0;
}
