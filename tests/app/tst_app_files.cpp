// The user's files through the real window on the X server: the real file
// dialogs and message boxes, answered by key events (ModalDriver), the text
// typed into the text area. After every path that must not write, the
// user's file is compared byte for byte.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QToolButton>

#include "ChineseQtTranslations.h"
#include "FileNameProposal.h"
#include "FormStart.h"
#include "ModalDriver.h"
#include "QtUserDialogs.h"
#include "SpeechLib_TLB.h"
#include "TestFiles.h"
#include "Unit1.h"

using Vexlora::TextEncoding;

namespace {

// Runs a command of the window while the driver answers what it shows.
#define RUN(driver, command)                                                    \
  do {                                                                          \
    command;                                                                    \
    QVERIFY2((driver).waitDone(), qPrintable((driver).failure));               \
  } while (0)

}  // namespace

class AppFilesTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }

  std::unique_ptr<Vexlora::QtUserDialogs> dialogs_;
  std::unique_ptr<TForm1> form_;

  TForm1& newForm() {
    form_.reset();
    form_ = std::make_unique<TForm1>(*dialogs_);
    AppTest::waitUntilStarted(*form_);
    form_->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(form_.get());
    return *form_;
  }

  // Opens `file` through 打开 and its dialog.
  void openFile(TForm1& form, const QString& file) {
    ModalDriver driver;
    driver.type(file);
    RUN(driver, QTest::mouseClick(form.SpeedButton2, Qt::LeftButton));
  }

  // Saves through 保存 as `file`, which must be new.
  void saveAs(TForm1& form, const QString& file) {
    ModalDriver driver;
    driver.type(file);
    RUN(driver, QTest::mouseClick(form.SpeedButton3, Qt::LeftButton));
  }

  void typeAtEnd(TForm1& form, const QString& text) {
    form.Memo1->moveCursor(QTextCursor::End);
    ModalDriver::typeText(form.Memo1, text);
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    Vexlora::ChineseQtTranslations::install(*QCoreApplication::instance());
    dialogs_ = std::make_unique<Vexlora::QtUserDialogs>();
  }
  void cleanup() { form_.reset(); }

  // A text with no place to break a line (one 1 MB "word") opens without
  // holding the window: the text area wraps it anywhere, the text itself
  // unchanged; the next ordinary text wraps at words again, and a long
  // token pasted into it switches back.
  void textWithoutBreaksOpensQuickly() {
    TForm1& form = newForm();
    const QString file = path(QStringLiteral("one-word.txt"));
    const QByteArray token(1024 * 1024, 'a');
    TestSupport::putFile(file, token);
    QElapsedTimer opening;
    opening.start();
    openFile(form, file);
    form.Memo1->viewport()->repaint();
    QCoreApplication::processEvents();
    const qint64 ms = opening.elapsed();
    QVERIFY2(ms < 30000, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    QCOMPARE(form.Memo1->wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(form.Memo1->toPlainText(), QString::fromLatin1(token));

    const QString prose = path(QStringLiteral("prose.txt"));
    TestSupport::putFile(prose, QByteArray("Ordinary words wrap at their spaces.\r\n今天天气很好。\r\n"));
    openFile(form, prose);
    QCOMPARE(form.Memo1->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    form.Memo1->moveCursor(QTextCursor::End);
    form.Memo1->insertPlainText(QString(3000, QLatin1Char('7')));
    QCOMPARE(form.Memo1->wordWrapMode(), QTextOption::WrapAnywhere);
  }

  // Long paragraphs keep their layout between paints: Qt otherwise works a
  // paragraph out again whole to draw the caret (0.1 s per blink in a 1 MB
  // line). Short ones, cheap to redo, do not hold the memory. Every way a
  // paragraph comes to be long is followed: a new text, typing, pasting,
  // splitting one.
  void longParagraphsKeepTheirLayout_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QList<bool>>("kept");
    const QString longOne(20000, QLatin1Char('a'));
    const QString shortOne = QStringLiteral("今天天气很好。");
    const QString nl = QStringLiteral("\n");
    QTest::newRow("a text of one long line") << longOne << 0 << QString() << QList<bool>{true};
    QTest::newRow("a long paragraph among short ones")
        << shortOne + nl + longOne + nl + shortOne << 0 << QString() << QList<bool>{false, true, false};
    QTest::newRow("typed into a short paragraph until long")
        << shortOne + nl + shortOne << int(shortOne.size()) << longOne << QList<bool>{true, false};
    QTest::newRow("pasted after the text") << shortOne << int(shortOne.size()) << nl + longOne + nl + shortOne
                                           << QList<bool>{false, true, false};
    QTest::newRow("split into two long halves") << longOne + longOne << int(longOne.size()) << nl
                                                << QList<bool>{true, true};
  }
  void longParagraphsKeepTheirLayout() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, inserted);
    QFETCH(QList<bool>, kept);
    TForm1& form = newForm();
    form.Memo1->setPlainText(text);
    if (!inserted.isEmpty()) {
      QTextCursor cursor(form.Memo1->document());
      cursor.setPosition(position);
      cursor.insertText(inserted);
    }
    form.Memo1->viewport()->repaint();
    QList<bool> actual;
    for (QTextBlock block = form.Memo1->document()->firstBlock(); block.isValid(); block = block.next())
      actual << block.layout()->cacheEnabled();
    QCOMPARE(actual, kept);
  }

  // A name typed without an extension gets the one of the type chosen in the
  // save dialog's list, as a person's click on the list chooses it.
  void typedNameTakesTheChosenTypesExtension() {
    QTimer::singleShot(500, [] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      types->setCurrentIndex(1);
      emit types->activated(1);
      emit types->textActivated(types->itemText(1));
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("书"));
      QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<QString> chosen = dialogs_->getSaveFileName(
        nullptr, {QStringLiteral("波形文件(*.wav)|*.wav|MP3 (*.mp3)|*.mp3"), QStringLiteral(".wav"), dir_.filePath("x")});
    QCOMPARE(chosen.value_or(QString()), dir_.filePath(QStringLiteral("书.mp3")));
  }

  // 新建, 打开, 退出 and the close box ask before edits are dropped; 保存
  // saves first, 不保存 goes on, 取消 leaves everything as it was.
  void unsavedEditsAreAskedFor_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    for (const char* command : {"新建", "打开", "退出", "关闭"})
      for (const char* answer : {"保存", "不保存", "取消"})
        QTest::addRow("%s, %s", command, answer) << command << answer;
  }
  void unsavedEditsAreAskedFor() {
    QFETCH(QString, command);
    QFETCH(QString, answer);
    const QString original = path("original.txt"), saved = path("saved.txt"), other = path("other.txt");
    QFile::remove(saved);
    TestSupport::putFile(original, "原文\n");
    TestSupport::putFile(other, "另一个文件");
    TForm1& form = newForm();
    openFile(form, original);
    typeAtEnd(form, QStringLiteral("改"));

    ModalDriver driver;
    driver.press(answer);
    if (answer == QStringLiteral("保存")) driver.type(saved);
    if (command == QStringLiteral("打开") && answer != QStringLiteral("取消")) driver.type(other);
    if (command == QStringLiteral("新建")) RUN(driver, QTest::mouseClick(form.SpeedButton1, Qt::LeftButton));
    if (command == QStringLiteral("打开")) RUN(driver, form.N3->trigger());
    if (command == QStringLiteral("退出")) RUN(driver, form.N7->trigger());
    if (command == QStringLiteral("关闭")) RUN(driver, form.close());

    QCOMPARE(driver.boxTexts.value(0), QStringLiteral("是否保存对当前文本的修改？"));
    QCOMPARE(TestSupport::fileContents(original), QByteArray("原文\n"));
    QCOMPARE(TestSupport::fileContents(saved), answer == QStringLiteral("保存") ? QByteArray("原文\n改") : QByteArray("<missing>"));
    const bool wentOn = answer != QStringLiteral("取消");
    const QString expectedText = !wentOn                               ? QStringLiteral("原文\n改")
                                 : command == QStringLiteral("新建")   ? QString()
                                 : command == QStringLiteral("打开")   ? QStringLiteral("另一个文件")
                                                                       : QStringLiteral("原文\n改");
    QCOMPARE(form.Memo1->toPlainText(), expectedText);
    const bool closes = command == QStringLiteral("退出") || command == QStringLiteral("关闭");
    QCOMPARE(form.isVisible(), !(closes && wentOn));
    QCOMPARE(!form.SpVoice1, closes && wentOn);
  }

  // An unchanged text is dropped without a question; a Save that fails
  // (the target is a read-only file) stops the command that asked.
  void noQuestionWhenUnchangedAndNoLossWhenSaveFails() {
    TForm1& form = newForm();
    ModalDriver none;
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QCOMPARE(form.Memo1->toPlainText(), QString());
    QVERIFY(none.boxTexts.isEmpty());

    const QString readOnly = path("read-only.txt");
    TestSupport::putFile(readOnly, "只读");
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    typeAtEnd(form, QStringLiteral("新内容"));
    ModalDriver driver;
    driver.press(QStringLiteral("保存")).type(readOnly).press(QStringLiteral("是")).press(QStringLiteral("确定"));
    RUN(driver, QTest::mouseClick(form.SpeedButton1, Qt::LeftButton));
    QVERIFY2(driver.boxTexts.last().startsWith(QStringLiteral("Cannot create file \"%1\".").arg(readOnly)),
             qPrintable(driver.boxTexts.join(u'|')));
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("新内容"));
    QCOMPARE(TestSupport::fileContents(readOnly), QByteArray("只读"));
  }

  // Both save dialogs ask before replacing a file; the text Save proposes
  // the name last saved to, not the file opened since.
  void saveDialogsAskBeforeReplacing_data() {
    QTest::addColumn<bool>("wave");
    QTest::newRow("text") << false;
    QTest::newRow("WAV") << true;
  }
  void saveDialogsAskBeforeReplacing() {
    QFETCH(bool, wave);
    const QString opened = path("opened.txt"), target = path(wave ? "taken.wav" : "taken.txt");
    TestSupport::putFile(opened, "打开的文件");
    TestSupport::putFile(target, "已有的文件");
    TForm1& form = newForm();
    QToolButton* button = wave ? form.SpeedButton8 : form.SpeedButton3;
    if (!wave) {
      saveAs(form, path("first-save.txt"));
      openFile(form, opened);
    }
    ModalDriver refuse;
    refuse.type(target).press(QStringLiteral("否")).escape();
    RUN(refuse, QTest::mouseClick(button, Qt::LeftButton));
    QCOMPARE(refuse.boxTexts.size(), 1);
    QVERIFY2(refuse.boxTexts[0].contains(QFileInfo(target).fileName()), qPrintable(refuse.boxTexts[0]));
    QCOMPARE(TestSupport::fileContents(target), QByteArray("已有的文件"));
    QCOMPARE(TestSupport::fileContents(opened), QByteArray("打开的文件"));
    if (!wave) QCOMPARE(refuse.proposedNames.value(0), QStringLiteral("first-save.txt"));

    ModalDriver agree;
    agree.type(target).press(QStringLiteral("是"));
    if (wave) agree.press(QStringLiteral("确定"));  // the success message
    RUN(agree, QTest::mouseClick(button, Qt::LeftButton));
    if (wave) {
      QVERIFY2(agree.boxTexts.last().startsWith(QStringLiteral("文本已成功转换为声音文件")), qPrintable(agree.boxTexts.last()));
      QVERIFY(TestSupport::fileContents(target).startsWith("RIFF"));
    } else {
      QCOMPARE(TestSupport::fileContents(target), QByteArray("打开的文件"));
    }
  }

  // The export proposes a clean name made from the selection; a name the
  // folder cannot take is refused before any speech is rendered.
  void exportNameIsCheckedBeforeRendering() {
    TForm1& form = newForm();
    const QString paragraph = QStringLiteral("  第一章/开始\t") + QString(150, u'长') + QStringLiteral("\n第二行");
    form.Memo1->setPlainText(paragraph);
    form.Memo1->selectAll();
    int streams = 0;
    connect(form.SpVoice1.get(), &TSpVoice::StartStream, this, [&streams] { ++streams; });

    const QString tooLong = path(QString(120, u'名') + QStringLiteral(".wav"));  // 363 bytes
    const QString fifo = path("pipe.wav");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0 || QFileInfo(fifo).exists());
    ModalDriver driver;
    driver.type(tooLong).press(QStringLiteral("确定"));
    driver.type(fifo).press(QStringLiteral("是")).press(QStringLiteral("确定"));
    RUN(driver, QTest::mouseClick(form.SpeedButton8, Qt::LeftButton); QTest::mouseClick(form.SpeedButton8, Qt::LeftButton));

    const QString proposed = driver.proposedNames.value(0);
    QCOMPARE(proposed, QStringLiteral("第一章开始") + QString(75, u'长'));  // 240 bytes of UTF-8
    QVERIFY2(driver.boxTexts.value(0).contains(QStringLiteral("文件名太长")), qPrintable(driver.boxTexts.join(u'|')));
    QVERIFY2(driver.boxTexts.last().contains(QStringLiteral("不是普通文件")), qPrintable(driver.boxTexts.join(u'|')));
    QTest::qWait(200);
    QCOMPARE(streams, 0);
    QVERIFY(QFileInfo(fifo).isFile() == false);
    QCOMPARE(QDir(dir_.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
  }

  // What the save dialogs make of a selection.
  void fileNameProposal_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "标题" << "标题";
    QTest::newRow("first line with text") << "\n  \r\n 第一行 \n第二行" << "第一行";
    QTest::newRow("slashes and controls") << "a/b\tc\x01" << "abc";
    QTest::newRow("shift+enter break") << u"上\u2028下"_qs << "上";
    QTest::newRow("100 characters, 𠀀 counts one") << QString(99, u'x') + u"𠀀𠀀"_qs << QString(99, u'x') + u"𠀀"_qs;
    // Names are limited in bytes: 240 of UTF-8 leave room for an extension
    // within 255; 𠀀 takes four and is not cut in half.
    QTest::newRow("240 bytes") << QString(79, u'字') + u"𠀀𠀀"_qs << QString(79, u'字');
    QTest::newRow("right-to-left override, zero-width characters")
        << u"photo\u202Egnp.exe\u200B\u200C\u2060"_qs << "photognp.exe";
    QTest::newRow("nothing usable") << "/\n" << "";
  }
  void fileNameProposal() {
    QFETCH(QString, selection);
    QFETCH(QString, name);
    QCOMPARE(Vexlora::FileNameProposal::fromSelection(selection), name);
  }

  // Opened and saved: the line breaks come back as they were, mixed kinds
  // too; a break typed with Shift+Enter is written in the file's kind (CR LF
  // when it mixed kinds); U+2029 and stray bytes of a UTF-8 file survive.
  void lineBreaksAndBytesSurvive_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("LF") << QByteArray("一\n二\n") << "" << QByteArray("一\n二\n");
    QTest::newRow("CR") << QByteArray("一\r二\r") << "" << QByteArray("一\r二\r");
    QTest::newRow("CR LF") << QByteArray("一\r\n二") << "" << QByteArray("一\r\n二");
    QTest::newRow("mixed") << QByteArray("一\n二\r\n三\r四") << "" << QByteArray("一\n二\r\n三\r四");
    QTest::newRow("mixed, a line added") << QByteArray("一\n二\r\n三\r四") << "⇧五"
                                         << QByteArray("一\r\n二\r\n三\r\n四\r\n五");
    QTest::newRow("U+2029") << QByteArray("一\xE2\x80\xA9二\n三") << "" << QByteArray("一\xE2\x80\xA9二\n三");
    QTest::newRow("Shift+Enter in an LF file") << QByteArray("一\n二") << "⇧三" << QByteArray("一\n二\n三");
    QTest::newRow("Shift+Enter in a CR file") << QByteArray("一\r二") << "⇧三" << QByteArray("一\r二\r三");
    QTest::newRow("Enter after U+2029") << QByteArray("一\xE2\x80\xA9二") << "↵三"
                                        << QByteArray("一\xE2\x80\xA9二\r\n三");
    QTest::newRow("UTF-8 cut short") << QByteArray("中国人民\n今天\xE4\xB8") << "" << QByteArray("中国人民\n今天\xE4\xB8");
    QTest::newRow("UTF-8 stray byte, edited") << QByteArray("中\xFF国\n") << "人" << QByteArray("中\xFF国\n人");
  }
  void lineBreaksAndBytesSurvive() {
    QFETCH(QByteArray, file);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);
    const QString in = path("breaks-in.txt"), out = path("breaks-out.txt");
    TestSupport::putFile(in, file);
    QFile::remove(out);
    TForm1& form = newForm();
    openFile(form, in);
    form.Memo1->moveCursor(QTextCursor::End);
    for (const QChar c : typed) {
      if (c == u'⇧')
        QTest::keyClick(form.Memo1, Qt::Key_Return, Qt::ShiftModifier);
      else if (c == u'↵')
        QTest::keyClick(form.Memo1, Qt::Key_Return);
      else
        ModalDriver::typeText(form.Memo1, QString(c));
    }
    saveAs(form, out);
    QCOMPARE(TestSupport::fileContents(out).toHex(' '), saved.toHex(' '));
    QCOMPARE(TestSupport::fileContents(in), file);
  }

  // Characters the document encoding cannot hold: Save names them and
  // offers UTF-8, saving anyway, or nothing.
  void unencodableCharactersAreNamed_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("另存为 UTF-8") << "另存为 UTF-8" << QByteArray("\xEF\xBB\xBF中文😀한😀");
    QTest::newRow("仍然保存") << "仍然保存" << QByteArray("\xD6\xD0\xCE\xC4???");
    QTest::newRow("取消") << "取消" << QByteArray("已有的文件");
  }
  void unencodableCharactersAreNamed() {
    QFETCH(QString, answer);
    QFETCH(QByteArray, saved);
    const QString target = path("gbk.txt");
    TestSupport::putFile(target, "已有的文件");
    TForm1& form = newForm();
    form.DocumentFormat.encoding = TextEncoding::ansi("GBK");  // as a GBK locale starts
    form.Memo1->setPlainText(QString());
    ModalDriver::typeText(form.Memo1, u"中文😀한😀"_qs);
    ModalDriver driver;
    driver.type(target).press(QStringLiteral("是")).press(answer);
    RUN(driver, QTest::mouseClick(form.SpeedButton3, Qt::LeftButton));
    const QString question = driver.boxTexts.last();
    QVERIFY2(question.contains(QStringLiteral("GBK")) && question.contains(QStringLiteral("3 个字符")) &&
                 question.contains(u"😀、한"_qs),
             qPrintable(question));
    QCOMPARE(TestSupport::fileContents(target).toHex(' '), saved.toHex(' '));
    const bool utf8 = answer == QStringLiteral("另存为 UTF-8");
    QCOMPARE(form.DocumentFormat.encoding, utf8 ? TextEncoding::utf8() : TextEncoding::ansi("GBK"));
  }
};

// Without an X server the test skips instead of failing to start.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppFilesTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_app_files.moc"
