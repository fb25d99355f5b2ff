#include "app/tools/pong/pong.h"
#include "app/tools/ping/ping.h"
