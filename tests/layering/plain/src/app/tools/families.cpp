#include "app/main_form.h"
#include "app/form_alias.h"
#include "app/tools/plain/plain.h"
