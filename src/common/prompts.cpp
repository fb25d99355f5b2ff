/*
 * Keeps the prompts object in force and the list of windows that own boxes, and sends the message
 * shorthands through that object. CurrentPrompts falls back to one shared QtPrompts while nothing
 * else is installed. BoxParent picks a parent from the owner list and Qt's active windows;
 * AddBoxOwner and RemoveBoxOwner maintain the list and are meant to be called in pairs, as
 * ScopedBoxOwner does.
 */
#include "common/prompts.h"
#include "common/qt_prompts.h"
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace {
Prompts* g_current = nullptr;
// The box owners in the order they came, the last the one in front.
std::vector<QPointer<QWidget>> g_owners;

// True when W was opened over Owner (Owner is among its parents).
bool OpenedOver(const QWidget* W, const QWidget* Owner)
{
    // The walk starts at the parent, so a window does not count as opened over itself.
    for (const QWidget* p = W ? W->parentWidget() : nullptr; p; p = p->parentWidget())
        if (p == Owner) return true;
    return false;
}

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
            // A doubled mark yields one '&' and its partner is skipped; a single mark is dropped,
            // even at the end.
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
    // The default is stored as null, so passing back the pointer returned here restores the
    // earlier state, also when that was the default.
    g_current = (P == &QtDefault()) ? nullptr : P;
    return prev;
}

QWidget* BoxParent()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    QWidget* owner = nullptr;
    // Newest first; hidden windows and deleted ones, whose QPointer has become null, are passed
    // over.
    for (auto it = g_owners.rbegin(); it != g_owners.rend() && !owner; ++it)
        if (*it && (*it)->isVisible()) owner = *it;
    QWidget* modal = QApplication::activeModalWidget();
    // A modal dialog opened over the owner stands in front of it and gets the box; an unrelated
    // modal dialog does not displace the owner.
    if (owner && !(modal && OpenedOver(modal, owner))) return owner;
    if (modal) return modal;
    return QApplication::activeWindow();
}

void AddBoxOwner(QWidget* W)
{
    // Entries of deleted windows are purged here. The same window may be listed several times, one
    // entry for each call.
    g_owners.erase(std::remove(g_owners.begin(), g_owners.end(), nullptr), g_owners.end());
    if (W) g_owners.emplace_back(W);
}

void RemoveBoxOwner(QWidget* W)
{
    // The last entry of W goes: a guard ends before the one that was made before it.
    for (auto it = g_owners.end(); it != g_owners.begin();) {
        --it;
        if (*it == W) {
            g_owners.erase(it);
            return;
        }
    }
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
