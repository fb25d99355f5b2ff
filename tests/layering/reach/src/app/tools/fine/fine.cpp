/*
 * Casts to a nested type, a widget and a number, and reaches settings and FormMngr without
 * casting.
 */
#include "fine.h"
#include "app/form_mngr.h"
#include <QWidget>
void Fine(QObject* O, long L, TSharedSettings& S, void* Received)
{
    auto& r = *static_cast<TRunControl::TReceived*>(Received);
    auto* w = qobject_cast<QWidget*>(O);
    const int n = static_cast<int>(L);
    auto& same = S;
    TFormMngr* m = &FormMngr;
}
