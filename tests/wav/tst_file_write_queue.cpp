// A file stream's writing on its own thread: what is handed over is written
// in order and completed under the target's name; a file dropped, given up
// or whose stream goes away never leaves anything half-written under that
// name; a write error or a completion that fails comes back once, queued,
// with its message.
#include <QDir>
#include <QScopeGuard>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "WavFile.h"
#include "FileWriteQueue.h"
#include "AudioFormat.h"
#include "SoundFileStream.h"
#include "WavFileWriter.h"

#include <sndfile.h>
#include <sys/mount.h>

#include <atomic>
#include <cmath>
#include <memory>

using Vexlora::AudioFormat;
using Vexlora::FileWriteQueue;
using Vexlora::SoundFileStream;
using Vexlora::WavFileWriter;

namespace {

// Frames of a sound file, or -1 when it is not one.
sf_count_t framesOf(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!file) return -1;
  sf_close(file);
  return info.frames;
}

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kOld("the earlier file, which must survive\n");

// A folder holding out.wav with kOld, and a stream writing over it.
struct Fixture {
  QTemporaryDir dir;
  QString target = dir.filePath("out.wav");
  std::unique_ptr<SoundFileStream> stream = std::make_unique<SoundFileStream>();

  Fixture() {
    QFile old(target);
    if (old.open(QIODevice::WriteOnly)) old.write(kOld);
    // 22050 Hz mono: no resampling, exact frame counts
    stream->open(target, AudioFormat::ofCode(22), {});
  }
  FileWriteQueue& queue() { return stream->writeQueue(); }
  // `blocks` of 0.1 s handed to the thread; returns the frames handed over.
  sf_count_t handOver(int blocks) {
    const auto block = TestSupport::tone(22050, 0.1);
    for (int i = 0; i < blocks; ++i) queue().write(block, 22050);
    return sf_count_t(block.size()) * blocks;
  }
};

}  // namespace

class TestFileWriteQueue : public QObject {
  Q_OBJECT

 private slots:
  // Blocks handed over come back as progress, all written, and complete()
  // puts the whole file under its name before it reports.
  void writesInOrderAndCompletes() {
    Fixture f;
    const sf_count_t frames = f.handOver(50);
    QSignalSpy completed(&f.queue(), &FileWriteQueue::completed);
    f.queue().complete();
    QVERIFY(!f.stream->isOpen());
    QVERIFY(completed.wait(20000));
    QCOMPARE(completed.at(0).at(0).toBool(), true);
    QCOMPARE(completed.at(0).at(1).toString(), QString());
    QCOMPARE(f.queue().pendingBytes(), std::int64_t(0));
    QCOMPARE(f.queue().writtenBytes(), std::uint64_t(frames) * 2);
    QCOMPARE(framesOf(f.target), frames);
    QCOMPARE(filesIn(f.dir.path()), QStringList{"out.wav"});
    f.stream->close();  // nothing left to do
  }

