#include "app/tools/tool_families.h"

void RegisterToolFamilies(TForm1& F)
{
    // One call per family, in the order their items should be bound; none of the
    // tool windows is part of this program yet.
    (void)F;
}
