#pragma once
#include "app/bridge.h"
