#pragma once
#include "high/x.h"
