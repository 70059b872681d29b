// swsysop: the SysOp's maintenance program for the Swapola data files.

#include <string>

#include "platform/log.h"
#include "sysop/frame.h"

int main(int argc, char** argv) {
  LogOpen("swsysop");
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  SysopMain(commandLine);
}
