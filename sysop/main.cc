// swsysop: the SysOp's maintenance program for the Swapola data files.

#include <string>

#include "sysop/frame.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  SysopMain(commandLine);
}
