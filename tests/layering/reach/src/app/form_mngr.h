/*
 * Shares one global widget pointer among its includers, null until set.
 */
#pragma once
class QWidget;
struct TFormMngr {
    QWidget* MyOwner = nullptr;
};
extern TFormMngr FormMngr;
