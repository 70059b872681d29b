#pragma once
// The orderly way back to the BBS: the closing screen.

/// The closing screen, the scratch file deleted, ReturnToBbs.
[[noreturn]] void QuitToBbs();
