/*
 * Turns the door's arguments into a DoorCommand, or into one line of error text.
 * ParseDoorArguments first joins the leading arguments into the path, then takes options one by
 * one: KnownOption vets the name, the value is found, and TakeOption checks and stores it. The
 * first error ends the parse and may leave the command partly filled. Checks that involve several
 * options come last, so the order of options does not matter to them.
 */
#include "door/command_line.h"

#include "common/numbers.h"
#include "doorio/drop_files.h"
#include "platform/dos.h"

namespace {

// The long options that set one of the SysOp's settings.
struct SettingOption {
  const char* name;
  // A pointer to member lets one loop in TakeOption store whichever setting the name selects.
  std::string DriverSettings::*field;
};
// A new row is at once accepted by KnownOption and stored by TakeOption; limits on its value need
// a check of their own there.
constexpr SettingOption SettingOptions[] = {
    {"--line", &DriverSettings::Line},       {"--telnet", &DriverSettings::Telnet},
    {"--console", &DriverSettings::Console}, {"--charset", &DriverSettings::Charset},
    {"--keys", &DriverSettings::Keys},       {"--log", &DriverSettings::Log},
    {"--output", &DriverSettings::Output},
};

bool KnownOption(const std::string& option) {
  if (option == "-d" || option == "-n" || option == "--drop-file" || option == "--name")
    return true;
  for (const SettingOption& s : SettingOptions) {
    if (option == s.name) return true;
  }
  return false;
}

// One option and its value; false with `err` for a bad value.
bool TakeOption(const std::string& option, const std::string& value, bool* nodeGiven,
                DoorCommand* command, std::string* err) {
  if (option == "-d") {
    if (!DosDirectoryExists(value)) {
      *err = "-d " + value + ": no such directory";
      return false;
    }
    command->dropDir = value;
    return true;
  }
  if (option == "-n") {
    int node = 0;
    // Nodes count from 1: DORINFO0.DEF is node 10's, as DOS hosts name it.
    if (!WholeNumberText(value, &node) || node < 1) {
      *err = "-n " + value + ": a node number is a whole number from 1";
      return false;
    }
    command->node = node;
    *nodeGiven = true;
    return true;
  }
  if (option == "--name") {
    if (value != "real" && value != "handle") {
      *err = "--name " + value + ": real or handle";
      return false;
    }
    command->names = value == "handle" ? CallerNames::Handle : CallerNames::Real;
    return true;
  }
  if (option == "--drop-file") {
    std::string dir, name;
    SplitPath(value, &dir, &name);
    DropFileType type;
    if (!DropFileTypeOfName(name, &type)) {
      *err = "--drop-file " + value + ": the name is none of DOOR32.SYS, DOOR.SYS, DORINFO*.DEF";
      return false;
    }
    // The name has only been matched against the known kinds; whether the file exists is not
    // tested here.
    command->dropFile = value;
    return true;
  }
  for (const SettingOption& s : SettingOptions) {
    if (option != s.name) continue;
    if (value.empty()) {
      *err = option + " needs a value";
      return false;
    }
    if (option == "--telnet" && value != "0" && value != "1") {
      *err = "--telnet " + value + ": 1 (the caller's telnet connection) or 0";
      return false;
    }
    // An empty result from CharsetWord marks a word it does not know. The setting itself is stored
    // as typed, not as the word returned; keys and output work the same way.
    if (option == "--charset" && CharsetWord(value).empty()) {
      *err = "--charset " + value + ": cp437, utf-8 or auto";
      return false;
    }
    if (option == "--keys" && KeysWord(value).empty()) {
      *err = "--keys " + value + ": charset or either";
      return false;
    }
    if (option == "--output" && OutputWord(value).empty()) {
      *err = "--output " + value + ": exact, compact or auto";
      return false;
    }
    command->settings.*s.field = value;
  }
  // A name that matches nothing also ends here as a success, which is why KnownOption must be
  // asked first.
  return true;
}

}  // namespace

// The directory loses its closing slash except at the root: "bbs/door.sys" gives "bbs",
// "/door.sys" gives "/", and a bare "door.sys" gives ".".
void SplitPath(const std::string& path, std::string* dir, std::string* name) {
  std::string d = DosDirOf(path);
  *dir = d.empty() ? "." : d == "/" ? d : d.substr(0, d.size() - 1);
  *name = DosBaseOf(path);
}

bool ParseDoorArguments(const std::vector<std::string>& args, DoorCommand* command,
                        std::string* err) {
  *command = DoorCommand{};
  size_t i = 0;
  // The path may hold blanks, which split it into several arguments; the
  // first argument is the path whatever it looks like, a leading dash too.
  for (; i < args.size() && (i == 0 || args[i].empty() || args[i][0] != '-'); ++i) {
    // Arguments are rejoined with one blank each: "my", "bbs", "-n", "2" give the path "my bbs"
    // and leave -n for the option loop.
    if (i > 0) command->args += ' ';
    command->args += args[i];
  }
  bool nodeGiven = false;
  for (; i < args.size(); ++i) {
    std::string option = args[i];
    if (option[0] != '-') {
      *err = "unexpected argument " + option;
      return false;
    }
    std::string value;
    size_t equals = option.find('=');
    // Only long options split at "=", and at the first one, so a value may hold more of them.
    // "-d=x" stays whole and is refused as unknown.
    bool joined = option.rfind("--", 0) == 0 && equals != std::string::npos;
    if (joined) {
      value = option.substr(equals + 1);
      option.resize(equals);
    }
    if (!KnownOption(option)) {
      *err = "unknown option " + option;
      return false;
    }
    if (!joined) {
      if (i + 1 >= args.size()) {
        *err = option + " needs a value";
        return false;
      }
      // The next argument is the value even when it starts with a dash.
      value = args[++i];
    }
    if (!TakeOption(option, value, &nodeGiven, command, err)) return false;
  }
  if (!command->dropFile.empty() && !command->dropDir.empty()) {
    *err = "-d and --drop-file: the drop file's directory is the one of its path";
    return false;
  }
  std::string dir, name;
  SplitPath(command->dropFile, &dir, &name);
  DropFileType type;
  // A DORINFO name supplies the node only when -n was absent. The flag records that, since the
  // node's value alone could not tell a given number from the default.
  if (!nodeGiven && DropFileTypeOfName(name, &type) && type == DropFileType::Dorinfo) {
    command->node = DorinfoNodeOfName(name);
  }
  return true;
}
