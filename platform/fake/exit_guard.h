#pragma once
// Makes a unit test that ends the program in the middle fail: the door ends a
// visit with exit status 0, which would otherwise pass for a finished test.

/// Installs the guard once; the fake driver's and clock's resets call it.
void FakeExitGuardInstall();
