#pragma once
// The two command lines both programs answer before anything else: --help
// and --version, each alone, to standard output.

/// When the command line is exactly "--help" or "--version": writes `usage`,
/// or "PROGRAM VERSION" and a line end, to standard output, sets `*status`
/// (ExitOrderly, or ExitFailure when the output could not be written) and
/// returns true. False, with nothing written, for every other command line.
bool AnswerHelpOrVersion(int argc, char** argv, const char* program, const char* version,
                         const char* usage, int* status);
