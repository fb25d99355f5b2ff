#include "app/tools/plain/plain.h" // its own header
#  include <vector>
#include<app/roles.h>
#include "version.h"
// A comment may speak of #include "app/main_form.h", or of # and include.
#if __has_include(<vector>)
#endif
#define ZEL_TWICE(X) \
    X;               \
    X
