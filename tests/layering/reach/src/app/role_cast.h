/*
 * Crosses from one base to its sibling, giving null without it.
 */
#pragma once
#include "app/main_roles.h"
inline TRunControl* RunOf(TMainItems& I) { return dynamic_cast<TRunControl*>(&I); }
