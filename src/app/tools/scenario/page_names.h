#pragma once
// Names of the scenario window's pages: unique without regard to letter case,
// and never one that would break the scenario file's sections.
#include <QString>
#include <QStringList>

bool PageNameTaken(const QStringList& Names, const QString& Name);
// "Page1", or the next "Page<n>" that is free.
QString NewPageName(const QStringList& Names);
// One step of the copy suffix: "X (n)" becomes "X (n+1)", any other name gets " (1)".
QString CopySuffixed(const QString& Name);
// The first free copy name of Name.
QString CopyPageName(const QStringList& Names, const QString& Name);
// Empty when Name can head a section of its own; else the error text. Refused:
// '[' or ']' anywhere, a leading ';', and the info section's name in any case.
QString PageNameFault(const QString& Name);
