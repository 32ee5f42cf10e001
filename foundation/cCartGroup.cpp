// One split group's shared definition: a record without operations.
#include "foundation/cCartGroup.h"
