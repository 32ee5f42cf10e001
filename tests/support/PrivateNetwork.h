// A network of the test program's own: a network namespace holding only its loopback, so the
// fixed ports the program under test listens on are free whatever else runs on the machine,
// and two runs at once never meet on a port.
#pragma once

#include <string>

namespace PrivateNetwork {

// Moves this process into a new network namespace with its loopback up: directly where it may
// (the superuser), else inside a user namespace of its own that keeps its user and group.
// A namespace is entered by one thread alone, so this runs before anything starts a thread.
// False, with the reason, where the machine allows neither.
bool Enter(std::string& reason);

// Whether this process is in a network of its own, and why not when it is not.
bool Entered();
const std::string& WhyNot();

// Called by the test main first thing: enters, or keeps the reason for the tests to give.
void EnterAtStart();

} // namespace PrivateNetwork
