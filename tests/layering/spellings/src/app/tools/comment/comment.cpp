#include /* the window */ "app/main_form.h"
/* before */ #include "app/main_form.h"
# /* between */ include "app/main_form.h"
#include "app/main_form.h" /* after */
