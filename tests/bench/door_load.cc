// Load on the shared item file: door nodes posting and erasing their callers'
// ads while swsysop purges in a loop and a node's door is killed (SIGKILL) now
// and then in the middle of a change, for a bounded time. Afterwards the item
// file and every scratch file must be whole records, no acknowledged ad may be
// missing, no erased or purged one back, and none there twice. Prints its
// figures; ends with status 1 when an invariant broke. Nothing in it is timed.
//
// Usage: door_load [SECONDS [DOORS [plain]]]   (20 seconds, 8 doors)
//
// Each node is a directory of its own (its configuration and drop file, a
// caller of its own) whose Swapola.Dat links to the one shared item file, as
// several nodes of a BBS share it; each is driven by a process of its own.
// With "plain", every door runs in the shared directory itself, on the plain
// files there, which start empty, and callers also leave each other messages
// that the mail check deletes: the door's file test meets both files empty
// while other nodes append.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int ItemSize = 367;
constexpr int MessageSize = 830;
constexpr const char* MenuFooter = "Make sure NumLock is ON to use your arrow keys!";
constexpr const char* SaveQuestion = "Is this what you want saved (Y/n)? ";
constexpr const char* EraseQuestion = "Are you SURE you wish to Erase Record No.";
// Ads from before the doors: every purge removes them, nothing brings them back.
constexpr const char* OldDate = "06-01-1985";
constexpr const char* PurgeDate = "12-31-1989";
constexpr int OldAds = 40;

std::string NodeCaller(int node) { return std::string(1, static_cast<char>('A' + node)); }

// One line of a node's log: what its caller did and saw, in order.
void Log(int fd, const std::string& line) {
  std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(3);
}

std::string Trimmed(const std::string& field) {
  size_t end = field.find_last_not_of(' ');
  return end == std::string::npos ? "" : field.substr(0, end + 1);
}

// True while the caller's screen shows `text`.
bool Shows(const Program& p, const std::string& text) {
  return EmulatorText(p.caller).find(text) != std::string::npos;
}

bool GoneFrom(Program* p, const std::string& text, int ms = 10000) {
  for (long long end = NowMs() + ms; NowMs() < end; Pump(p, 20)) {
    if (!Shows(*p, text)) return true;
  }
  return false;
}

// The caller of one node, in a process of its own.
struct Node {
  int index = 0;
  std::string dir;
  std::string shared;  ///< the item file all nodes share
  bool plain = false;  ///< the door runs where the shared file is, no link
  int log = -1;
  std::mt19937 random;
  int posted = 0;
  long long deadline = 0;
};

// Kills the door at a random moment shortly after the key that starts a
// change, as the BBS may when the line drops.
void KillSoon(Node* n, Program* door) {
  usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 15000)(n->random)));
  kill(door->pid, SIGKILL);
  Log(n->log, "kill");
}

// Back at the menu after a change; false when the door did not come back.
bool BackAtMenu(Program* door) {
  if (!WaitCaller(door, MenuFooter, 10000)) return false;
  return true;
}

// Posts one ad; false when the door stopped answering.
bool Post(Node* n, Program* door, bool killIt) {
  std::string name = "N" + std::to_string(n->index) + "-" + std::to_string(++n->posted);
  SendCaller(door, "p");
  if (!WaitCaller(door, "Name of Item [58]: ", 10000)) return false;
  SendCaller(door, name + "\rfor sale\r\r\r\r");
  if (!WaitCaller(door, SaveQuestion, 10000)) return false;
  Log(n->log, "try " + name);
  size_t from = door->callerBytes.size();
  SendCaller(door, "\r");
  if (killIt) {
    KillSoon(n, door);
    return false;
  }
  if (!GoneFrom(door, SaveQuestion) || !BackAtMenu(door)) return false;
  bool failed = door->callerBytes.find(" File error: ", from) != std::string::npos;
  Log(n->log, (failed ? "fail " : "ack ") + name);
  return true;
}

