// The profile fixture of the coordinator tests; it lives in tests/support, shared with the
// folders above the coordinator.
#pragma once

#include "support/CoordinatorTest.h"
