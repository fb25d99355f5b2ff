#pragma once
#include "app/tools/pong/pong.h"
