/*
 * Reads FormMngr.MyOwner twice, plainly and through a dynamic_cast to TRunControl.
 */
#include "app/form_mngr.h"
#include "app/main_roles.h"
void Owner()
{
    QWidget* window = FormMngr.MyOwner;
    auto* run = dynamic_cast<TRunControl *>(FormMngr.MyOwner);
}
