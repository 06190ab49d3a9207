// Whole files in tests: their bytes, and putting bytes into one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace TestSupport {

// The file's bytes; "<missing>" when it cannot be read, so that a
// comparison with what it should hold fails visibly.
inline QByteArray fileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes the bytes as the whole file; the test fails when it cannot.
inline void putFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
  QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace TestSupport
