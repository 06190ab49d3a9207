// Media keys through MPRIS: the real window on a real session bus (ctest
// runs this under dbus-run-session), driven as a desktop's media controls
// drive it, by method calls and property reads that go through the bus
// daemon on a connection of their own. PlayPause starts the reading (heard
// on the test sink) and pauses it; Next jumps to the next chapter; the
// properties follow and are announced with PropertiesChanged. On the test X
// server when DISPLAY is set.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ChapterPanel.h"
#include "FormStart.h"
#include "MediaKeys.h"
#include "ReadingSession.h"
#include "ReadingState.h"
#include "ScriptedDialogs.h"
#include "SoundServer.h"
#include "Unit1.h"
#include "WavFile.h"

namespace {

const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

QString chapter(const QString& title, int sentences) {
  QString text = title + u'\n';
  for (int i = 1; i <= sentences; ++i) text += QStringLiteral("这是%1里的第%2句话。").arg(title.left(3)).arg(i);
  return text + u'\n';
}

// A client of the player as a desktop applet is: its own connection to the
// session bus, so every call and every signal passes the bus daemon.
// Calls are asynchronous and waited for with the event loop running, since
// the window answering them runs on this thread.
class MprisClient : public QObject {
  Q_OBJECT
 public:
  explicit MprisClient(const QString& service)
      : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("mpris-client"))),
        service_(service) {
    bus_.connect(service_, Vexlora::MediaKeys::kObjectPath, kProperties, QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
  }
  ~MprisClient() override { QDBusConnection::disconnectFromBus(QStringLiteral("mpris-client")); }

  bool connected() const { return bus_.isConnected(); }

  QString call(const QString& method, const QString& interface = kPlayer) {
    return wait(bus_.asyncCall(QDBusMessage::createMethodCall(service_, Vexlora::MediaKeys::kObjectPath, interface, method)))
        .errorMessage();
  }

  QVariant property(const QString& name, const QString& interface = kPlayer) {
    QDBusMessage get =
        QDBusMessage::createMethodCall(service_, Vexlora::MediaKeys::kObjectPath, kProperties, QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = wait(bus_.asyncCall(get));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
  }

  // Every PropertiesChanged of the player received so far, merged.
  QVariantMap changes;
  int changeCount = 0;

 public slots:
  void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface != kPlayer) return;
    for (auto it = changed.begin(); it != changed.end(); ++it) changes.insert(it.key(), it.value());
    ++changeCount;
  }

 private:
  static QDBusMessage wait(QDBusPendingCall pending) {
    // Unanswered within the time: the reply is an error that says so.
    (void)QTest::qWaitFor([&] { return pending.isFinished(); }, 10000);
    return pending.reply();
  }

  QDBusConnection bus_;
  QString service_;
};

// The metadata as a client reads it: a{sv} arrives as a QDBusArgument.
QVariantMap metadataOf(const QVariant& value) {
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
  return value.toMap();
}

}  // namespace

class AppMediaKeysTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus: run under dbus-run-session");
  }

  void keysDriveTheReadingAndThePropertiesFollow() {
    REQUIRE_SOUND_SERVER();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("夜航.txt"));
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write((chapter(QStringLiteral("第一章 出港"), 40) + chapter(QStringLiteral("第二章 夜雾"), 40) +
                  chapter(QStringLiteral("第三章 靠岸"), 3))
                     .toUtf8());
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    QVERIFY(AppTest::waitUntilStarted(form, dialogs));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.openFile(path);
    const Vexlora::BookChapters chapters = form.chapterPanel()->chapters();
    QCOMPARE(chapters.size(), 3);

    const auto* keys = form.findChild<Vexlora::MediaKeys*>();
    QVERIFY(keys);
    QVERIFY2(keys->serviceName().startsWith(QStringLiteral("org.mpris.MediaPlayer2.vexlora")),
             qPrintable(keys->serviceName()));
    MprisClient client(keys->serviceName());
    QVERIFY(client.connected());
    QCOMPARE(client.property(QStringLiteral("Identity"), QStringLiteral("org.mpris.MediaPlayer2")).toString(),
             QStringLiteral("Vexlora"));
    QCOMPARE(client.property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Stopped"));
    QCOMPARE(client.property(QStringLiteral("CanGoNext")).toBool(), true);
    QCOMPARE(client.property(QStringLiteral("CanGoPrevious")).toBool(), true);
    const QVariantMap before = metadataOf(client.property(QStringLiteral("Metadata")));
    QCOMPARE(before.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("夜航"));
    QCOMPARE(before.value(QStringLiteral("xesam:trackNumber")).toInt(), 1);

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("heard.wav"));
    QProcess recorder;
    QVERIFY2(TestSupport::startRecordingSink(recorder, recording), "parecord did not start");

    // PlayPause from rest reads from the caret, the start of the text.
    QCOMPARE(client.call(QStringLiteral("PlayPause")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() > 8, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(client.changes.value(QStringLiteral("PlaybackStatus")).toString(),
                              QStringLiteral("Playing"), 5000);
    QCOMPARE(client.property(QStringLiteral("PlaybackStatus")).toString(), QStringLiteral("Playing"));
    QVERIFY(form.session()->lastHeardPosition() < chapters[1].position);

    // Next: the reading goes on from the second chapter, which becomes the track.
    QCOMPARE(client.call(QStringLiteral("Next")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() >= chapters[1].position, 20000);
    QVERIFY(form.session()->lastHeardPosition() < chapters[2].position);
    QTRY_COMPARE_WITH_TIMEOUT(
        metadataOf(client.changes.value(QStringLiteral("Metadata"))).value(QStringLiteral("xesam:trackNumber")).toInt(),
        2, 5000);
    QVERIFY(form.readingState()->isReading());

    // PlayPause again pauses; Play resumes the same reading.
    QCOMPARE(client.call(QStringLiteral("PlayPause")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(form.readingState()->isPaused(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(client.changes.value(QStringLiteral("PlaybackStatus")).toString(),
                              QStringLiteral("Paused"), 5000);
    const int pausedAt = form.session()->lastHeardPosition();
    QCOMPARE(client.call(QStringLiteral("Play")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(client.changes.value(QStringLiteral("PlaybackStatus")).toString(),
                              QStringLiteral("Playing"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() > pausedAt, 10000);
    QVERIFY(form.session()->lastHeardPosition() < chapters[2].position);

    QCOMPARE(client.call(QStringLiteral("Stop")), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!form.readingState()->isReading(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(client.changes.value(QStringLiteral("PlaybackStatus")).toString(),
                              QStringLiteral("Stopped"), 5000);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));
    const TestSupport::WavInfo wav = TestSupport::readWav(recording);
    QVERIFY(wav.valid());
    QVERIFY2(wav.activeSeconds >= 0.5, qPrintable(QStringLiteral("heard %1 s").arg(wav.activeSeconds)));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }
};

QTEST_MAIN(AppMediaKeysTest)
#include "tst_app_media_keys.moc"
