#pragma once
#include "app/main_roles.h"
#include "app/tools/good/inner.h"
