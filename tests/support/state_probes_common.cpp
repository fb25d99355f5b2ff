// The common library's program-wide state, for the state listener.
#include "common/format.h"
#include "common/prompts.h"
#include "support/state_listener.h"

namespace {

const testenv::StateProbe kPrompts("the prompts", [] { return testenv::PointerText(&CurrentPrompts()); });

const testenv::StateProbe kDecimalSeparator("the decimal separator", [] {
    return QStringLiteral("'%1'").arg(DecimalSeparator()).toStdString();
});

} // namespace
