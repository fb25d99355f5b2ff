#pragma once
// Program-wide state that every test must leave as it found it (the installed
// link, the device object, the main window, the prompts, the clock, the decimal
// separator). Each library's state is read by a probe compiled into the suites
// that link that library (see zel_test_suite), so this part needs none of them.
#include <functional>
#include <string>

namespace testenv {

// Registers one piece of state under a name for the failure text; Read gives
// its value as text, compared before and after every test and test suite.
// Meant for objects at namespace scope in the probe files.
class StateProbe {
public:
    StateProbe(const char* What, std::function<std::string()> Read);
};

// "null" or the address: a pointer is compared, never followed, since a leaky
// test may leave it dangling.
std::string PointerText(const void* P);

// Adds the listener that fails a test (or a test suite, for what its set-up
// and tear-down leave) whose state differs at its end. Call after
// InitGoogleTest.
void InstallStateListener();

} // namespace testenv
