// Prints the processor time compact output takes for one screen: the
// pictures followed byte by byte and the bytes between them found, for
// changes from one cell to every cell of the screen. Figures only.

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/picture.h"
#include "platform/repaint.h"

namespace {

// A screen of text in changing colours, each row from `first`.
std::string Full(char first) {
  std::string s;
  for (int r = 1; r <= 24; ++r) {
    s += "\x1b[" + std::to_string(r) + ";1H\x1b[0;1;3" + std::to_string(r % 7 + 1) + ";40m";
    for (int c = 0; c < 80; ++c) s += static_cast<char>(first + (r + c) % 26);
  }
  return s;
}

}  // namespace

int main() {
  std::string box = "\x1b[0;1;31;40m\xc9" + std::string(74, '\xcd') + "\xbb";
  struct Case {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"an echoed key", box + "\x1b[5;10HRed bik", box + "\x1b[5;10HRed bike"},
      {"a record's fields", box + "\x1b[3;3HTom Reed\x1b[4;3HItem 2 mountain bike",
       box + "\x1b[3;3HJane Doe\x1b[4;3HItem 1 mountain bike, red"},
      {"every cell changed", Full('a'), Full('A')},
      {"a full screen to a blank one", Full('a'), "\x1b[12;30Hbye"},
  };
  RepaintCosts costs = RepaintPlainCosts();
  for (const Case& c : cases) {
    constexpr int Rounds = 2000;
    size_t bytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Rounds; ++i) {
      // As the driver does for a screen: the door's bytes followed, then the diff.
      Picture from = PictureCleared(c.from), to = PictureCleared(c.to);
      std::string out;
      Repaint(from, to, costs, &out);
      bytes = out.size();
    }
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count() /
                Rounds;
    std::printf("%-30s %6.1f us a screen, %zu bytes sent\n", c.name, us, bytes);
  }
  return 0;
}
