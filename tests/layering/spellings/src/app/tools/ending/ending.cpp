#include "app/tools/ending/ending.inc"
