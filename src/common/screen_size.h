#pragma once
// The size of the primary screen, which window places and sizes are clamped to.
#include <QSize>

// 1024 x 768 where the platform has no screen.
QSize ScreenSize();
