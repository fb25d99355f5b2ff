#include "app/main_form.h"
#include "app/tools/families.h"
