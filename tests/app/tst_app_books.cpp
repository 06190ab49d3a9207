// Books in the real window: 打开 offers them after its own filter, the book's
// text and its own chapters appear once the import on its worker is done,
// 保存 proposes a .txt beside the book and never touches the book, a damaged
// book is refused in the error box, 取消 leaves the text as it was, a
// dropped book opens as one chosen with 打开 does, a long book goes in
// without holding up the window, and a remembered book
// damaged since is skipped at start-up with a note instead of a box. On the
// test X server when DISPLAY is set.
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSettings>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QTest>
#include <QUrl>

#include "BookFixtures.h"
#include "BookOpening.h"
#include "book/BookImporter.h"
#include "book/ImportControl.h"
#include "ChapterPanel.h"
#include "FakeEngineScript.h"
#include "FormStart.h"
#include "PanelStatusBar.h"
#include "ScriptedDialogs.h"
#include "Unit1.h"

namespace {

QStringList titles(const Vexlora::BookChapters& chapters) {
  QStringList result;
  for (const Vexlora::BookChapter& chapter : chapters) result << chapter.title;
  return result;
}

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A shown window on the scripted engine, and the signal of its book imports.
struct ShownForm {
  explicit ShownForm(const TForm1::Options& options = TForm1::Options(FakeEngineScript::program()))
      : form(dialogs, options), finished(form.bookOpening(), &Vexlora::BookOpening::finished) {}
  bool show() {
    if (!AppTest::waitUntilStarted(form, dialogs)) return false;
    form.show();
    return QTest::qWaitForWindowExposed(&form);
  }
  ScriptedDialogs dialogs;
  TForm1 form;
  QSignalSpy finished;
};

const QStringList kTitles = {QStringLiteral("第一章 风起"), QStringLiteral("第二章 表格"), QStringLiteral("第一节"),
                             QStringLiteral("第三章 繁體")};

}  // namespace

class AppBooksTest : public QObject {
  Q_OBJECT

 private slots:
  // No reading here: the scripted engine only answers the window's start.
  void initTestCase() { engine_.play(QStringLiteral("hello\nserve\n")); }

  void openShowsTheBookAndSaveProposesText() {
    QTemporaryDir folder;
    const QString book = BookFixtures::epub3(folder.path());
    const QByteArray original = bytesOf(book);
    ShownForm shown;
    QVERIFY(shown.show());
    auto& [dialogs, form, finished] = shown;

    dialogs.answerFile(book);
    form.SpeedButton2Click();
    QVERIFY(dialogs.fileRequests.back().request.filter.startsWith(
        QStringLiteral("文本文件(*.txt)|*.txt|电子书|*.epub;*.fb2;*.htm;*.html;*.xhtml;*.docx;*.odt;*.pdf")));
    QVERIFY(finished.wait(10000));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    const QString text = form.Memo1->toPlainText();
    QVERIFY2(text.startsWith(QStringLiteral("第一章 风起\n天色渐暗—风从山谷里吹来。\n")), qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("這是繁體中文的章節。")));
    QCOMPARE(titles(form.chapterPanel()->chapters()), kTitles);
    QCOMPARE(titles(form.bookChapters()), kTitles);

