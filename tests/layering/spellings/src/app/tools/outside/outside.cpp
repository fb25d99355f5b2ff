#include "../../../../stash/form.h"
