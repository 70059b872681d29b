#include "platform/pc_colors.h"

#include <cctype>
#include <vector>

#include "platform/keys.h"

namespace {

// A sequence longer than this is none the door sends: it goes as it came.
constexpr size_t LongestHeld = 32;

// ESC [ params m with grey and black in place of the terminal's defaults.
std::string PaintedSgr(const std::string& params, bool painted) {
  for (char c : params) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != ';') return "\x1b[" + params + "m";
  }
  std::vector<std::string> list;
  size_t from = 0;
  for (;;) {
    size_t semi = params.find(';', from);
    list.push_back(params.substr(from, semi == std::string::npos ? semi : semi - from));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  // Before the first colour the terminal's defaults stand, as after a reset.
  bool defaults = !painted, fgSet = false, bgSet = false;
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    std::string p = list[i];
    int n = 0;
    for (char c : p) n = n > 1000 ? n : n * 10 + (c - '0');
    if (n == 0) {
      defaults = true;
      fgSet = bgSet = false;
      p = "0";
    } else if (n == 39) {
      p = "37";
      fgSet = true;
    } else if (n == 49) {
      p = "40";
      bgSet = true;
    } else if ((n >= 30 && n <= 38) || (n >= 90 && n <= 97)) {
      fgSet = true;
    } else if ((n >= 40 && n <= 48) || (n >= 100 && n <= 107)) {
      bgSet = true;
    }
    if (n == 38 || n == 48) {
      // 38;5;N and 38;2;R;G;B: the colour's own numbers are no attributes.
      size_t more = i + 1 < list.size() && list[i + 1] == "5" ? 2 : 4;
      for (size_t k = 0; k < more && i + 1 < list.size(); ++k) p += ";" + list[++i];
    }
    out += (out.empty() ? "" : ";") + p;
  }
  if (defaults && !fgSet) out += ";37";
  if (defaults && !bgSet) out += ";40";
  return "\x1b[" + out + "m";
}

}  // namespace

void PcColorsPut(PcColors* p, unsigned char c, std::string* out) {
  std::string& h = p->held;
  if (h.empty()) {
    if (c == EscapeChar) {
      h.push_back(static_cast<char>(c));
    } else {
      out->push_back(static_cast<char>(c));
    }
    return;
  }
  if (c == EscapeChar) {  // the sequence held was broken off by the next one
    PcColorsFlush(p, out);
    h.push_back(static_cast<char>(c));
    return;
  }
  h.push_back(static_cast<char>(c));
  if (h.size() == 2) {
    if (c != '[') PcColorsFlush(p, out);
    return;
  }
  if (c >= 0x20 && c <= 0x3F) {
    if (h.size() > LongestHeld) PcColorsFlush(p, out);
    return;
  }
  if (c == 'm') {
    *out += PaintedSgr(h.substr(2, h.size() - 3), p->painted);
    p->painted = true;
    h.clear();
    return;
  }
  if ((c == 'J' || c == 'K') && !p->painted) {
    // An erase fills with the terminal's background: black from the start.
    *out += "\x1b[0;37;40m";
    p->painted = true;
  }
  PcColorsFlush(p, out);
}

void PcColorsFlush(PcColors* p, std::string* out) {
  *out += p->held;
  p->held.clear();
}
