#pragma once
#include "low/a.h"
#include "mid/sub/s.h"
#include <helper.h>
