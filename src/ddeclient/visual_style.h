#pragma once
// The monitor's look: a slate-grey classic theme over the Fusion style.
#include <QString>

inline const QString SlateClassicoStyle = QStringLiteral("Slate Classico");

// Applies the named style to the running application; false (and nothing
// changed) for a style this program does not carry.
bool TrySetStyle(const QString& Name);
