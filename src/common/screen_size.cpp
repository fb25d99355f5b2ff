#include "common/screen_size.h"
#include <QGuiApplication>
#include <QScreen>

QSize ScreenSize()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}
