/*
 * Finds free page names by trial: each candidate is tested against the current names without
 * regard to letter case and stepped until none matches. NewPageName steps a number, CopyPageName
 * steps a suffix through CopySuffixed. PageNameFault is a separate check of form only and knows
 * nothing of the other pages.
 */
#include "app/tools/scenario/page_names.h"
#include "device/scenario_file.h"
#include <QRegularExpression>

bool PageNameTaken(const QStringList& Names, const QString& Name)
{
    return Names.contains(Name, Qt::CaseInsensitive);
}

QString NewPageName(const QStringList& Names)
{
    QString name = QStringLiteral("Page1");
    while (PageNameTaken(Names, name)) {
        bool ok = false;
        const int n = name.mid(4).toInt(&ok);
        name = ok ? QStringLiteral("Page") + QString::number(n + 1) : QStringLiteral("Page1");
    }
    return name;
}

QString CopySuffixed(const QString& Name)
{
    // The digits may be missing or too long for a qint64; both fail to convert and give 2, so "X
    // ()" becomes "X (2)".
    static const QRegularExpression numbered(QStringLiteral("^(.*)\\((\\d*)\\)$"));
    const QRegularExpressionMatch m = numbered.match(Name);
    if (!m.hasMatch()) return Name + QStringLiteral(" (1)");
    bool ok = false;
    const qint64 n = m.captured(2).toLongLong(&ok);
    return m.captured(1) + QLatin1Char('(') + QString::number(ok ? n + 1 : 2) + QLatin1Char(')');
}

QString CopyPageName(const QStringList& Names, const QString& Name)
{
    QString n = CopySuffixed(Name);
    while (PageNameTaken(Names, n)) n = CopySuffixed(n);
    return n;
}

QString PageNameFault(const QString& Name)
{
    if (Name.contains(QLatin1Char('[')) || Name.contains(QLatin1Char(']')) || Name.startsWith(QLatin1Char(';'))
        || Name.compare(SceInfoSection, Qt::CaseInsensitive) == 0)
        return QStringLiteral("Page name \"") + Name + QStringLiteral("\" cannot be used in a scenario file!");
    return QString();
}
