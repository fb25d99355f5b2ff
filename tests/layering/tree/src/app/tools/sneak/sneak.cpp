#include "../../main_form.h"
#include <app/main_form.h>
