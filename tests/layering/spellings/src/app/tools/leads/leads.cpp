#include "app/tools/leads/leads.h"
#include "app/form_alias_deeper.h"
