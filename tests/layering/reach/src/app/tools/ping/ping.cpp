/*
 * Ping passes on Pong's result, declared by way of app/bridge_deeper.h.
 */
#include "app/bridge_deeper.h"
int Ping() { return Pong(); }
