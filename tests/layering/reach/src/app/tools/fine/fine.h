#pragma once
#include "app/main_roles.h"
class QObject;
// Given its roles at registration: no cast takes them.
void RegisterFine(TMainItems&, TRunControl&);
class TFine {
public:
    void Run(TRunControl&) const;
    virtual void Items(TMainItems&) noexcept;
    int MyOwnerName = 0;
    TRunControl::TReceived Seen;
};