    const QString proposed = folder.filePath(QStringLiteral("book3.txt"));
    dialogs.answerFile(proposed);
    form.SpeedButton3Click();
    QVERIFY(dialogs.fileRequests.back().save);
    QCOMPARE(dialogs.fileRequests.back().request.fileName, proposed);
    QVERIFY(bytesOf(proposed).contains(QStringLiteral("第三章 繁體\r\n這是繁體中文的章節。").toUtf8()));
    QCOMPARE(bytesOf(book), original);
  }

  // A damaged book leaves the open text as it was; so does 取消.
  void refusedAndCancelledKeepTheText() {
    QTemporaryDir folder;
    QFile damaged(folder.filePath(QStringLiteral("cut.epub")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytesOf(BookFixtures::epub3(folder.path())).left(700));
    damaged.close();
    const QString large = BookFixtures::largeEpub(folder.filePath(QStringLiteral("long.epub")), 500, 40);

    ShownForm shown;
    QVERIFY(shown.show());
    auto& [dialogs, form, finished] = shown;
    form.Memo1->setPlainText(QStringLiteral("原来的文字"));

    form.openFile(damaged.fileName());
    QVERIFY(finished.wait(10000));
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].contains(QStringLiteral("已损坏或不完整")), qPrintable(dialogs.errors[0]));
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("原来的文字"));

    form.openFile(large);
    auto* progress = form.findChild<QProgressDialog*>(QStringLiteral("BookImportProgress"));
    QVERIFY(progress);
    // 取消 at once: the worker stops at its next check, whatever the machine's speed.
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    cancel->click();
    QVERIFY(finished.wait(10000));
    QCOMPARE(dialogs.errors.size(), 1);
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("原来的文字"));
    QVERIFY(form.bookChapters().isEmpty());
  }

  void droppedBookOpens() {
    QTemporaryDir folder;
    const QString book = BookFixtures::fb2(folder.path());
    ShownForm shown;
    QVERIFY(shown.show());
    auto& [dialogs, form, finished] = shown;

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(book)});
    // Enter, move and drop, as the X server's drag does.
    QWidget* target = form.Memo1->viewport();
    const QPoint where(20, 10);
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(finished.wait(10000));
    QVERIFY(form.Memo1->toPlainText().startsWith(QStringLiteral("第一章 风起\n")));
    QCOMPARE(titles(form.bookChapters()), kTitles + QStringList{QStringLiteral("注释")});
  }

  // A long book goes into the text area a piece at a time, with turns of the
  // event loop between the pieces, during which the text area is read-only
  // and unchanged (打开 meanwhile asks nothing); at the end it is as
  // setPlainText leaves it: the whole text, editable, unchanged, nothing to
  // undo, the caret at the start, the chapters in place.
  void longBookGoesInPieceByPiece() {
    QTemporaryDir folder;
    const QString book = BookFixtures::largeEpub(folder.filePath(QStringLiteral("long.epub")), 800, 40);
    Vexlora::ImportControl control;
    const QString expected = Vexlora::BookImporter::import(book, control).text;
    ShownForm shown;
    QVERIFY(shown.show());
    auto& [dialogs, form, finished] = shown;

    int partialTurns = 0;
    bool editableMeanwhile = false, modifiedMeanwhile = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&, &form = form] {
      QTextDocument* document = form.Memo1->document();
      const int count = document->characterCount();
      if (count <= 1 || count > expected.size() || !document->firstBlock().text().startsWith(QStringLiteral("第1章")))
        return;
      ++partialTurns;
      editableMeanwhile |= !form.Memo1->isReadOnly();
      modifiedMeanwhile |= document->isModified();
    });
    watch.start();
    form.openFile(book);
    QVERIFY(finished.wait(60000));
    watch.stop();
    QVERIFY2(partialTurns > 1, qPrintable(QString::number(partialTurns)));
    QVERIFY(!editableMeanwhile);
    QVERIFY(!modifiedMeanwhile);

    QVERIFY(form.Memo1->toPlainText() == expected);
    QVERIFY(!form.Memo1->isReadOnly());
    QVERIFY(!form.Memo1->document()->isModified());
    QVERIFY(!form.Memo1->document()->isUndoAvailable());
    QCOMPARE(form.Memo1->textCursor().position(), 0);
    const Vexlora::BookChapters chapters = form.bookChapters();
    QCOMPARE(chapters.size(), 800);
    for (const int i : {0, 399, 799})
      QVERIFY(expected.mid(chapters[i].position).startsWith(QStringLiteral("第%1章").arg(i + 1)));
    QVERIFY(dialogs.errors.isEmpty());
  }

  // The book remembered from the last run was damaged since: the window
  // starts without a box, empty, and says in the status bar what was skipped.
  void damagedLastBookIsSkippedWithANote_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("cut EPUB") << QStringLiteral("epub");
    QTest::newRow("cut DOCX") << QStringLiteral("docx");
    QTest::newRow("PDF without text") << QStringLiteral("pdf");
  }
  void damagedLastBookIsSkippedWithANote() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QString path;
    if (kind == QLatin1String("pdf")) {
      path = BookFixtures::scannedPdf(folder.path());
    } else {
      const QString whole = kind == QLatin1String("epub") ? BookFixtures::epub3(folder.path()) : BookFixtures::docx(folder.path());
      QFile cut(folder.filePath(QStringLiteral("cut.") + kind));
      QVERIFY(cut.open(QIODevice::WriteOnly));
      cut.write(bytesOf(whole).left(700));
      path = cut.fileName();
    }
    TForm1::Options options(FakeEngineScript::program());
    options.settingsFile = folder.filePath(QStringLiteral("vexlora.conf"));
    {
      QSettings settings(options.settingsFile, QSettings::IniFormat);
      settings.setValue("version", 1);
      settings.setValue("session/lastFile", path);
    }
    ShownForm shown(options);
    QVERIFY(shown.show());
    QVERIFY(!shown.finished.isEmpty() || shown.finished.wait(10000));
    QCOMPARE(shown.dialogs.errors, QStringList());
    QVERIFY(!shown.form.Memo1->document()->isModified());
    QVERIFY(shown.form.bookChapters().isEmpty());
    const QString note = shown.form.StatusBar1->panelText(1);
    QVERIFY2(note.contains(QFileInfo(path).fileName()) && note.contains(QStringLiteral("未能重新打开")), qPrintable(note));
  }

 private:
  FakeEngineScript engine_;
};

QTEST_MAIN(AppBooksTest)
#include "tst_app_books.moc"
