// Includes one header through a macro, then with %:, the digraph for #.
#define ZEL_FORM "app/main_form.h"
#include ZEL_FORM
%:include "app/main_form.h"
