#pragma once
// The names of the files both programs work on, in their current directory.
// Names are matched ignoring letter case: an existing SWAPOLA.DAT is the item
// file; a file made new gets the spelling here.

constexpr const char* ItemFileName = "Swapola.Dat";
constexpr const char* MessageFileName = "Swapola.Msg";
/// The old contents of whichever data file was last rewritten by a removal.
constexpr const char* ScratchFileName = "Swapola.$$$";
/// The old ads of a purge that was cut short. The purges here never write it
/// (they rewrite through the scratch file); one found is the SysOp's to sort out.
constexpr const char* PurgeFileName = "Swapola.Tmp";
