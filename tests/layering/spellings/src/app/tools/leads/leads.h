#pragma once
#include "app/form_alias.h"
