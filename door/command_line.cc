#include "door/command_line.h"

#include "common/numbers.h"
#include "platform/dos.h"

bool ParseDoorArguments(const std::vector<std::string>& args, DoorCommand* command,
                        std::string* err) {
  *command = DoorCommand{};
  size_t i = 0;
  // The path may hold blanks, which split it into several arguments; the
  // first argument is the path whatever it looks like, a leading dash too.
  for (; i < args.size() && (i == 0 || args[i].empty() || args[i][0] != '-'); ++i) {
    if (i > 0) command->args += ' ';
    command->args += args[i];
  }
  for (; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option != "-d" && option != "-n") {
      *err = option[0] == '-' ? "unknown option " + option : "unexpected argument " + option;
      return false;
    }
    if (i + 1 >= args.size()) {
      *err = option + " needs a value";
      return false;
    }
    const std::string& value = args[++i];
    if (option == "-d") {
      if (!DosDirectoryExists(value)) {
        *err = "-d " + value + ": no such directory";
        return false;
      }
      command->dropDir = value;
      continue;
    }
    int node = 0;
    if (!WholeNumberText(value, &node) || node < 1) {
      *err = "-n " + value + ": a node number is a whole number from 1";
      return false;
    }
    command->node = node;
  }
  return true;
}
