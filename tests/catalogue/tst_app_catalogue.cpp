// The voice catalogue in the real window on the test X server: opened from
// the menu and from the voice chooser's last entry without any modal box; a
// voice downloaded from the local model host through a dropped connection
// ends up chosen and speaking; removing the chosen voice falls back to
// 普通话; 取消 leaves nothing; a failed download names the host and the
// mirror setting; a damaged catalogue file is reported and the shipped one
// is listed. The person's answers are scripted.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "CatalogueFixture.h"
#include "CatalogueSettings.h"
#include "CatalogueSource.h"
#include "FormStart.h"
#include "ScriptedDialogs.h"
#include "SpeechLib_TLB.h"
#include "Unit1.h"
#include "VoiceCatalogueDialog.h"
#include "VoiceChooser.h"
#include "VoiceDownload.h"
#include "VoiceWaits.h"

using Vexlora::VoiceCatalogueDialog;
using Vexlora::Catalogue::VoiceDownload;

namespace {

QAction* menuItem(TForm1& form, const QString& text) {
  for (QAction* item : form.N11->actions())
    if (item->text() == text) return item;
  return nullptr;
}

VoiceCatalogueDialog* catalogueWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<VoiceCatalogueDialog*>(w); d && d->isVisible()) return d;
  return nullptr;
}

QPushButton* buttonOf(VoiceCatalogueDialog* d, const char* name) { return d->findChild<QPushButton*>(QLatin1String(name)); }
QString messageOf(VoiceCatalogueDialog* d) { return d->findChild<QLabel*>("CatalogueMessage")->text(); }

}  // namespace

class AppCatalogueTest : public QObject {
  Q_OBJECT

  CatalogueFixture host_;
  QTemporaryDir home_;

  QString voices() const { return home_.path() + "/data/vexlora/voices"; }
  void useCatalogue(const QString& kind) {
    qputenv("VEXLORA_VOICE_CATALOGUE",
            QFile::encodeName(host_.writeCatalogue(CatalogueFixture::catalogue({CatalogueFixture::voice({host_.file({host_.url(kind)})})}))));
  }
  VoiceCatalogueDialog* openFromMenu(TForm1& form) {
    QAction* item = menuItem(form, "下载自然语音…");
    if (!item) return nullptr;
    item->trigger();
    return catalogueWindow();
  }

