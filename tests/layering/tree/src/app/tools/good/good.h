#pragma once
#include "app/main_window.h"
#include "app/tools/good/inner.h"