// The caller's own ads the erase command lists that a typed number of two
// digits can reach: record number and name. Reads every page of the listing.
bool OwnListed(Node* n, Program* door, std::map<int, std::string>* own) {
  const std::string prefix = "N" + std::to_string(n->index) + "-";
  size_t seen = door->callerBytes.size();
  long long quietSince = NowMs();
  for (long long end = NowMs() + 20000; NowMs() < end;) {
    Pump(door, 20);
    if (door->callerBytes.size() != seen) {
      seen = door->callerBytes.size();
      quietSince = NowMs();
      continue;
    }
    // The door has sent everything and waits: for a key, or the number.
    if (NowMs() - quietSince < 150) continue;
    if (Shows(*door, "Sorry, you haven't posted any records!") ||
        Shows(*door, "Sorry, there are no records to delete!")) {
      SendCaller(door, "\r");
      return BackAtMenu(door);
    }
    for (int row = 3; row <= 23; ++row) {
      std::istringstream line(EmulatorRow(door->caller, row));
      int number = 0;
      char dot = 0;
      std::string name;
      if (line >> number >> dot >> name && dot == '.' && name.rfind(prefix, 0) == 0 &&
          number < 100) {
        (*own)[number] = name;
      }
    }
    if (Shows(*door, "Press any key to view the next page;")) {
      SendCaller(door, " ");
      quietSince = NowMs();
      continue;
    }
    return true;
  }
  return false;
}

// Erases one of the caller's ads; false when the door stopped answering.
bool Erase(Node* n, Program* door, bool killIt) {
  SendCaller(door, "e");
  std::map<int, std::string> own;
  if (!OwnListed(n, door, &own)) return false;
  if (!Shows(*door, "Enter the Record No. to Erase : ")) return true;  // none: back at the menu
  if (own.empty()) {
    SendCaller(door, "\r");
    return BackAtMenu(door);
  }
  auto pick = own.begin();
  std::advance(pick, std::uniform_int_distribution<size_t>(0, own.size() - 1)(n->random));
  SendCaller(door, std::to_string(pick->first) + "\r");
  for (long long end = NowMs() + 10000; NowMs() < end; Pump(door, 20)) {
    if (Shows(*door, EraseQuestion)) break;
    // Another node changed the file meanwhile: not the caller's ad any more.
    if (Shows(*door, "You can only delete an ad YOU placed!")) {
      SendCaller(door, "\r");
      Log(n->log, "moved " + pick->second);
      return BackAtMenu(door);
    }
  }
  if (!Shows(*door, EraseQuestion + (" " + std::to_string(pick->first) + " (y/N)? "))) return false;
  // Which ad the door will erase: the one at that place now, if it stays
  // there until the removal (it refuses otherwise). Other nodes' changes only
  // ever move ads towards the front, so one that left the place never returns.
  std::string now = ReadBytes(n->shared);
  size_t at = static_cast<size_t>(pick->first - 1) * ItemSize;
  std::string there = now.size() >= at + ItemSize ? Trimmed(now.substr(at + 45, 58)) : "";
  if (there.rfind("N" + std::to_string(n->index) + "-", 0) != 0) {
    SendCaller(door, "n\r");
    Log(n->log, "moved " + pick->second);
    return BackAtMenu(door);
  }
  Log(n->log, "erasing " + there);
  size_t from = door->callerBytes.size();
  SendCaller(door, "y\r");
  if (killIt) {
    KillSoon(n, door);
    return false;
  }
  if (!GoneFrom(door, EraseQuestion) || !BackAtMenu(door)) return false;
  bool failed = door->callerBytes.find(" File error: ", from) != std::string::npos;
  Log(n->log, (failed ? "refused " : "erased ") + there);
  return true;
}

// Leaves a message for the caller of another node; false when the door
// stopped answering.
bool LeaveMessage(Node* n, Program* door, int nodes) {
  int to = std::uniform_int_distribution<int>(0, nodes - 1)(n->random);
  std::string subject = "M" + std::to_string(n->index) + "-" + std::to_string(++n->posted);
  SendCaller(door, "l");
  if (!WaitCaller(door, "  To: ", 10000)) return false;
  SendCaller(door, "Node " + NodeCaller(to) + "\r" + subject + "\rfor you\r\r");
  if (!WaitCaller(door, "[S]ave : ", 10000)) return false;
  Log(n->log, "msg-try " + subject);
  size_t from = door->callerBytes.size();
  SendCaller(door, "s");
  if (!GoneFrom(door, "[S]ave : ") || !BackAtMenu(door)) return false;
  bool failed = door->callerBytes.find(" File error: ", from) != std::string::npos;
  Log(n->log, (failed ? "msg-fail " : "msg-ack ") + subject);
  return true;
}

