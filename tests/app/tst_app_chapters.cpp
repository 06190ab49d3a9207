// 按章节导出… through the window, the real engine and real files: the files
// and playlist it writes, the question before replacing, a cancel halfway,
// a text without headings, and a folder that cannot be written.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sndfile.h>

#include "BookFixtures.h"
#include "BookOpening.h"
#include "ChapterExportDialog.h"
#include "FormStart.h"
#include "ScriptedDialogs.h"
#include "SpeechLib_TLB.h"
#include "SpeechOnset.h"
#include "SubtitleOption.h"
#include "Unit1.h"

namespace {

// Fills in the chapter dialog as soon as it shows, as a person would, and
// presses 导出; `inspect` sees the dialog first.
void answerChapterDialog(const QString& folder, int typeIndex, std::function<void(QDialog*)> inspect = {}) {
  // The timer is on the heap because it has to outlive this call. Callers arm it first and trigger
  // the menu item afterwards: the modal dialog then blocks the test, and this timer fires from the
  // dialog's own event loop.
  auto* poll = new QTimer;
  poll->setInterval(20);
  // Capturing by value keeps copies of the folder, the index and the callback after the caller's
  // temporaries are gone. What `inspect` itself captures by reference must live until the dialog
  // has been answered.
  QObject::connect(poll, &QTimer::timeout, [=] {
    auto* dialog = qobject_cast<Vexlora::ChapterExportDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    // Not a plain delete, because the timer is still emitting the signal this lambda is running
    // in.
    poll->deleteLater();
    // Runs before the fields are overwritten, so a test can read what the window proposed.
    // Controls not touched below, such as the subtitle choice, keep what the callback sets.
    if (inspect) inspect(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("folder"))->setText(folder);
    dialog->findChild<QComboBox*>(QStringLiteral("type"))->setCurrentIndex(typeIndex);
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("导出")) QTest::mouseClick(button, Qt::LeftButton);
  });
  poll->start();
}

// Presses Cancel in the progress dialog once `file` exists (a chapter was
// finished).
void cancelExportOnce(const QString& file) {
  // Armed before the export like the timer above, and both may be running at once: this one passes
  // over any modal dialog that is not named ExportProgress.
  auto* poll = new QTimer;
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [=] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // The file's existence is the signal to cancel, so the folder must not hold a file of that
    // name from the start, or the cancel would come before the first chapter was done.
    if (!dialog || dialog->objectName() != QStringLiteral("ExportProgress") || !QFile::exists(file)) return;
    poll->deleteLater();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
  });
  poll->start();
}

// Looked up by object name in the form passed in; null when the form has no such item.
QAction* chapterItem(TForm1& form) { return form.findChild<QAction*>(QStringLiteral("ChapterExportItem")); }

// Hidden files are listed too, so that a leftover temporary file with a leading dot would make a
// comparison fail. The order is by name, which puts the numbered chapters before 章节.m3u8.
QStringList filesIn(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// One line stands before the first heading, so the export makes four chapters of this text: that
// line becomes 开头, followed by the three headings.
const QString kBook = QStringLiteral("书名\n第一章 风起\n风从北方来。\n第二章 云涌\n云从南方来。\n尾声\n完。\n");

}  // namespace

