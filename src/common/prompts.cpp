#include "common/prompts.h"
#include "common/qt_prompts.h"
#include <QCoreApplication>

namespace {
Prompts* g_current = nullptr;

Prompts& QtDefault()
{
    static QtPrompts qt;
    return qt;
}
} // namespace

QString MsgKindCaption(MsgKind Kind)
{
    switch (Kind) {
    case MsgKind::Warning: return QStringLiteral("Warning");
    case MsgKind::Error: return QStringLiteral("Error");
    case MsgKind::Information: return QStringLiteral("Information");
    case MsgKind::Confirmation: return QStringLiteral("Confirm");
    case MsgKind::Custom: break;
    }
    return QCoreApplication::applicationName();
}

QString StripAccel(const QString& Caption)
{
    QString r;
    r.reserve(Caption.size());
    for (qsizetype i = 0; i < Caption.size(); ++i) {
        if (Caption[i] == QLatin1Char('&')) {
            if (i + 1 < Caption.size() && Caption[i + 1] == QLatin1Char('&')) {
                r += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        r += Caption[i];
    }
    return r;
}

Prompts& CurrentPrompts()
{
    return g_current ? *g_current : QtDefault();
}

Prompts* SetCurrentPrompts(Prompts* P)
{
    Prompts* prev = g_current ? g_current : &QtDefault();
    g_current = (P == &QtDefault()) ? nullptr : P;
    return prev;
}

void ShowMessage(const QString& Text)
{
    CurrentPrompts().MessageDlg(QCoreApplication::applicationName(), Text, MsgKind::Information,
                                {BtnOK}, 0);
}

void ErrorBox(const QString& Caption, const QString& Text)
{
    CurrentPrompts().MessageDlg(Caption, Text, MsgKind::Error, {BtnOK}, 0);
}

QFont DefaultDlgFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}
