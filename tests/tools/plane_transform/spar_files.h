#pragma once
// The S-parameter files the transform tests load, written into a test's folder.
#include "support/test_env.h"
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString WriteSparFile(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes)
{
    const QString p = Dir.filePath(Name);
    EXPECT_TRUE(testenv::writeFile(p, Bytes));
    return p;
}

// Two rows, 1 and 3 GHz, a matched through line with S11 of 0.1 and 0.3.
inline QString GoodSparFile(const QTemporaryDir& Dir)
{
    return WriteSparFile(Dir, "good.txt", "*INFO=two rows\r\n# MHZ S11.RE S11.IM S21.RE S21.IM S22.RE S22.IM\r\n"
                                          "1000 0.1 0 1 0 0 0\r\n3000 0.3 0 1 0 0 0\r\nEND\r\n");
}
