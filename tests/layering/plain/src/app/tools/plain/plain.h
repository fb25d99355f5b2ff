#pragma once
#include "app/roles.h"
