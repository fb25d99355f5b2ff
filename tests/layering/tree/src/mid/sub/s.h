#pragma once
#include "build_version.h"
