#include \
    "app/main_form.h"
#inc\
lude "app/main_form.h"
