#include <string>

#include "door/startup.h"
#include "platform/log.h"

int main(int argc, char** argv) {
  LogOpen("swapola");
  std::string args;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) args += ' ';
    args += argv[i];
  }
  RunDoor(args);
}