 private slots:
  void initTestCase() {
    QVERIFY2(host_.setUp(), qPrintable(host_.error));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.path() + "/data"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(home_.path() + "/no-system-voices"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + "/config"));
  }
  void cleanup() {
    QDir(voices()).removeRecursively();
    qunsetenv("VEXLORA_VOICE_CATALOGUE");
  }

  // Menu item after 安装语音包…, and the chooser's last entry: both open the
  // catalogue, nothing modal, and the chooser keeps showing a voice.
  void opensWithoutAModalBox() {
    useCatalogue("files");
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<QAction*> items = form.N11->actions();
    QVERIFY(items.indexOf(menuItem(form, "下载自然语音…")) > items.indexOf(menuItem(form, "安装语音包…")));
    QVERIFY(!catalogueWindow());  // nothing at start-up

    QComboBox* chooser = form.ComboBox1;
    const int last = chooser->count() - 1;
    QCOMPARE(chooser->itemText(last), "下载自然语音…");
    QCOMPARE(TestSupport::listedVoices(*form.SpVoice1).Count(), last);
    chooser->setCurrentIndex(2);
    chooser->setCurrentIndex(last);
    QCOMPARE(chooser->currentIndex(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(catalogueWindow(), 5000);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(catalogueWindow()->findChild<QTableWidget*>("VoiceTable")->item(0, 7)->text(), "未安装");
    catalogueWindow()->close();
  }

  // 下载 through a dropped connection: the voice is chosen and speaks;
  // 删除 of the chosen voice frees its space and brings 普通话 back.
  void downloadChooseSpeakRemove() {
    useCatalogue("drop");
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    VoiceCatalogueDialog* catalogue = openFromMenu(form);
    QVERIFY(catalogue);
    catalogue->select("vits-tiny-zh");
    QVERIFY(buttonOf(catalogue, "DownloadButton")->isEnabled());
    QTest::mouseClick(buttonOf(catalogue, "DownloadButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(form.ComboBox1->currentText() == "中文 (VITS)", 30000);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
    QCOMPARE(form.SpVoice1->Voice().Id(), "neural:vits-tiny-zh:0");
    QVERIFY(messageOf(catalogue).contains("已安装"));
    // A natural voice is there now: the chooser no longer offers the catalogue.
    QVERIFY(!Vexlora::VoiceChooser::isCatalogueEntry(form.ComboBox1, form.ComboBox1->count() - 1));
    QCOMPARE(form.ComboBox1->count(), TestSupport::listedVoices(*form.SpVoice1).Count());
    QVERIFY(buttonOf(catalogue, "PreviewButton")->isEnabled());

    TSpFileStream stream;
    stream.Format().setType(22);
    const QString wave = home_.path() + "/tiny.wav";
    stream.Open(wave);
    form.SpVoice1->setAudioOutputStream(&stream);
    form.SpVoice1->Speak("你好世界。", SVSFlagsAsync);
    QVERIFY(TestSupport::waitUntilDone(*form.SpVoice1, 30000));
    stream.Close();
    form.SpVoice1->setAudioOutputStream(nullptr);
    QVERIFY(QFileInfo(wave).size() > 44 + 2 * 16000 / 10);

    dialogs.answerQuestion("删除");
    QTest::mouseClick(buttonOf(catalogue, "RemoveButton"), Qt::LeftButton);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join('\n')));
    QVERIFY2(messageOf(catalogue).contains("释放了"), qPrintable(messageOf(catalogue)));
    QVERIFY(!QFileInfo::exists(voices() + "/vits-tiny-zh"));
    // The restarted engine lists the voices again a moment later.
    QTRY_COMPARE_WITH_TIMEOUT(form.ComboBox1->currentText(), "普通话 (eSpeak NG)", 20000);
    QCOMPARE(form.SpVoice1->Voice().Id(), "mandarin");
    QCOMPARE(form.ComboBox1->findText("中文 (VITS)"), -1);
    // Only the built-in voices again: the entry is back, once, at the end.
    QVERIFY(Vexlora::VoiceChooser::isCatalogueEntry(form.ComboBox1, form.ComboBox1->count() - 1));
    QCOMPARE(form.ComboBox1->findText("下载自然语音…"), form.ComboBox1->count() - 1);
  }

  void cancelLeavesNothing() {
    useCatalogue("slow");
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    VoiceCatalogueDialog* catalogue = openFromMenu(form);
    catalogue->select("vits-tiny-zh");
    QTest::mouseClick(buttonOf(catalogue, "DownloadButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(catalogue->download("vits-tiny-zh") && catalogue->download("vits-tiny-zh")->received() > 20000, 10000);
    QTest::mouseClick(buttonOf(catalogue, "CancelDownloadButton"), Qt::LeftButton);
    QCOMPARE(CatalogueFixture::listing(voices()), QString());
    QCOMPARE(catalogue->findChild<QTableWidget*>("VoiceTable")->item(0, 7)->text(), "未安装");
    QVERIFY(dialogs.errors.isEmpty());
  }

  void failureNamesHostAndMirror() {
    useCatalogue("missing");
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    VoiceCatalogueDialog* catalogue = openFromMenu(form);
    catalogue->select("vits-tiny-zh");
    QTest::mouseClick(buttonOf(catalogue, "DownloadButton"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialogs.errors.isEmpty(), 10000);
    QVERIFY2(dialogs.errors[0].contains("127.0.0.1") && dialogs.errors[0].contains("镜像"), qPrintable(dialogs.errors[0]));
    QCOMPARE(CatalogueFixture::listing(voices()), QString());
  }

  // 目录地址 in the settings: a newer catalogue fetched from it is checked
  // before it replaces the shipped one, and kept for later starts. One cut
  // short, or well-formed JSON that breaks the catalogue's rules, is refused
  // with the host and the reason, and the catalogue in use stays.
  void fetchesANewerCatalogueAndRefusesABadOne() {
    using Vexlora::Catalogue::CatalogueSettings;
    using Vexlora::Catalogue::CatalogueSource;
    const QString fetched = CatalogueSource::fetchedFile();
    const auto serve = [&](const QString& name, const QByteArray& bytes) {
      QFile f(host_.served + "/" + name);
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    const QJsonArray voices{CatalogueFixture::voice({host_.file({host_.url("files")})}, "vits-fetched-zh")};
    QVERIFY(serve("newer.json", CatalogueFixture::catalogue(voices, 1000)));
    QVERIFY(serve("cut.json", CatalogueFixture::catalogue(voices, 1001).left(60)));
    QVERIFY(serve("no-files.json", CatalogueFixture::catalogue({CatalogueFixture::voice({}, "vits-nofiles-zh")}, 1002)));
    CatalogueSettings settings;
    settings.updateUrl = host_.url("files", "cut.json");
    settings.save();
    const auto forget = qScopeGuard([&] {
      QFile::remove(fetched);
      QFile::remove(CatalogueSettings::defaultFile());
    });

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    VoiceCatalogueDialog* catalogue = openFromMenu(form);
    QVERIFY(catalogue);
    auto* table = catalogue->findChild<QTableWidget*>("VoiceTable");
    const auto firstVoice = [&] { return table->item(0, 0)->data(Qt::UserRole).toString(); };
    for (const char* bad : {"cut.json", "no-files.json"}) {
      if (QString(bad) != "cut.json") {
        catalogue->findChild<QLineEdit*>("CatalogueUrlEdit")->setText(host_.url("files", bad));
        QTest::mouseClick(buttonOf(catalogue, "SaveSettingsButton"), Qt::LeftButton);
      }
      QTRY_VERIFY2_WITH_TIMEOUT(messageOf(catalogue).contains("无法使用"), qPrintable(messageOf(catalogue)), 10000);
      QVERIFY2(messageOf(catalogue).contains("127.0.0.1") && messageOf(catalogue).contains("仍使用现有的目录"),
               qPrintable(messageOf(catalogue)));
      QCOMPARE(firstVoice(), "vits-melo-tts-zh_en");
      QVERIFY2(!QFileInfo::exists(fetched), bad);
    }
    QVERIFY2(messageOf(catalogue).contains("应有 1 到 8 个文件"), qPrintable(messageOf(catalogue)));  // the rule it broke

    catalogue->findChild<QLineEdit*>("CatalogueUrlEdit")->setText(host_.url("files", "newer.json"));
    QTest::mouseClick(buttonOf(catalogue, "SaveSettingsButton"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(firstVoice(), QString("vits-fetched-zh"), 10000);
    QVERIFY(dialogs.errors.isEmpty());
    // A later start uses it without fetching it again.
    const auto later = CatalogueSource::load(CatalogueSettings::load());
    QCOMPARE(later.catalogue.version(), 1000);
    QCOMPARE(later.origin, fetched);
  }

  void damagedCatalogueReported() {
    qputenv("VEXLORA_VOICE_CATALOGUE", QFile::encodeName(host_.writeCatalogue("{\"format\":1,\"voices\":[{")));
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    VoiceCatalogueDialog* catalogue = openFromMenu(form);
    QVERIFY2(messageOf(catalogue).contains("已改用程序自带的语音目录"), qPrintable(messageOf(catalogue)));
    auto* table = catalogue->findChild<QTableWidget*>("VoiceTable");
    QVERIFY(table->rowCount() >= 5);
    QCOMPARE(table->item(0, 0)->data(Qt::UserRole).toString(), "vits-melo-tts-zh_en");
  }
};

QTEST_MAIN(AppCatalogueTest)
#include "tst_app_catalogue.moc"
