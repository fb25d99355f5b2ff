/*
 * Joins two otherwise unrelated bases, so one object plays both roles.
 */
#pragma once
#include "app/main_roles.h"
class TForm1 : public TMainItems, public TRunControl {};
