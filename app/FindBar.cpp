/*
 * Searches the text area's document, then selects and centres the match it finds. Typing, Enter
 * and the bar's buttons all end in findFrom, which starts at an edge of the current selection;
 * that selection is the only record of where the search stands. An event filter on the field takes
 * Esc and Shift+Enter before the field sees them.
 */
#include "FindBar.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace Vexlora {
namespace {
// Longer selections are not what one looks for.
constexpr int kLongestQueryFromSelection = 100;
}  // namespace

FindBar::FindBar(QPlainTextEdit& memo, QWidget* parent) : QToolBar(parent), memo_(memo) {
  setObjectName(QStringLiteral("FindBar"));
  setWindowTitle(tr("查找"));
  setMovable(false);
  setFloatable(false);
  addWidget(new QLabel(tr("查找："), this));
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("FindField"));
  field_->setClearButtonEnabled(true);
  field_->setMinimumWidth(200);
  field_->installEventFilter(this);
  addWidget(field_);
  QAction* previous = addAction(tr("上一个"));
  previous->setObjectName(QStringLiteral("FindPreviousButton"));
  QAction* next = addAction(tr("下一个"));
  next->setObjectName(QStringLiteral("FindNextButton"));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("FindStatus"));
  addWidget(status_);
  QAction* hide = addAction(tr("关闭"));
  hide->setObjectName(QStringLiteral("FindCloseButton"));
  connect(previous, &QAction::triggered, this, [this] { find(true); });
  connect(next, &QAction::triggered, this, [this] { find(false); });
  connect(hide, &QAction::triggered, this, &FindBar::close);
  // As the text is typed: from where the current match starts, so that the
  // match grows in place rather than jumping ahead.
  connect(field_, &QLineEdit::textEdited, this, [this] {
    if (field_->text().isEmpty()) {
      status_->clear();
      return;
    }
    findFrom(memo_.textCursor().selectionStart(), false);
  });
  connect(field_, &QLineEdit::returnPressed, this, [this] { find(false); });
  // Hidden until open() is called. The qualified name is needed because the local action called
  // hide shadows the method.
  QToolBar::hide();
}

void FindBar::open() {
  const QString selected = memo_.textCursor().selectedText();
  // selectedText() marks a line end with U+2029, so this test turns away selections over several
  // paragraphs; the field then keeps its earlier text.
  if (!selected.isEmpty() && selected.size() <= kLongestQueryFromSelection && !selected.contains(QChar::ParagraphSeparator))
    field_->setText(selected);
  show();
  field_->setFocus();
  field_->selectAll();
}

bool FindBar::find(bool backward) {
  if (field_->text().isEmpty()) {
    open();
    return false;
  }
  const QTextCursor caret = memo_.textCursor();
  // Starting past the near edge keeps the current match from being found again: with 5 to 8
  // selected, forwards starts at 8 and backwards at 5.
  return findFrom(backward ? caret.selectionStart() : caret.selectionEnd(), backward);
}

bool FindBar::findFrom(int from, bool backward) {
  const QString query = field_->text();
  const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  QTextDocument* document = memo_.document();
  QTextCursor start(document);
  start.setPosition(from);
  QTextCursor found = document->find(query, start, flags);
  QString note;
  if (found.isNull()) {
    // Round the text once, from the other end.
    QTextCursor other(document);
    if (backward) other.movePosition(QTextCursor::End);
    // This pass covers the current match too: a text with a single match selects it again and
    // shows the note.
    found = document->find(query, other, flags);
    note = backward ? tr("已从末尾开始") : tr("已从头开始");
  }
  if (found.isNull()) {
    status_->setText(tr("未找到"));
    return false;
  }
  // An empty note clears what an earlier search left here.
  status_->setText(note);
  memo_.setTextCursor(found);
  memo_.centerCursor();
  return true;
}

QString FindBar::status() const { return status_->text(); }

void FindBar::close() {
  hide();
  memo_.setFocus();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Esc here closes the bar; it is not the window's 停止.
    if (key->key() == Qt::Key_Escape) {
      // Qt sends ShortcutOverride ahead of the key press. Accepting it keeps Esc from firing a
      // shortcut and lets it arrive as a KeyPress, which closes the bar.
      if (event->type() == QEvent::KeyPress) close();
      event->accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress && key->key() == Qt::Key_Return && (key->modifiers() & Qt::ShiftModifier)) {
      // Taken here, because the field would answer with returnPressed, which searches forwards.
      find(true);
      return true;
    }
  }
  return QToolBar::eventFilter(watched, event);
}

}  // namespace Vexlora
