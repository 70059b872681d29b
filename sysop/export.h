#pragma once
// The unattended export of the ads for the web and for scripts: JSON Lines, a
// web page or an Atom feed, read as the listings read the item file and put in
// place whole.

#include <string>
#include <vector>

/// What `--export` is asked to write.
enum class ExportFormat { Json, Html, Atom };
struct ExportCommand {
  ExportFormat format = ExportFormat::Json;
  std::string file = "-";         ///< "-": standard output
  std::string title = "Swapola";  ///< the BBS's name on the page and the feed
  std::string url;                ///< --url: the web folder the page and the feed are served from
  std::string pageUrl, feedUrl;   ///< their addresses, made of url and the file's name
  std::string call;               ///< --call: the BBS's address, linked from the page
  int newest = 0;                 ///< --newest: only the newest so many ads; 0: as the format says
};

/// The newest ads an Atom feed holds.
constexpr int AtomFeedAds = 50;

/// True when the arguments (without the program name) ask for an export: one
/// of them is "--export".
bool IsExportCommandLine(const std::vector<std::string>& args);
/// Reads `--export FORMAT [FILE]`, `--title TEXT`, `--url URL`, `--call
/// ADDRESS` and `--newest N` in any order. False with `err` saying what is
/// wrong.
bool ParseExportCommand(const std::vector<std::string>& args, ExportCommand* c, std::string* err);
/// Writes the export, then ends the program as the unattended purge does:
/// status 0 after its lines, 1 with a message naming the file and the reason.
[[noreturn]] void ExportMain(const std::vector<std::string>& args);
