#pragma once
// a circle inside one family is its own affair
#include "app/tools/good/good.h"
