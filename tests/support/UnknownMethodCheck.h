#pragma once
// Every test program fails when a name sent by name reached an object that does not know it:
// such a send raises an error that a test may never look at, so the test main checks the names
// that missed after each test and fails the run on any.

namespace kb::test {

// Installs the listener that names each test that sent an unknown name.
void installUnknownMethodCheck();
// The program's exit code: result, or 1 when any test sent an unknown name.
int unknownMethodCheckResult(int result);

}  // namespace kb::test
