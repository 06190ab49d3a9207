// New, Open and Save of the text area, the About message and the web links.
#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <memory>

#include "VexloraVersion.h"
#include "ChineseQtTranslations.h"
#include "FormStart.h"
#include "QtUserDialogs.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"

namespace {

// The file is closed when the function returns, so the bytes are on disk before the window opens
// it. A failed QVERIFY leaves only this helper, not the test that called it, though the test is
// marked as failed.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A file that cannot be opened reads as empty, so a comparison with expected text fails for it
// without a separate check.
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the addresses the window hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Kept in order of arrival and with repeats, since the tests compare both.
  QList<QUrl> urls;
 public slots:
  // Qt calls this by its name, given as the string "open" to setUrlHandler. It must remain a slot
  // taking a QUrl, and renaming it would break the tests only at run time.
  void open(const QUrl& url) { urls << url; }
};

}  // namespace

// The forms here get an engine path that does not exist, as nothing in these tests is spoken. The
// folder is shared by all tests of the class, so a file written by one is still there for the
// next, and missing.txt must never be created.
class AppDocumentTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;

 private slots:
  // Runs once before the tests; if it fails, Qt Test runs none of them.
  void initTestCase() { QVERIFY(dir_.isValid()); }

  // Open decodes by the byte-order mark; Save writes the whole text back in
  // that encoding, with its mark, and with the file's kind of line break.
  void openThenSaveKeepsTheEncoding_data() {
    // The column names and types must match the QFETCH lines of the test below.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("UTF-8 with mark, LF breaks")
        << QByteArray("\xEF\xBB\xBF中国\n人") << "中国\n人" << QByteArray("\xEF\xBB\xBF中国\n人");
    // The length is given because the data contains zero bytes, and without it QByteArray would
    // stop at the first one. The memo holds a single \n where the file has CR and LF, and saving
    // must bring the pair back.
    QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFE\x2D\x4E\x0D\x00\x0A\x00\x41\x00", 10) << "中\nA"
                                        << QByteArray("\xFF\xFE\x2D\x4E\x0D\x00\x0A\x00\x41\x00", 10);
    // Here the memo's \n has to become a lone CR again, so Save must remember the kind of break as
    // well as the encoding.
    QTest::newRow("UTF-16BE with mark, lone CR") << QByteArray("\xFE\xFF\x4E\x2D\x00\x0D\x00\x41", 8) << "中\nA"
                                                 << QByteArray("\xFE\xFF\x4E\x2D\x00\x0D\x00\x41", 8);
    // Nothing in, nothing out: no mark may be added to a file that had none.
    QTest::newRow("empty file") << QByteArray() << "" << QByteArray();
  }
  void openThenSaveKeepsTheEncoding() {
    QFETCH(QByteArray, file);
    QFETCH(QString, memo);
    QFETCH(QByteArray, saved);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    // Drops whatever the start without an engine reported, so that the check further down sees
    // only errors of opening and saving.
    dialogs.errors.clear();
    const QString in = dir_.filePath(QStringLiteral("in.txt")), out = dir_.filePath(QStringLiteral("out.txt"));
    writeFile(in, file);
    // The answer is laid ready first, because the click asks for the file name before it returns.
    dialogs.answerFile(in);
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    QCOMPARE(form.Memo1->toPlainText(), memo);
    // Its own filter first, the default; books after it.
    QVERIFY(dialogs.fileRequests.last().request.filter.startsWith(QStringLiteral("文本文件(*.txt)|*.txt|")));
    QCOMPARE(dialogs.fileRequests.last().request.defaultExt, QStringLiteral(".txt"));
    // New keeps the encoding; the text typed afterwards is saved in it.
    if (!memo.isEmpty()) {
      // New empties the text but must not go back to a default encoding or line break. The row
      // with the empty file skips this, having no text to put back.
      form.SpeedButton1Click();
      QCOMPARE(form.Memo1->toPlainText(), QString());
      form.Memo1->setPlainText(memo);
    }
    dialogs.answerFile(out);
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    // All rows save to the same out.txt. When the empty row runs after the others, the file still
    // holds their bytes, so an empty result shows that it was really rewritten.
    QCOMPARE(readFile(out), saved);
  }

  void saveProposesTheSelectionAndWritesEverything() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("标题\n正文"));
    QTextCursor cursor = form.Memo1->textCursor();
    cursor.setPosition(0);
    // Selects positions 0 to 2, the two characters 标题, without the line break.
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    form.Memo1->setTextCursor(cursor);
    const QString out = dir_.filePath(QStringLiteral("标题.txt"));
    dialogs.answerFile(out);
    form.SpeedButton3Click();
    // The bare selection is proposed, with no folder or extension.
    QCOMPARE(dialogs.fileRequests.last().request.fileName, QStringLiteral("标题"));
    // The line after the selection is in the file too, so the selection gives only the name. Text
    // typed into a new form is saved with CR LF, and testing the end leaves open whether a mark
    // stands at the front.
    QVERIFY(readFile(out).endsWith("\r\n正文"));
    // Next time the chosen name is offered again.
    form.Memo1->moveCursor(QTextCursor::End);
    // Moving the cursor dropped the selection, so the name can only come from the last save, and
    // it is now the full path.
    form.SpeedButton3Click();
    QCOMPARE(dialogs.fileRequests.last().request.fileName, out);
  }

  void failuresGoToTheErrorBox() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    dialogs.errors.clear();
    form.Memo1->setPlainText(QStringLiteral("不变"));
    const QString missing = dir_.filePath(QStringLiteral("missing.txt"));
    // Each answer is given just before its own click, so the first error belongs to Open and the
    // second to Save.
    dialogs.answerFile(missing);
    QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
    dialogs.answerFile(QStringLiteral("/nonexistent-folder/out.txt"));
    QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
    QCOMPARE(dialogs.errors.size(), 2);
    // Only the beginning is compared, which leaves room for a reason after it.
    QVERIFY2(dialogs.errors[0].startsWith(QStringLiteral("Cannot open file \"%1\".").arg(missing)), qPrintable(dialogs.errors[0]));
    QVERIFY2(dialogs.errors[1].startsWith(QStringLiteral("Cannot create file \"/nonexistent-folder/out.txt\".")),
             qPrintable(dialogs.errors[1]));
    // A failed Open must leave the text as it was, not empty it first.
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("不变"));
  }

  // The dialogs' "label|pattern" filters as the real file dialog shows them.
  void nameFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    // A label that already shows its pattern is kept as it is, not given a second pair of
    // brackets.
    QTest::newRow("label with its pattern") << "文本文件(*.txt)|*.txt" << QStringList{"文本文件(*.txt)"};
    // Semicolons between patterns become spaces, and the brackets are added because the label has
    // none.
    QTest::newRow("bare label, two patterns") << "Text|*.txt;*.log" << QStringList{"Text (*.txt *.log)"};
    // Labels and patterns alternate, so four parts make two entries, each treated by the rules of
    // the rows above.
    QTest::newRow("two entries") << "波形文件(*.wav)|*.wav|All|*" << QStringList{"波形文件(*.wav)", "All (*)"};
  }
  void nameFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QCOMPARE(Vexlora::QtUserDialogs::nameFilters(filter), shown);
  }

  void aboutMessage() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    form.SpeedButton9Click();
    // Compared to the last space, and as a whole list, so a second message would fail too.
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral(" Vexlora   \n\n\n     Zemrowa 软件工作室 出品   ")});
  }

  // Qt's own texts: message box buttons and the text area's context menu.
  void qtTextsAreChinese() {
    QVERIFY(Vexlora::ChineseQtTranslations::install(*QCoreApplication::instance()));
    // Looks one text up directly, so a failure here points to the translation and not to the menu
    // checked below.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    // Qt hands this menu over to the caller, so it has to be deleted here.
    std::unique_ptr<QMenu> menu(form.Memo1->createStandardContextMenu());
    QStringList texts;
    // A menu text may carry its shortcut after a tab. Only the part before it is kept, so
    // "粘贴(&P)\tCtrl+V" would become "粘贴(&P)".
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);
    QVERIFY2(texts.contains(QStringLiteral("粘贴(&P)")), qPrintable(texts.join(u'|')));
  }

  // 读音词典… hands the user's dictionary to the desktop, made with its
  // commented example the first time and never overwritten afterwards.
  void pronunciationDictionaryIsCreatedOnceAndOpened() {
    QTemporaryDir config;
    // Both variables belong to the whole process, so their values are kept here and put back at
    // the end for later tests.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldDictionary = qgetenv("VEXLORA_DICTIONARY");
    // Set before the form is made, so that the dictionary is created in the temporary folder and
    // not among the user's own files.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qunsetenv("VEXLORA_DICTIONARY");
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    dialogs.errors.clear();
    auto* item = form.findChild<QAction*>(QStringLiteral("DictionaryItem"));
    QVERIFY(item);
    UrlCatcher catcher;
    // From here on file addresses go to the catcher and no real program is started. The handler is
    // removed again below, while the catcher still exists.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    item->trigger();
    const QString file = config.filePath(QStringLiteral("vexlora/pronunciations.txt"));
    QFile created(file);
    QVERIFY2(created.open(QIODevice::ReadOnly), qPrintable(file));
    const QByteArray example = created.readAll();
    created.close();
    QVERIFY(example.startsWith('#'));
    // The user's own entries survive the next use of the command.
    QVERIFY(created.open(QIODevice::Append));
    created.write("重庆\tchong2 qing4\n");
    created.close();
    item->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QVERIFY(created.open(QIODevice::ReadOnly));
    // Example and added entry must match byte for byte, so the second use neither rewrote the file
    // nor added the example again.
    QCOMPARE(created.readAll(), example + "重庆\tchong2 qing4\n");
    // The same address twice: the command opens the file both when it has just made it and when it
    // was already there.
    QCOMPARE(catcher.urls, (QList<QUrl>{QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'|')));
    // qgetenv gives an empty value for a variable that was not set, so empty is restored by
    // unsetting it.
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", oldConfig);
    if (!oldDictionary.isEmpty()) qputenv("VEXLORA_DICTIONARY", oldDictionary);
  }

  void webLinks() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // The expected list below follows the order of these calls, so a new one has to be entered
    // there at the same place.
    form.N13->trigger();
    form.N12->trigger();
    form.MicrosftTTS1->trigger();
    form.NeoSpeechTTS1->trigger();
    // The first N13 call sent the program's own version. After this change the same command must
    // send 2.0, so it reads the field each time.
    form.Edit_SoftVer->setText(QStringLiteral("2.0"));
    form.N13Click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QStringList opened;
    // toEncoded keeps the percent signs as they would go out. A query encoded twice would show
    // %2520 where %20 is expected.
    for (const QUrl& url : catcher.urls) opened << QString::fromLatin1(url.toEncoded());
    const QString download = QStringLiteral("https://download.microsoft.com/download/speech/Microsoft_TTS_51_eng.msi");
    // The search query goes out exactly as written, not encoded a second time.
    QCOMPARE(opened, (QStringList{
        QStringLiteral("https://www.zemrowa.com/?V=ZemrowaTTS" VEXLORA_VERSION),
        download,
        download,
        QStringLiteral("https://www.baidu.com/s?ie=utf-8&f=3&rsv_bp=1&tn=baidu&wd=NeoSpeech%20TTS%E8%AF%AD%E9%9F%B3%E5%8C%85"),
        QStringLiteral("https://www.zemrowa.com/?V=ZemrowaTTS2.0"),
    }));
  }
};

// As the tests use widgets, this makes a QApplication. The .moc file below covers both Q_OBJECT
// classes, the catcher and the test.
QTEST_MAIN(AppDocumentTest)
#include "tst_app_document.moc"
