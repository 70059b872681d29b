// Takes the README's screenshots: runs the built programs through their chief
// screens on the demo's ads and messages (the data files demo_files makes of
// them, in DATADIR), on a fixed day, and writes each screen as a PC text-mode
// memory image (80 x 25 cells, a CP437 character and a colour attribute each),
// which ansilove draws with the PC font.
// Usage: screenshots DATADIR OUTDIR (scripts/screenshots.sh runs it).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

constexpr int Rows = 25;
constexpr int Cols = 80;

// The demo's clock: a fixed day, ten times as fast so that pauses are short.
const std::vector<std::string> Clock = FakeTimeEnv("@2025-03-03 14:00:00 x10");

// Unicode code point to CP437, from the harness's own table (which the
// emulator's screens are made with).
std::map<char32_t, char> Cp437OfUnicode() {
  std::map<char32_t, char> out;
  for (int c = 1; c < 256; ++c) {
    std::string u = Utf8(std::string(1, static_cast<char>(c)));
    char32_t cp = static_cast<unsigned char>(u[0]);
    if (u.size() == 2) cp = ((cp & 0x1F) << 6) | (u[1] & 0x3F);
    if (u.size() == 3) cp = ((cp & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
    out.emplace(cp, static_cast<char>(c));
  }
  return out;
}

std::vector<char32_t> CodePoints(const std::string& utf8) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

// The emulator's screen as text-mode memory: character, then attribute
// (foreground in the low four bits, background in the next three). Cells
// left in the terminal's default colours show as light grey on black.
bool SaveScreen(const Emulator& e, const std::string& path) {
  static const std::map<char32_t, char> cp437 = Cp437OfUnicode();
  std::string image;
  bool exact = true;
  for (int row = 1; row <= Rows; ++row) {
    std::vector<char32_t> cells = CodePoints(EmulatorRow(e, row));
    cells.resize(Cols, U' ');
    for (int col = 1; col <= Cols; ++col) {
      char32_t cp = cells[col - 1];
      auto found = cp437.find(cp);
      char c = cp == U' ' ? ' ' : found != cp437.end() ? found->second : '?';
      if (cp != U' ' && found == cp437.end()) exact = false;
      int fg = -1, bg = -1;
      EmulatorCellColor(e, row, col, &fg, &bg);
      image += c;
      image += static_cast<char>((fg < 0 ? 7 : fg) | (bg < 0 ? 0 : bg) << 4);
    }
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  if (!exact) std::fprintf(stderr, "screenshots: %s: a character outside CP437\n", path.c_str());
  return exact && static_cast<bool>(out);
}

bool Fail(Program* p, const std::string& what) {
  std::fprintf(stderr, "screenshots: %s did not show\ncaller:\n%s\nconsole:\n%s\n%s", what.c_str(),
               EmulatorText(p->caller).c_str(), EmulatorText(p->console).c_str(),
               p->errBytes.c_str());
  Stop(p);
  return false;
}

// The caller's screens: introduction, main menu, an ad browsed, the editor.
bool DoorScreens(const std::string& dir, const std::string& out) {
  Visit visit;
  visit.callerFirst = "TOM";
  visit.callerLast = "REED";
  WriteDoorSetup(dir, visit);
  Program door;
  StartDoor(&door, dir, Clock);
  struct Step {
    std::string keys, shows, name;
  } steps[] = {
      {"", PressEnter, "intro"},
      {"\r", MenuFooter, "main-menu"},
      {"b", "Enter the number to start at", ""},
      {"2\r", "[B]ack,  [N]ext,  [Q]uit: ", "browse"},
      {"q", MenuFooter, ""},
      {"l", "  To: ", ""},
      {"Linda Baker\rHercules card and monitor\r", "   1: ", ""},
      {"Hi Linda, is the amber monitor still part of the deal?\r"
       "I could pick both up on Saturday and bring the VGA card.\r"
       "Tom\r",
       "   4: ", "message-editor"},
  };
  for (const Step& s : steps) {
    SendCaller(&door, s.keys);
    if (!WaitCaller(&door, s.shows)) return Fail(&door, s.shows);
    if (s.name.empty()) continue;
    PumpUntilQuiet(&door);
    if (!SaveScreen(door.caller, out + "/" + s.name + ".bin")) return Fail(&door, s.name);
  }
  // Out without saving: Enter on the empty line, then Abort.
  SendCaller(&door, "\r");
  if (!WaitCaller(&door, "[S]ave : ")) return Fail(&door, "the editor's prompt");
  SendCaller(&door, "a");
  if (!WaitCaller(&door, MenuFooter)) return Fail(&door, "the menu after the editor");
  SendCaller(&door, "q");
  bool ended = WaitExit(&door) && door.exitStatus == 0;
  Stop(&door);
  return ended;
}

// The SysOp program's menu.
bool SysopScreens(const std::string& dir, const std::string& out) {
  Program sysop;
  StartSysop(&sysop, dir, {}, Clock);
  if (!WaitConsole(&sysop, "Swapola v2.2 - SysOp Editor Program")) {
    return Fail(&sysop, "the title screen");
  }
  SendConsole(&sysop, "\r");
  if (!WaitConsole(&sysop, "Make your selection, or [ESC] to quit")) {
    return Fail(&sysop, "the menu");
  }
  PumpUntilQuiet(&sysop);
  if (!SaveScreen(sysop.console, out + "/sysop-menu.bin")) return Fail(&sysop, "sysop-menu");
  SendConsole(&sysop, "\x1b");
  bool ended = WaitExit(&sysop) && sysop.exitStatus == 0;
  Stop(&sysop);
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("Usage: screenshots DATADIR OUTDIR\n", stderr);
    return 2;
  }
  // Absolute, because the programs run in a directory of their own.
  std::error_code ec;
  const std::string data = std::filesystem::absolute(argv[1], ec).string();
  const std::string out = std::filesystem::absolute(argv[2], ec).string();
  std::string items = ReadBytes(data + "/Swapola.Dat");
  std::string messages = ReadBytes(data + "/Swapola.Msg");
  if (items.empty() || messages.empty()) {
    std::fprintf(stderr, "screenshots: no demo ads or messages in %s\n", data.c_str());
    return 1;
  }
  // A copy, so that nothing the programs do reaches the demo's files.
  TempDir dir;
  TempDirMake(&dir);
  WriteBytes(dir.path + "/Swapola.Dat", items);
  WriteBytes(dir.path + "/Swapola.Msg", messages);
  bool ok = DoorScreens(dir.path, out) && SysopScreens(dir.path, out);
  TempDirRemove(&dir);
  return ok ? 0 : 1;
}
