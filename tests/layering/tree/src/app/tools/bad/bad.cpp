#include "app/tools/bad/bad.h"
#include "app/main_form.h"
