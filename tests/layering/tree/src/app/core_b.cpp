#include "app/core_b.h"
#include "app/core_a.h"