// Past the mail check to the menu, deleting the message it shows, if any;
// false when the door did not come to the menu.
bool PassMailCheck(Node* n, Program* door) {
  for (long long end = NowMs() + 15000; NowMs() < end; Pump(door, 20)) {
    if (Shows(*door, MenuFooter)) return true;
    if (!Shows(*door, "Do you wish to delete this message (Y/n)? ")) continue;
    std::string subject;
    for (int row = 1; row <= 25 && subject.empty(); ++row) {
      std::string text = EmulatorRow(door->caller, row);
      size_t at = text.find("Subj: ");
      if (at != std::string::npos) std::istringstream(text.substr(at + 6)) >> subject;
    }
    Log(n->log, "msg-deleting " + subject);
    size_t from = door->callerBytes.size();
    SendCaller(door, "\r");
    if (!BackAtMenu(door)) return false;
    bool failed = door->callerBytes.find(" File error: ", from) != std::string::npos;
    Log(n->log, (failed ? "msg-refused " : "msg-deleted ") + subject);
    return true;
  }
  return false;
}

// One visit: the door started, a few changes, quit; or killed in between.
void RunVisit(Node* n, int nodes) {
  Program door;
  if (n->plain) {
    StartDoorWithArgs(&door, n->shared.substr(0, n->shared.rfind('/')), {n->dir + "/swapola.cfg"});
  } else {
    StartDoor(&door, n->dir);
  }
  Log(n->log, "door");
  bool alive = WaitCaller(&door, "Press [ENTER] to continue.", 15000);
  if (alive) {
    SendCaller(&door, "\r");
    alive = n->plain ? PassMailCheck(n, &door) : WaitCaller(&door, MenuFooter, 15000);
  }
  if (!alive) Log(n->log, "gave up starting");
  int changes = std::uniform_int_distribution<int>(2, 6)(n->random);
  // About one visit in three ends with its door killed in a change.
  int killAt = std::uniform_int_distribution<int>(0, 3 * changes - 1)(n->random);
  bool killed = false;
  for (int i = 0; alive && i < changes && NowMs() < n->deadline; ++i) {
    killed = i == killAt;
    int pick = std::uniform_int_distribution<int>(0, 9)(n->random);
    // On the plain files, one change in five is a message to another node.
    if (n->plain && pick >= 8 && !killed) {
      alive = LeaveMessage(n, &door, nodes);
      if (!alive) Log(n->log, "gave up messaging");
      continue;
    }
    bool post = pick < 6;
    alive = post ? Post(n, &door, killed) : Erase(n, &door, killed);
    if (killed) break;
    if (!alive) Log(n->log, std::string("gave up ") + (post ? "posting" : "erasing"));
  }
  if (alive) {
    SendCaller(&door, "q");
    if (!WaitExit(&door, 10000)) Log(n->log, "gave up quitting");
  }
  if (!SanitizerReport(door).empty()) Log(n->log, "sanitizer " + SanitizerReport(door));
  Stop(&door);
}

void RunNode(Node* n, int nodes) {
  while (NowMs() < n->deadline) RunVisit(n, nodes);
}

// What the nodes' logs say, all together.
struct Story {
  std::set<std::string> tried, acknowledged, failed, erasing, erased, refused;
  std::set<std::string> msgTried, msgAcknowledged, msgDeleting, msgDeleted;
  int doors = 0, kills = 0, gaveUp = 0, moved = 0;
  std::vector<std::string> sanitizer;
};

