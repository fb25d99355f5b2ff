/*
 * Defines f, which returns 0, below project and standard includes.
 */
#include "low/a.h"
#include <vector>
#include "high/x.h"
int f() { return 0; }
