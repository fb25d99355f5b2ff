#include "app/core_a.h"
#include "app/core_b.h"
