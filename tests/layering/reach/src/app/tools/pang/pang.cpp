/*
 * Pang passes on Pong's result; app/bridge.h has to bring the declaration.
 */
#include "app/bridge.h"
int Pang() { return Pong(); }