void ReadLog(const std::string& path, Story* s) {
  std::ifstream in(path);
  std::string word, rest;
  while (in >> word) {
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    if (word == "door") ++s->doors;
    if (word == "kill") ++s->kills;
    if (word == "gave") ++s->gaveUp;
    if (word == "moved") ++s->moved;
    if (word == "try") s->tried.insert(rest);
    if (word == "ack") s->acknowledged.insert(rest);
    if (word == "fail") s->failed.insert(rest);
    if (word == "erasing") s->erasing.insert(rest);
    if (word == "erased") s->erased.insert(rest);
    if (word == "refused") s->refused.insert(rest);
    if (word == "sanitizer") s->sanitizer.push_back(rest);
    if (word == "msg-try") s->msgTried.insert(rest);
    if (word == "msg-ack") s->msgAcknowledged.insert(rest);
    if (word == "msg-deleting") s->msgDeleting.insert(rest);
    if (word == "msg-deleted") s->msgDeleted.insert(rest);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
  int doors = argc > 2 ? std::atoi(argv[2]) : 8;
  bool plain = argc > 3 && std::string(argv[3]) == "plain";
  if (seconds < 1 || doors < 1 || doors > 26 || (argc > 3 && !plain) || argc > 4) {
    std::fprintf(stderr, "usage: door_load [SECONDS [DOORS [plain]]]   (1 to 26 doors)\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  TempDir top;
  TempDirMake(&top);
  const std::string shared = top.path + "/shared";
  fs::create_directory(shared);
  std::string old;
  for (int i = 1; i <= OldAds && !plain; ++i) {
    old += ItemBytes("Old Timer", OldDate, "Old " + std::to_string(i));
  }
  WriteBytes(shared + "/Swapola.Dat", old);
  if (plain) WriteBytes(shared + "/Swapola.Msg", "");

  std::vector<Node> nodes(static_cast<size_t>(doors));
  long long deadline = NowMs() + seconds * 1000LL;
  std::vector<pid_t> drivers;
  for (int i = 0; i < doors; ++i) {
    Node& n = nodes[static_cast<size_t>(i)];
    n.index = i;
    n.dir = top.path + "/node" + std::to_string(i);
    n.shared = shared + "/Swapola.Dat";
    n.deadline = deadline;
    n.plain = plain;
    fs::create_directory(n.dir);
    Visit v;
    v.callerFirst = "NODE";
    v.callerLast = NodeCaller(i);
    WriteDoorSetup(n.dir, v);
    if (!plain) fs::create_symlink("../shared/Swapola.Dat", n.dir + "/Swapola.Dat");
    n.log = open((top.path + "/node" + std::to_string(i) + ".log").c_str(),
                 O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    pid_t pid = fork();
    if (pid == 0) {
      n.random.seed(static_cast<unsigned>(getpid()) * 7919u + static_cast<unsigned>(i));
      RunNode(&n, doors);
      _exit(0);
    }
    drivers.push_back(pid);
  }

  // swsysop purges in a loop, as cron would if it ran every moment.
  int purges = 0, purgesWithoutFile = 0;
  std::vector<std::string> purgeFailures;
  // A purge needs an item file to start from; the plain file is deleted while
  // it is empty, now and then.
  auto purgeEnded = [&](const PipedRun& run) {
    ++purges;
    if (run.status == 0) return;
    if (plain && run.err.find("Swapola.Dat: No such file or directory") != std::string::npos) {
      ++purgesWithoutFile;
    } else {
      purgeFailures.push_back(run.err);
    }
  };
  if (chdir(shared.c_str()) != 0) return 1;
  while (NowMs() < deadline) {
    PipedRun run = RunSysopPiped({"/P", PurgeDate}, {});
    purgeEnded(run);
    usleep(50000);
  }
  // The last visits end; a driver past its time is stopped.
  for (pid_t pid : drivers) {
    int status = 0;
    for (long long end = NowMs() + 60000; NowMs() < end;) {
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      usleep(50000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  // One more purge after the last change: none of the old ads may survive it.
  PipedRun last = RunSysopPiped({"/P", PurgeDate}, {});
  purgeEnded(last);

  Story story;
  for (int i = 0; i < doors; ++i) ReadLog(top.path + "/node" + std::to_string(i) + ".log", &story);
  std::vector<std::string> broken;
  const std::string items = ReadBytes(shared + "/Swapola.Dat");
  if (items.size() % ItemSize != 0) {
    broken.push_back("the item file is " + std::to_string(items.size()) +
                     " bytes, not whole records");
  }
  std::map<std::string, int> found;
  int oldLeft = 0;
  for (size_t at = 0; at + ItemSize <= items.size(); at += ItemSize) {
    std::string name = Trimmed(items.substr(at + 45, 58));
    if (items.compare(at + 35, 10, OldDate) == 0) ++oldLeft;
    ++found[name];
  }
  int scratchFiles = 0, unfinished = 0;
  std::vector<std::string> scratchPlaces = {shared};
  for (const Node& n : nodes) scratchPlaces.push_back(n.dir);
  for (const std::string& where : scratchPlaces) {
    std::string scratch = where + "/Swapola.$$$";
    if (FileThere(scratch)) {
      ++scratchFiles;
      size_t size = ReadBytes(scratch).size();
      if (size % ItemSize != 0) {
        broken.push_back(scratch + " is " + std::to_string(size) + " bytes, not whole records");
      }
    }
  }
  // A change killed half-way leaves its new version, or the old one on its
  // way to the scratch file, hidden beside the file; the next change clears it.
  std::vector<std::string> places = {shared};
  for (const Node& n : nodes) places.push_back(n.dir);
  for (const std::string& where : places) {
    for (const auto& e : fs::directory_iterator(where)) {
      if (e.path().filename().string()[0] == '.') ++unfinished;
    }
  }

  if (oldLeft > 0) broken.push_back(std::to_string(oldLeft) + " purged ads are back");
  for (const Node& n : nodes) {
    if (plain) break;
    std::error_code ec;
    if (fs::read_symlink(n.dir + "/Swapola.Dat", ec) != "../shared/Swapola.Dat") {
      broken.push_back(n.dir + "/Swapola.Dat is no longer the link to the shared file");
    }
  }
  int postsFound = 0, inFlight = 0, inFlightFound = 0;
  for (const std::string& name : story.tried) {
    bool present = found.count(name) > 0;
    bool acknowledged = story.acknowledged.count(name) > 0;
    bool eraseTried = story.erasing.count(name) > 0;
    if (acknowledged && present) ++postsFound;
    if (!acknowledged && !story.failed.count(name)) {
      ++inFlight;
      if (present) ++inFlightFound;
    }
    if (acknowledged && !present && !eraseTried) broken.push_back(name + ": posted, then missing");
    if (story.failed.count(name) && present) broken.push_back(name + ": refused, yet stored");
  }
  for (const std::string& name : story.erased) {
    if (found.count(name)) broken.push_back(name + ": erased, yet still there");
  }
  int erasesInFlight = 0, erasesDone = 0;
  for (const std::string& name : story.erasing) {
    if (story.erased.count(name) || story.refused.count(name)) continue;
    ++erasesInFlight;
    if (!found.count(name)) ++erasesDone;
  }
  for (const auto& [name, times] : found) {
    if (times > 1) broken.push_back(name + ": stored " + std::to_string(times) + " times");
    if (name.rfind("Old ", 0) != 0 && !story.tried.count(name)) {
      broken.push_back(name + ": stored, never posted");
    }
  }
  for (const std::string& err : purgeFailures) broken.push_back("a purge failed: " + err);
  // The messages of the plain run: none acknowledged may be missing unless a
  // mail check deleted it, none deleted may be back, none there twice.
  const std::string messages = ReadBytes(shared + "/Swapola.Msg");
  if (messages.size() % MessageSize != 0) {
    broken.push_back("the message file is " + std::to_string(messages.size()) +
                     " bytes, not whole records");
  }
  std::map<std::string, int> messagesFound;
  for (size_t at = 0; at + MessageSize <= messages.size(); at += MessageSize) {
    ++messagesFound[Trimmed(messages.substr(at + 80, 50))];
  }
  for (const std::string& subject : story.msgAcknowledged) {
    if (!messagesFound.count(subject) && !story.msgDeleting.count(subject)) {
      broken.push_back(subject + ": message acknowledged, then missing");
    }
  }
  for (const std::string& subject : story.msgDeleted) {
    if (messagesFound.count(subject)) broken.push_back(subject + ": message deleted, yet there");
  }
  for (const auto& [subject, times] : messagesFound) {
    if (times > 1)
      broken.push_back(subject + ": message stored " + std::to_string(times) + " times");
    if (!story.msgTried.count(subject)) broken.push_back(subject + ": message stored, never sent");
  }
  for (const std::string& report : story.sanitizer)
    broken.push_back("a door's sanitizer: " + report);

  std::printf(
      "door load: %d doors for %d s on one shared item file (%s), swsysop purging "
      "meanwhile\n",
      doors, seconds, plain ? "plain files that start empty, and messages" : "links to it");
  std::printf("doors run: %d, killed in a change: %d, stopped answering: %d\n", story.doors,
              story.kills, story.gaveUp);
  std::printf("posts acknowledged: %zu, found: %d (the others erased); refused: %zu\n",
              story.acknowledged.size(), postsFound, story.failed.size());
  std::printf("posts in flight when their door died: %d, of them stored: %d\n", inFlight,
              inFlightFound);
  std::printf("erases acknowledged: %zu, refused: %zu, ad moved before the question: %d\n",
              story.erased.size(), story.refused.size(), story.moved);
  std::printf("erases in flight when their door died: %d, of them done: %d\n", erasesInFlight,
              erasesDone);
  if (plain) {
    std::printf("messages acknowledged: %zu, deleted at a mail check: %zu, left: %zu\n",
                story.msgAcknowledged.size(), story.msgDeleted.size(),
                messages.size() / MessageSize);
  }
  std::printf("purges: %d, failed: %zu, found no item file: %d\n", purges, purgeFailures.size(),
              purgesWithoutFile);
  std::printf(
      "item file at the end: %zu records; scratch files: %d; versions left unfinished: %d\n",
      items.size() / ItemSize, scratchFiles, unfinished);
  for (const std::string& b : broken) std::printf("BROKEN: %s\n", b.c_str());
  if (broken.empty()) std::printf("every file whole, no acknowledged post missing, none twice\n");

  if (chdir("/") != 0) return 1;
  TempDirRemove(&top);
  return broken.empty() ? 0 : 1;
}
