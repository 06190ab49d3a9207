/*
 * Lists, downloads and removes the voices of a catalogue for the command line. Every command loads
 * the catalogue first, which also removes stale downloads, then asks InstalledVoices for the
 * voice's state in the same voices folder before acting. The listing goes to standard output,
 * while warnings, progress and results go to standard error, so the listing can be piped. Failures
 * leave as exceptions whose text the caller prints.
 */
#include "CatalogueCommand.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

#include "CatalogueSource.h"
#include "DownloadedFiles.h"
#include "InstalledVoices.h"
#include "SizeText.h"
#include "VoiceDownload.h"
#include "VoiceInstaller.h"

namespace Vexlora {

using namespace Catalogue;

namespace {

QString voicesFolder() { return QFile::decodeName(QByteArray::fromStdString(Engine::userVoicesFolder())); }

// A catalogue warning is printed but does not stop the command, which goes on with whatever
// catalogue was loaded.
LoadedCatalogue loadCatalogue(const CatalogueSettings& settings) {
  LoadedCatalogue loaded = CatalogueSource::load(settings);
  if (!loaded.warning.isEmpty()) std::fprintf(stderr, "vexlora-say: %s\n", loaded.warning.toUtf8().constData());
  DownloadedFiles::removeStale(voicesFolder(), loaded.catalogue);
  return loaded;
}

// Both callers keep their LoadedCatalogue in a local for as long as they use the returned
// reference, because the voice is looked up in it, not copied here.
const CatalogueVoice& voiceNamed(const VoiceCatalogue& catalogue, const QString& id) {
  const CatalogueVoice* voice = catalogue.find(id);
  if (!voice) throw std::runtime_error(CatalogueCommand::tr("语音目录里没有“%1”（--catalogue 列出全部）").arg(id).toStdString());
  return *voice;
}

}  // namespace

void CatalogueCommand::list() {
  const LoadedCatalogue loaded = loadCatalogue(CatalogueSettings::load());
  const InstalledVoices installed(voicesFolder());
  QTextStream out(stdout);
  for (const CatalogueVoice& voice : loaded.catalogue.voices()) {
    const VoiceState state = installed.state(voice);
    QString stateText = InstalledVoices::stateText(state);
    if (state == VoiceState::Partial) {
      // Whole percent, rounded down: 50 of 200 bytes gives 25. The qMax keeps a listed size of 0
      // from dividing by zero.
      stateText += QStringLiteral(" %1%").arg(installed.partialBytes(voice) * 100 / qMax<qint64>(1, voice.downloadBytes));
    }
    out << voice.id << '\t' << voice.name << '\t' << voice.languageNames() << '\t' << SizeText::bytes(voice.downloadBytes)
        << '\t' << stateText << '\n';
  }
}

void CatalogueCommand::download(const QString& id) {
  CatalogueSettings settings = CatalogueSettings::load();
  // The override comes before problem(), so an unusable --mirror is refused just like an unusable
  // setting.
  if (!mirrorBase_.isEmpty()) settings.mirrorBase = mirrorBase_;
  if (const QString problem = settings.problem(); !problem.isEmpty()) throw std::runtime_error(problem.toStdString());
  const LoadedCatalogue loaded = loadCatalogue(settings);
  const CatalogueVoice& voice = voiceNamed(loaded.catalogue, id);
  if (InstalledVoices(voicesFolder()).state(voice) == VoiceState::Installed) {
    throw std::runtime_error(CatalogueCommand::tr("“%1”已经安装").arg(id).toStdString());
  }
  QNetworkAccessManager network;
  DownloadOptions options;
  options.mirrorBase = settings.mirrorBase;
  // Test servers shorten the waits; a person never needs to.
  if (qEnvironmentVariableIsSet("VEXLORA_DOWNLOAD_RETRY_MS")) {
    // One delay takes the place of the default ones; a value that is not an integer reads as 0.
    options.retryDelaysMs = {qEnvironmentVariableIntValue("VEXLORA_DOWNLOAD_RETRY_MS")};
  }
  VoiceDownload job(voice, voicesFolder(), &network, options);
  const bool terminal = ::isatty(STDERR_FILENO);
  // Starting at -10 lets the first report through even at 0%. When standard error is not a
  // terminal, 0 is printed, 9 is held back and 10 is printed, so a log gets a line per ten percent
  // or more.
  int lastPercent = -10;
  QObject::connect(&job, &VoiceDownload::progressed, [&] {
    const int percent = int(job.received() * 100 / qMax<qint64>(1, job.total()));
    if (!terminal && percent < lastPercent + 10) return;
    lastPercent = percent;
    const QString line = CatalogueCommand::tr("下载“%1”：%2% %3 %4").arg(voice.name).arg(percent).arg(
        SizeText::speed(job.bytesPerSecond()), SizeText::timeLeft(job.secondsLeft()));
    // On a terminal the line is rewritten in place: \r goes back to its start and \033[K erases
    // what a longer earlier line left behind.
    std::fprintf(stderr, terminal ? "\r%s\033[K" : "%s\n", line.toUtf8().constData());
  });
  QObject::connect(&job, &VoiceDownload::stateChanged, [&](VoiceDownload::State state) {
    if (state == VoiceDownload::State::Installing) {
      // The progress line on a terminal has no line end yet, so one is written first.
      std::fprintf(stderr, "%s%s\n", terminal ? "\n" : "", tr("正在校验并安装…").toUtf8().constData());
    }
  });
  QEventLoop loop;
  QObject::connect(&job, &VoiceDownload::installed, &loop, &QEventLoop::quit);
  QObject::connect(&job, &VoiceDownload::failed, &loop, &QEventLoop::quit);
  job.start();
  // start() may already have left the Downloading state. A quit() sent before exec() has no
  // effect, so entering the loop then could wait for a signal that has already gone by.
  if (job.state() == VoiceDownload::State::Downloading) loop.exec();
  // Both signals only end the loop; the job's state tells success from failure.
  if (job.state() != VoiceDownload::State::Installed) {
    throw std::runtime_error(job.errorMessage().toStdString());
  }
  std::fprintf(stderr, "%s\n", tr("已安装到“%1”").arg(QDir::toNativeSeparators(job.installedFolder())).toUtf8().constData());
}

void CatalogueCommand::remove(const QString& id) {
  const LoadedCatalogue loaded = loadCatalogue(CatalogueSettings::load());
  const CatalogueVoice& voice = voiceNamed(loaded.catalogue, id);
  const InstalledVoices installed(voicesFolder());
  // A partial download is dropped here, yet the command still ends with the “not installed” error,
  // since no installed voice was removed.
  if (installed.state(voice) == VoiceState::NotInstalled || installed.state(voice) == VoiceState::Partial) {
    DownloadedFiles(voicesFolder(), voice.id).remove();
    throw std::runtime_error(CatalogueCommand::tr("“%1”没有安装").arg(id).toStdString());
  }
  const qint64 freed = installed.remove(voice);
  std::fprintf(stderr, "%s\n", tr("已删除“%1”，释放了 %2").arg(voice.name, SizeText::bytes(freed)).toUtf8().constData());
}

}  // namespace Vexlora