  // A completion given up and the completion of the next file on the same
  // queue each report under their own ticket, in order: a listener waiting
  // for the second is not misled by the late outcome of the first.
  void eachCompletionReportsItsOwnTicket() {
    Fixture f;
    f.handOver(100);
    QSignalSpy completed(&f.queue(), &FileWriteQueue::completed);
    const quint64 first = f.queue().complete();
    f.stream->discard();
    f.stream->open(f.dir.filePath("second.wav"), AudioFormat::ofCode(22), {});
    f.handOver(5);
    const quint64 second = f.queue().complete();
    QVERIFY(first != 0 && second != 0 && first != second);
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 20000);
    QCOMPARE(completed.at(0).at(2).value<quint64>(), first);
    QCOMPARE(completed.at(1).at(2).value<quint64>(), second);
    QCOMPARE(completed.at(1).at(0).toBool(), true);
    QCOMPARE(framesOf(f.dir.filePath("second.wav")), sf_count_t(5 * 2205));
    QCOMPARE(f.queue().complete(), quint64(0));  // no file: nothing to wait for
  }

  // However the file ends while its blocks are still being written, the
  // name holds either the earlier file or the complete new one, and no
  // temporary file is left once the stream is gone.
  void endingWhileWritingNeverHalfWrites_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("mayBeComplete");
    QTest::addColumn<bool>("mustBeComplete");
    QTest::newRow("discard") << "discard" << false << false;
    QTest::newRow("stream destroyed") << "destroy" << false << false;
    QTest::newRow("opened again") << "reopen" << false << false;
    QTest::newRow("completion, then stream destroyed") << "complete-destroy" << true << true;
    QTest::newRow("completion given up") << "complete-discard" << true << false;
  }
  void endingWhileWritingNeverHalfWrites() {
    QFETCH(QString, ending);
    QFETCH(bool, mayBeComplete);
    QFETCH(bool, mustBeComplete);
    Fixture f;
    const sf_count_t frames = f.handOver(200);
    if (ending == "discard") {
      f.stream->discard();
    } else if (ending == "reopen") {
      f.stream->open(f.dir.filePath("other.wav"), AudioFormat::ofCode(22), {});
    } else if (ending == "complete-discard") {
      f.queue().complete();
      f.stream->discard();
    } else if (ending == "complete-destroy") {
      f.queue().complete();
    }
    f.stream.reset();  // joins the thread
    const QByteArray now = bytesOf(f.target);
    const bool complete = now != kOld;
    if (complete) QCOMPARE(framesOf(f.target), frames);
    QVERIFY(complete ? mayBeComplete : !mustBeComplete);
    // A file opened again is dropped with the stream too.
    QCOMPARE(filesIn(f.dir.path()), QStringList{"out.wav"});
  }

  // The completion checks whether it was given up before the data goes to
  // disk and before the rename: then nothing takes the name.
  void completionGivenUpLeavesTheTarget() {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.wav");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(kOld);
    old.close();
    const AudioFormat& format = AudioFormat::ofCode(22);
    WavFileWriter writer(target, format);
    const auto samples = TestSupport::tone(22050, 0.2);
    writer.write(samples.data(), samples.size(), 22050);
    const std::atomic<bool> abandoned{true};
    QVERIFY(!writer.commitUnless(abandoned));
    QVERIFY(!writer.isOpen());
    QCOMPARE(bytesOf(target), kOld);
    QCOMPARE(filesIn(dir.path()), QStringList{"out.wav"});

    WavFileWriter wanted(target, format);
    wanted.write(samples.data(), samples.size(), 22050);
    QVERIFY(wanted.commitUnless(std::atomic<bool>{false}));
    QCOMPARE(framesOf(target), sf_count_t(samples.size()));
  }

  // A full disk while the thread writes: the message comes back once as
  // writeFailed, the temporary file is gone, later blocks are dropped, and
  // completing afterwards reports the same failure without touching the
  // earlier file.
  void writeErrorOnTheThreadComesBackOnce() {
    QTemporaryDir dir;
    if (::mount("tmpfs", QFile::encodeName(dir.path()).constData(), "tmpfs", 0, "size=64k") != 0)
      QSKIP("cannot mount a small tmpfs here (needs root)");
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH); });
    const QString target = dir.filePath("满.wav");
    {
      QFile old(target);
      QVERIFY(old.open(QIODevice::WriteOnly));
      old.write(kOld);
    }
    SoundFileStream stream;
    stream.open(target, AudioFormat::ofCode(35), {});  // 176 KB a second: full within the first second
    FileWriteQueue& queue = stream.writeQueue();
    QSignalSpy failed(&queue, &FileWriteQueue::writeFailed);
    QSignalSpy completed(&queue, &FileWriteQueue::completed);
    const auto block = TestSupport::tone(22050, 0.1);
    for (int i = 0; i < 30; ++i) queue.write(block, 22050);
    queue.complete();
    QVERIFY(completed.wait(20000));
    QCOMPARE(failed.size(), 1);
    const QString message = failed.at(0).at(0).toString();
    QVERIFY2(message.startsWith(QStringLiteral("写入文件“%1”失败：").arg(target)), qPrintable(message));
    QCOMPARE(completed.at(0).at(0).toBool(), false);
    QCOMPARE(completed.at(0).at(1).toString(), message);
    QCOMPARE(queue.pendingBytes(), std::int64_t(0));
    QCOMPARE(bytesOf(target), kOld);
    QCOMPARE(filesIn(dir.path()), QStringList{"满.wav"});
  }
};

QTEST_GUILESS_MAIN(TestFileWriteQueue)
#include "tst_file_write_queue.moc"
