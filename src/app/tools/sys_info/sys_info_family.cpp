/*
 * Hands the window manager three callbacks for tfSysInfo: one builds and shows the window, the
 * others write and read its setup.
 */
#include "app/tools/sys_info/sys_info_family.h"
#include "app/form_mngr.h"
#include "app/tools/sys_info/sys_info_form.h"

void RegisterSysInfoFamily(const TToolHost& Host)
{
    // Host is captured by value, so the callback does not hang on the caller's reference.
    Host.Forms->RegisterKind(tfSysInfo, {[Host](QWidget*) {
                                          auto* w = new TSysInfoForm(Host);
                                          w->show();
                                          return static_cast<QWidget*>(w);
                                      },
                                      [](QWidget* W, TIniFile& Ini) {
                                          // A widget of another class casts to null and is
                                          // skipped.
                                          if (auto* f = qobject_cast<TSysInfoForm*>(W)) f->WriteStp(Ini);
                                      },
                                      [](QWidget* W, TIniFile& Ini) {
                                          if (auto* f = qobject_cast<TSysInfoForm*>(W)) f->ReadStp(Ini);
                                      }});
}
