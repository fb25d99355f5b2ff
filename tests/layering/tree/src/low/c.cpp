#include "b.h"
#include "../high/x.h"
#include "mid/m.h"
#include <mid/m.h>
#include "../../tests/support/helper.h"
#include <QString>
