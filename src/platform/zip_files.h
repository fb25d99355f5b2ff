#pragma once
// Packs files into a zip archive (deflated entries, standard zip format) on libzip.
#include <QString>
#include <QStringList>
#include <cstdint>

// The archive could not be created, written or closed.
inline constexpr int32_t ZipWriteFailed = -2;

// Files: the files to pack, each stored under its own name without folder.
// ZipName: the archive; its extension becomes "zip". An existing archive is
// replaced only by a complete new one. Returns -1 for an empty list (nothing is
// created), ZipWriteFailed when the archive could not be written or when two
// different files have the same name (Error, when given, says why; the old
// archive stays), else the number of listed files that did not exist and were
// left out (when none exists, nothing is written).
int32_t ZipFiles(const QStringList& Files, const QString& ZipName, QString* Error = nullptr);
