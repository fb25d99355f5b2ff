#include "app/tools/families.h"
#include "app/tools/bad/bad.h"
#include "app/tools/good/good.h"
#include "app/tools/ping/ping.h"
