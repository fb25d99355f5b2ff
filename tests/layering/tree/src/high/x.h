#pragma once
#include "low/a.h"
#include "mid/m.h"

  #  include "side/y.h"
