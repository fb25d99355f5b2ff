/*
 * Goes through casts in several spellings, run-time checked, static, C-style and reinterpreting,
 * to the role types and to QWidget.
 */
#include "app/main_roles.h"
#include "app/role_cast.h"
void Cast(TMainItems& Items, void* P, QWidget* W)
{
    auto* run = dynamic_cast<TRunControl*>(&Items);
    const auto& same = static_cast<const TMainItems&>(Items);
    auto* raw = (TRunControl*)P;
    auto* widget = dynamic_cast<QWidget*>(W);
    auto shared = std::dynamic_pointer_cast<QWidget>(W);
    auto* via = reinterpret_cast< ::TSharedSettings*>(P);
}
