#include "high/x.h"
#include "side/y.h"
int main() { return 0; }
