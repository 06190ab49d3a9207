// What the catalogue tests share: the model host (catalogue_server.py on
// 127.0.0.1, started here and stopped with the fixture), the tiny voice's
// archive it serves, and catalogue files pointing at it.
#pragma once

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Builds a voice archive in a temporary folder, serves it from a child Python process and writes
// the JSON that describes it. Call setUp() first: it fills the served folder, starts the host and
// learns the port that url() and log() put in their addresses. A test then composes its catalogue
// inside out, passing url() results to file(), file entries to voice(), voices to catalogue(), and
// that JSON to writeCatalogue(), which returns a path. A failing step in setUp() leaves its reason
// in the public error string and returns false.
class CatalogueFixture {
 public:
  // Builds vits-tiny-zh.tar.bz2 (the tiny voice plus `noiseBytes` of random
  // bytes, so that a transfer has a middle to drop in) and starts the host.
  bool setUp(qint64 noiseBytes = 300000) {
    if (!dir.isValid()) return fail("no temporary folder");
    served = dir.path() + "/served";
    QDir().mkpath(served);
    const QString source = dir.path() + "/source";
    if (!run("/usr/bin/python3", {VEXLORA_TINY_VOICE_SCRIPT, source + "/vits-tiny-zh", "--language", "Chinese"})) return false;
    QFile noise(source + "/vits-tiny-zh/noise.bin");
    if (!noise.open(QIODevice::WriteOnly)) return fail("noise.bin");
    QByteArray bytes(noiseBytes, Qt::Uninitialized);
    // Random bytes hardly compress, so the bzip2 archive stays about as large as the noise.
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(QRandomGenerator::global()->generate());
    noise.write(bytes);
    // Closing flushes the buffered bytes to disk before tar, a separate process, reads the file.
    noise.close();
    // With -C the archive's entries start at vits-tiny-zh/ instead of carrying the temporary path.
    if (!run("tar", {"-cjf", served + "/vits-tiny-zh.tar.bz2", "-C", source, "vits-tiny-zh"})) return false;
    server.setProgram("/usr/bin/python3");
    server.setArguments({VEXLORA_CATALOGUE_SERVER, served});
    server.start();
    // One ten-second limit covers the whole wait, since output may arrive before a full line does.
    QDeadlineTimer deadline(10000);
    while (!server.canReadLine() && !deadline.hasExpired()) server.waitForReadyRead(int(deadline.remainingTime()));
    // The host's first output line is its port; an absent or non-numeric line converts to 0, which
    // counts as a failed start.
    port = server.readLine().trimmed().toInt();
    return port > 0 || fail("catalogue_server.py did not start: " + server.readAllStandardError());
  }
  ~CatalogueFixture() {
    // The host must be gone before the members are destroyed, because dir then deletes the folder
    // it serves from.
    server.kill();
    server.waitForFinished();
  }

  QString url(const QString& kind, const QString& name = "vits-tiny-zh.tar.bz2") const {
    return QStringLiteral("http://127.0.0.1:%1/%2/%3").arg(port).arg(kind, name);
  }
  QByteArray archive() const {
    QFile f(served + "/vits-tiny-zh.tar.bz2");
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  // A file entry for a served file: its real size and sha256 unless given.
  QJsonObject file(const QStringList& urls, const QString& name = "vits-tiny-zh.tar.bz2", qint64 bytes = -1,
                   const QByteArray& sha256 = {}) const {
    QFile f(served + "/" + name);
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();
    return QJsonObject{{"name", name},
                       {"urls", QJsonArray::fromStringList(urls)},
                       {"bytes", bytes < 0 ? data.size() : bytes},
                       {"sha256", QString::fromLatin1(sha256.isEmpty()
                                                          ? QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex()
                                                          : sha256)}};
  }
  static QJsonObject voice(const QJsonArray& files, const QString& id = "vits-tiny-zh", qint64 installedBytes = 400000) {
    return QJsonObject{{"id", id}, {"name", "小测试"}, {"languages", QJsonArray{"zh"}}, {"speakers", 1},
                       {"downloadBytes", 310000}, {"installedBytes", installedBytes}, {"licence", "MIT"},
                       {"quality", "测试用"}, {"files", files}};
  }
  static QByteArray catalogue(const QJsonArray& voices, int version = 100) {
    return QJsonDocument(QJsonObject{{"format", 1}, {"version", version}, {"voices", voices}}).toJson();
  }
  QString writeCatalogue(const QByteArray& json) const {
    // The path is the same on each call, so a later catalogue replaces the earlier one.
    const QString path = dir.path() + "/catalogue.json";
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(json);
    return path;
  }
  // The requests the host saw: [path, Range header or null].
  QJsonArray log() const {
    QProcess curl;
    curl.start("/usr/bin/python3", {"-c", QStringLiteral("import urllib.request;print(urllib.request.urlopen("
                                                         "'http://127.0.0.1:%1/log').read().decode())").arg(port)});
    curl.waitForFinished(10000);
    // Output that isn't JSON parses to a null document, and so yields an empty array.
    return QJsonDocument::fromJson(curl.readAllStandardOutput()).array();
  }

  static QString listing(const QString& folder) {
    QStringList names;
    // Hidden entries and subfolders count too, so an empty result means nothing at all was left
    // behind.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder).relativeFilePath(it.next());
    // Directory iteration has no fixed order; sorting makes the string comparable.
    names.sort();
    return names.join(' ');
  }

  QTemporaryDir dir;
  QString served;
  QProcess server;
  int port = 0;

 private:
  bool run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (p.waitForFinished(60000) && p.exitCode() == 0) return true;
    return fail(program + " " + args.join(' ') + ": " + p.readAllStandardError());
  }
  // Returning false lets callers record the reason and leave in one statement.
  bool fail(const QString& why) {
    error = why;
    return false;
  }

 public:
  QString error;
};
