/*
 * Includes headers by rooted and relative paths; main just returns 0.
 */
#include "high/x.h"
#include "side/y.h"
#include "../../bench/bench_main.h"
int main() { return 0; }
