// The scripted stand-in for the engine (vexlora-fake-engine, built beside
// the test programs): where it is, the script the next engine start plays,
// and what the program sent it.
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class FakeEngineScript {
 public:
  static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-fake-engine"); }

  // The script for the engines started from now on, with a fresh log.
  void play(const QString& text) {
    log_ = dir_.filePath(QStringLiteral("engine-%1.log").arg(++run_));
    qputenv("VEXLORA_FAKE_ENGINE_LOG", QFile::encodeName(log_));
    qputenv("VEXLORA_FAKE_ENGINE_SCRIPT", text.toUtf8());
  }

  // The lines the fake engine logged: its starts and the frames it received.
  QStringList log() const {
    QFile file(log_);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private:
  QTemporaryDir dir_;
  int run_ = 0;
  QString log_;
};
