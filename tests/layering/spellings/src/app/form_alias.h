#pragma once
#include "app/main_form.h"
