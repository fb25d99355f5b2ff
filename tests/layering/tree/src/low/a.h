#pragma once
// unlike #include "high/x.h", a comment
#include "low/b.h"