// There are no fields: each test builds its own form and scripted dialogs. The dialogs are
// declared before the form, so they are destroyed after it and stay valid for as long as the form
// may use them.
class AppChaptersTest : public QObject {
  Q_OBJECT
 private slots:
  void itemFollowsTheWaveExport() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    const QList<QAction*> items = form.N6->actions();
    // An item missing from the menu has index -1, which cannot match, because the right side is at
    // least 0.
    QCOMPARE(items.indexOf(chapterItem(form)), items.indexOf(form.MP31) + 1);
    QCOMPARE(chapterItem(form)->text(), QStringLiteral("按章节导出…"));
  }

  void eachChapterAFileWithTrackNumbersAndAPlaylist() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(kBook);
    QStringList listed;
    answerChapterDialog(folder.path(), 1, [&](QDialog* dialog) {
      const auto* list = dialog->findChild<QListWidget*>(QStringLiteral("chapters"));
      // Without a chapter list nothing is collected, and the comparison below fails instead of the
      // test crashing on a null pointer.
      for (int i = 0; list && i < list->count(); ++i) listed << list->item(i)->text();
    });
    // Returns only when the dialog is closed and the export is over, so the results can be checked
    // straight away.
    chapterItem(form)->trigger();
    // Checked before the files, so that a failed export shows its own error text and not just a
    // difference in the file list.
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(listed, (QStringList{"001  开头", "002  第一章 风起", "003  第二章 云涌", "004  尾声"}));
    const QStringList names{"001 开头.mp3", "002 第一章 风起.mp3", "003 第二章 云涌.mp3", "004 尾声.mp3"};
    // Compares the complete folder, so an extra file fails the test as surely as a missing one.
    QCOMPARE(filesIn(folder.path()), names + QStringList{"章节.m3u8"});
    for (int i = 0; i < names.size(); ++i) {
      SF_INFO info{};
      SNDFILE* file = sf_open(QFile::encodeName(folder.filePath(names[i])).constData(), SFM_READ, &info);
      QVERIFY(file);
      QCOMPARE(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
      QVERIFY(info.frames > 0);
      // The tag holds the plain number, "1", while the file name has it padded to "001".
      QCOMPARE(QString::fromUtf8(sf_get_string(file, SF_STR_TRACKNUMBER)), QString::number(i + 1));
      // Cuts the number and the extension off the file name: "002 第一章 风起.mp3" loses "002 " and
      // ".mp3", which leaves the title 第一章 风起.
      QCOMPARE(QString::fromUtf8(sf_get_string(file, SF_STR_TITLE)), names[i].mid(4).chopped(4));
      sf_close(file);
    }
    QFile playlist(folder.filePath("章节.m3u8"));
    QVERIFY(playlist.open(QIODevice::ReadOnly));
    // The filter drops the lines that name no file. The rest must equal the bare file names, in
    // chapter order and without a folder, so the playlist still works when the folder is moved.
    QCOMPARE(QString::fromUtf8(playlist.readAll()).split(u'\n').filter(QStringLiteral(".mp3")), names);
    QCOMPARE(dialogs.messages.size(), 1);

    // Again into the same folder: asked first; 取消 leaves everything as it was.
    const QDateTime written = QFileInfo(folder.filePath(names[0])).lastModified();
    // The same folder and type as before, so that the same names come up again.
    answerChapterDialog(folder.path(), 1);
    dialogs.answerQuestion(QStringLiteral("取消"));
    chapterItem(form)->trigger();
    QCOMPARE(dialogs.questions.size(), 1);
    // Four chapters and the playlist make five.
    QVERIFY(dialogs.questions[0].contains(QStringLiteral("5 个同名文件")));
    QCOMPARE(QFileInfo(folder.filePath(names[0])).lastModified(), written);
    // Still the one message from the first export: a refused one ends without a report.
    QCOMPARE(dialogs.messages.size(), 1);
  }

  // A book is cut at its own table of contents (nested entries too), each
  // file named as the book names the chapter, not by headings found in the text.
  void aBookByItsOwnChapters() {
    // The book lies in a folder of its own, so the export folder starts empty.
    QTemporaryDir books, folder;
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    // Set up before openFile, so the signal cannot slip by unrecorded.
    QSignalSpy opened(form.bookOpening(), &Vexlora::BookOpening::finished);
    form.openFile(BookFixtures::epub3(books.path()));
    // The book is opened from the event loop, which wait() keeps running for up to ten seconds.
    // Triggering the export earlier could find the book not yet loaded.
    QVERIFY(opened.wait(10000));
    QStringList listed;
    answerChapterDialog(folder.path(), 0, [&](QDialog* dialog) {
      const auto* list = dialog->findChild<QListWidget*>(QStringLiteral("chapters"));
      for (int i = 0; list && i < list->count(); ++i) listed << list->item(i)->text();
    });
    chapterItem(form)->trigger();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    // The nested entry 第一节 takes its place in the one running number: it is 003, and the chapter
    // after it 004.
    QCOMPARE(listed, (QStringList{"001  第一章 风起", "002  第二章 表格", "003  第一节", "004  第三章 繁體"}));
    // Only the sound files are compared here; the pattern leaves out the playlist.
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name),
             (QStringList{"001 第一章 风起.wav", "002 第二章 表格.wav", "003 第一节.wav", "004 第三章 繁體.wav"}));
  }

  // The folder first proposed is the book's own; a text never saved gets
  // the user's music folder or home, never an empty field.
  void proposesTheBooksFolder() {
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("小说.txt"));
    QFile file(book);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kBook.toUtf8());
    file.close();
    // Both rounds use the same folder with the book in it, but only the second opens the book from
    // there.
    for (const bool saved : {false, true}) {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs);
      AppTest::waitUntilStarted(form, dialogs);
      if (saved) form.openFile(book);
      else form.Memo1->setPlainText(kBook);
      QString proposed;
      // Not answerChapterDialog, because that presses 导出, and here the dialog must be left without
      // exporting.
      auto* poll = new QTimer;
      poll->setInterval(20);
      // The reference to `proposed` stays valid because trigger() below does not return before the
      // dialog has been rejected.
      QObject::connect(poll, &QTimer::timeout, [&proposed, poll] {
        auto* dialog = qobject_cast<Vexlora::ChapterExportDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll->deleteLater();
        proposed = dialog->findChild<QLineEdit*>(QStringLiteral("folder"))->text();
        dialog->reject();
      });
      poll->start();
      chapterItem(form)->trigger();
      QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
      // For the unsaved text the exact folder depends on the user's account, so it only has to be
      // one that exists.
      if (saved) QCOMPARE(proposed, folder.path());
      else QVERIFY2(!proposed.isEmpty() && QFileInfo(proposed).isDir(), qPrintable(proposed));
      // Leaving the dialog must not have written anything beside the book.
      QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("小说.txt")});
    }
  }

  // Cancelled during the second chapter: the first stays complete, nothing
  // of the second is left, and there is no playlist.
  void cancelKeepsFinishedChaptersOnly() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    // 14 characters 3000 times are 42,000, which keeps the second chapter busy long enough for the
    // cancel to arrive while it is being written. The chapters around it are short.
    const QString longChapter = QStringLiteral("中华人民共和国，北京欢迎你。").repeated(3000);
    form.Memo1->setPlainText(QStringLiteral("第一章\n短。\n第二章\n") + longChapter + QStringLiteral("\n第三章\n短。"));
    answerChapterDialog(folder.path(), 2);  // Ogg Vorbis
    cancelExportOnce(folder.filePath("001 第一章.ogg"));
    chapterItem(form)->trigger();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    // The listing includes hidden files, so a partial second chapter would show up under a
    // temporary name as well.
    QCOMPARE(filesIn(folder.path()), QStringList{"001 第一章.ogg"});
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(folder.filePath("001 第一章.ogg")).constData(), SFM_READ, &info);
    QVERIFY(file);
    // The kept file must open and hold sound; its mere presence would not show that it was
    // finished properly.
    QVERIFY(info.frames > 0);
    sf_close(file);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].startsWith(QStringLiteral("已取消")), qPrintable(dialogs.messages[0]));
    // A cancel must also close the file stream and take it off the voice, or later speech would
    // still be tied to the export.
    QVERIFY(!form.SpFileStream1->isOpen());
    QCOMPARE(form.SpVoice1->AudioOutputStream(), nullptr);
  }

  // With no heading to cut at, the dialog offers a check box in place of the chapter list. Ticking
  // it exports everything as one file called 全文, and the playlist is written even for that single
  // entry.
  void withoutHeadingsTheWholeTextIsOneChapter() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("一段没有标题的话。"));
    bool offered = false;
    answerChapterDialog(folder.path(), 4, [&](QDialog* dialog) {
      auto* whole = dialog->findChild<QCheckBox*>(QStringLiteral("wholeText"));
      // Both halves count: the check box must be there and the list must not.
      offered = whole && !dialog->findChild<QListWidget*>();
      if (whole) whole->setChecked(true);
    });
    chapterItem(form)->trigger();
    QVERIFY(offered);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(filesIn(folder.path()), (QStringList{"001 全文.flac", "章节.m3u8"}));
  }

  // Subtitles chosen in the dialog: beside each chapter's file, timed by
  // its own sound, and the same choice in 导出字幕 afterwards.
  void eachChapterWithItsSubtitles() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.ComboBox2->setCurrentIndex(4);
    form.Memo1->setPlainText(QStringLiteral(
        "第一章\n今天我们一起去公园。我们一起唱歌吧！\n第二章 海\n大海很大。Good morning, everyone. Nice to meet you.\n"));
    QString offered;
    answerChapterDialog(folder.path(), 0, [&](QDialog* dialog) {
      auto* subtitles = dialog->findChild<QComboBox*>(QStringLiteral("subtitles"));
      // Read before the choice is changed, so this is what a new form proposes.
      offered = subtitles->currentText();
      subtitles->setCurrentIndex(3);
    });
    chapterItem(form)->trigger();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(offered, QStringLiteral("不导出字幕"));
    // The dialog's choice has to reach the option the form keeps, not just the files of this one
    // export.
    QCOMPARE(form.subtitleOption()->format(), Vexlora::SubtitleFiles::Both);
    QCOMPARE(filesIn(folder.path()), (QStringList{"001 第一章.lrc", "001 第一章.srt", "001 第一章.wav", "002 第二章 海.lrc",
                                                  "002 第二章 海.srt", "002 第二章 海.wav", "章节.m3u8"}));
    // The heading is the first subtitle of its chapter, then each sentence gets its own. The
    // second chapter has three sentences on one line of text, so four subtitles are expected.
    const QStringList lines[] = {{"第一章", "今天我们一起去公园。", "我们一起唱歌吧！"},
                                 {"第二章 海", "大海很大。", "Good morning, everyone.", "Nice to meet you."}};
    const QString files[] = {"001 第一章.wav", "002 第二章 海.wav"};
    for (int i = 0; i < 2; ++i)
      for (const QString extension : {"lrc", "srt"}) {
        // Starts at 0 for each subtitle file, so a good count in one cannot make up for a poor one
        // in another.
        int afterPause = 0;
        // An empty result means no fault was found; otherwise the text says what is wrong and
        // becomes the failure message.
        const QString fault = TestSupport::checkSubtitleFile(folder.filePath(files[i]), extension, lines[i], &afterPause);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(afterPause >= 2);
      }
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("字幕文件（.lrc、.srt）")), qPrintable(dialogs.messages[0]));

    // Again: the subtitle files are among those the question counts.
    answerChapterDialog(folder.path(), 0);
    chapterItem(form)->trigger();
    QCOMPARE(dialogs.questions.size(), 1);
    // Two sound files, two .lrc, two .srt and the playlist make seven. The second dialog was
    // answered without touching the subtitles, so the count also shows that the earlier choice was
    // kept.
    QVERIFY2(dialogs.questions[0].contains(QStringLiteral("7 个同名文件")), qPrintable(dialogs.questions[0]));
  }

  // A folder that does not exist yet is made, with the folders above it,
  // when the person agrees, and only then; the folder and type chosen are
  // proposed again by the next window.
  void missingFolderIsMadeAndRemembered() {
    QTemporaryDir dir;
    // Neither of the two levels exists yet.
    const QString folder = dir.filePath(QStringLiteral("有声书/第一卷"));
    TForm1::Options options;
    // A settings file of the test's own carries the choices from the first form to the second and
    // leaves the user's settings alone.
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    {
      // The braces end the first form before the second is made, so the second can know the
      // choices only from the settings file.
      ScriptedDialogs dialogs;
      TForm1 form(dialogs, options);
      AppTest::waitUntilStarted(form, dialogs);
      form.Memo1->setPlainText(QStringLiteral("第一章\n风从北方来。\n"));
      answerChapterDialog(folder, 0);
      dialogs.answerQuestion(QStringLiteral("取消"));
      chapterItem(form)->trigger();
      QCOMPARE(dialogs.questions.size(), 1);
      QVERIFY2(dialogs.questions[0].contains(QStringLiteral("不存在")), qPrintable(dialogs.questions[0]));
      // Checks the upper folder, because a refusal must not leave even half of the path behind.
      QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("有声书"))));

      answerChapterDialog(folder, 0);
      dialogs.answerQuestion(QStringLiteral("建立"));
      chapterItem(form)->trigger();
      QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
      QCOMPARE(filesIn(folder), (QStringList{"001 第一章.wav", "章节.m3u8"}));
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("第一章\n风从北方来。\n"));
    QString proposedFolder;
    // Starts at -1, so that a dialog that never appeared cannot pass for type 0.
    int proposedType = -1;
    // The callback reads both fields before the helper writes the same values into them, so they
    // are the window's own proposals.
    answerChapterDialog(folder, 0, [&](QDialog* dialog) {
      proposedFolder = dialog->findChild<QLineEdit*>(QStringLiteral("folder"))->text();
      proposedType = dialog->findChild<QComboBox*>(QStringLiteral("type"))->currentIndex();
    });
    dialogs.answerQuestion(QStringLiteral("取消"));  // the files are there now
    chapterItem(form)->trigger();
    QCOMPARE(proposedFolder, folder);
    QCOMPARE(proposedType, 0);
  }

  void unwritableFolderGoesToTheErrorBox() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(kBook);
    // /proc exists, so the question about making a folder does not come up, yet even root cannot
    // create files in it. A folder made read-only would not stop root.
    answerChapterDialog(QStringLiteral("/proc"), 1);
    chapterItem(form)->trigger();
    // Four chapters, one error: the export stops at the first file it cannot create and does not
    // report each chapter.
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].startsWith(QStringLiteral("无法创建文件")), qPrintable(dialogs.errors[0]));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(form.SpVoice1->AudioOutputStream(), nullptr);
  }
};

// Supplies main() with a QApplication, which the windows need. The .moc file is included after it
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AppChaptersTest)
#include "tst_app_chapters.moc"
