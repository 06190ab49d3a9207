// The window while the voice catalogue downloads and installs a 300 MB voice
// from a local HTTP server (tests/catalogue/catalogue_server.py): how late the
// window's thread answers a 10 ms timer throughout (goal: within 50 ms), and
// its resident memory before, at the peak and after (goal: flat — the
// download is streamed, never held). Runs on any Qt platform (offscreen too).
// Arguments: SERVER_SCRIPT TINY_VOICE_SCRIPT [MEGABYTES]
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Unit1.h"
#include "UserDialogs.h"
#include "VoiceCatalogueDialog.h"

#include "ResidentMemory.h"

namespace {

class NoDialogs : public Vexlora::UserDialogs {
 public:
  QString lastError;
  std::optional<QString> getOpenFileName(QWidget*, const Vexlora::FileDialogRequest&) override { return {}; }
  std::optional<QString> getSaveFileName(QWidget*, const Vexlora::FileDialogRequest&) override { return {}; }
  int question(QWidget*, const QString&, const QStringList& answers) override { return int(answers.size()) - 1; }
  void message(QWidget*, const QString&) override {}
  void error(QWidget*, const QString& text) override { lastError = text; }
};


double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(600000) && p.exitCode() == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SERVER_SCRIPT TINY_VOICE_SCRIPT [MEGABYTES]\n", argv[0]);
    return 2;
  }
  const qint64 megabytes = argc > 3 ? QByteArray(argv[3]).toLongLong() : 300;
  QTemporaryDir dir;
  const QString served = dir.path() + "/served", source = dir.path() + "/source";
  QDir().mkpath(served);
  if (!run("/usr/bin/python3", {argv[2], source + "/vits-bench-zh", "--language", "Chinese"})) return 1;
  {
    QFile noise(source + "/vits-bench-zh/noise.bin");
    noise.open(QIODevice::WriteOnly);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < megabytes; ++i) {
      QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
      noise.write(block);
    }
  }
  const QString archive = served + "/vits-bench-zh.tar";
  if (!run("tar", {"-cf", archive, "-C", source, "vits-bench-zh"})) return 1;
  QDir(source).removeRecursively();
  QFile archiveFile(archive);
  archiveFile.open(QIODevice::ReadOnly);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&archiveFile);

  QProcess server;
  server.start("/usr/bin/python3", {argv[1], served});
  server.waitForReadyRead(10000);
  const int port = server.readLine().trimmed().toInt();
  const QString url = QStringLiteral("http://127.0.0.1:%1/files/vits-bench-zh.tar").arg(port);
  const QJsonObject file{{"name", "vits-bench-zh.tar"}, {"urls", QJsonArray{url}}, {"bytes", archiveFile.size()},
                         {"sha256", QString::fromLatin1(hash.result().toHex())}};
  const QJsonObject voice{{"id", "vits-bench-zh"}, {"name", "基准"}, {"languages", QJsonArray{"zh"}}, {"speakers", 1},
                          {"downloadBytes", archiveFile.size()}, {"installedBytes", archiveFile.size()}, {"licence", "MIT"},
                          {"quality", ""}, {"files", QJsonArray{file}}};
  QFile catalogue(dir.path() + "/catalogue.json");
  catalogue.open(QIODevice::WriteOnly);
  catalogue.write(QJsonDocument(QJsonObject{{"format", 1}, {"version", 100}, {"voices", QJsonArray{voice}}}).toJson());
  catalogue.close();
  qputenv("VEXLORA_VOICE_CATALOGUE", QFile::encodeName(catalogue.fileName()));
  qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + "/data"));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));

  NoDialogs dialogs;
  TForm1 form(dialogs);
  form.show();
  QCoreApplication::processEvents();
  QAction* item = form.findChild<QAction*>("VoiceCatalogueItem");
  item->trigger();
  auto* window = form.findChild<Vexlora::VoiceCatalogueDialog*>();
  window->select("vits-bench-zh");
  const long before = residentKb();
  long peak = before;

  // The window's thread: a 10 ms timer, and how late each tick comes.
  std::vector<double> late;
  double worstAt = 0, worstLate = -1;  // when the latest answer came, seconds from the click
  // The window thread's own CPU time during the latest wait: close to the
  // wait itself when the thread was busy, near zero when it was ready but
  // other processes had the cores (a loaded machine).
  double worstBusy = 0, cpuBefore = threadCpuMs();
  QElapsedTimer clock, total;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    late.push_back(std::max(0.0, double(clock.nsecsElapsed()) / 1e6 - 10.0));
    const double cpuNow = threadCpuMs();
    if (late.back() > worstLate) {
      worstLate = late.back();
      worstAt = total.elapsed() / 1000.0;
      worstBusy = cpuNow - cpuBefore;
    }
    cpuBefore = cpuNow;
    clock.restart();
    peak = std::max(peak, residentKb());
  });
  // Done when the new voice is the chosen one (the chooser is refilled with
  // its signals blocked: looked at, not listened to).
  bool done = false;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] { done = done || form.ComboBox1->currentText().contains("VITS"); });
  look.start(50);
  clock.start();
  total.start();
  tick.start(10);
  window->findChild<QPushButton*>("DownloadButton")->click();
  while (!done && dialogs.lastError.isEmpty() && total.elapsed() < 600000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  tick.stop();
  const double seconds = total.elapsed() / 1000.0;
  server.kill();
  server.waitForFinished();
  if (!done) {
    std::fprintf(stderr, "download failed: %s\n", qPrintable(dialogs.lastError));
    return 1;
  }
  std::sort(late.begin(), late.end());
  const double p99 = late.empty() ? 0 : late[late.size() * 99 / 100];
  const double worst = late.empty() ? 0 : late.back();
  std::printf("download and install of %lld MB from 127.0.0.1: %.1f s (%.0f MB/s)\n", megabytes, seconds, megabytes / seconds);
  std::printf("window thread, late answers to a 10 ms timer: 99th percentile %.1f ms, worst %.1f ms (%.1f s after the click; "
              "the thread itself ran %.1f ms of it) over %zu ticks, %zu over 50 ms (goal: every one within 50 ms)\n",
              p99, worst, worstAt, worstBusy, late.size(),
              std::size_t(std::count_if(late.begin(), late.end(), [](double ms) { return ms > 50; })));
  std::printf("resident memory: %ld MB before, %ld MB at the peak, %ld MB after (goal: flat, growth %+ld MB)\n", before / 1024,
              peak / 1024, residentKb() / 1024, (peak - before) / 1024);
  return worst <= 50 ? 0 : 3;
}
