#include "ModalDriver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

ModalDriver::ModalDriver() {
  clock_.start();
  timer_.setInterval(30);
  connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
  timer_.start();
}

ModalDriver& ModalDriver::press(const QString& text) {
  steps_.push_back({Step::Press, text});
  return *this;
}

ModalDriver& ModalDriver::type(const QString& path) {
  steps_.push_back({Step::Type, path});
  return *this;
}

ModalDriver& ModalDriver::escape() {
  steps_.push_back({Step::Escape, {}});
  return *this;
}

bool ModalDriver::waitDone(int milliseconds) {
  return QTest::qWaitFor([this] { return done() || !failure.isEmpty(); }, milliseconds) && failure.isEmpty();
}

void ModalDriver::poll() {
  if (acting_) return;
  QWidget* window = QApplication::activeModalWidget();
  // A step that could not be done, or a window nobody expected for too
  // long: close it, so the test fails instead of waiting for ever.
  const bool answerable = qobject_cast<QMessageBox*>(window) || qobject_cast<QFileDialog*>(window);
  if (failure.isEmpty() && answerable && clock_.elapsed() > 20000)
    failure = QStringLiteral("a %1 stayed open unanswered").arg(window->metaObject()->className());
  if (failure.isEmpty() && !steps_.empty() && clock_.elapsed() > 60000)
    failure = QStringLiteral("timed out waiting for the window of step %1").arg(int(steps_.front().kind));
  if (!failure.isEmpty()) {
    if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    return;
  }
  // Progress dialogs are not for the person to answer.
  if (!qobject_cast<QMessageBox*>(window) && !qobject_cast<QFileDialog*>(window)) return;
  if (!window->isVisible()) return;
  if (window == last_) {
    // A completion list that opened late may have taken the Enter: close it
    // and press Enter again, as a person would. Also when the name was the
    // last step: a dialog that did not take it is still waiting for it.
    auto* dialog = qobject_cast<QFileDialog*>(window);
    if (dialog && typedLast_ && clock_.elapsed() > 1500) {
      clock_.start();
      // Typed again: a dialog still reading its folder may have judged the
      // name before it knew the file.
      QTimer::singleShot(0, this, [this, dialog = QPointer<QFileDialog>(dialog)] {
        if (!dialog) return;
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, lastName_);
        confirmName(edit);
      });
    }
    return;
  }
  if (steps_.empty()) return;
  // Acted on from the event loop, not inside this timer: the step may open
  // another modal window, which this timer must be free to answer.
  acting_ = true;
  last_ = window;
  QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(window)] {
    acting_ = false;
    if (window) act(window);
  });
}

void ModalDriver::confirmName(QLineEdit* edit) {
  if (!edit) return;
  // The name field's completion list may have opened on what was typed:
  // Escape closes it first, or Enter would pick from it.
  if (edit->completer() && edit->completer()->popup()->isVisible())
    QTest::keyClick(edit->completer()->popup(), Qt::Key_Escape);
  QTest::keyClick(edit, Qt::Key_Return);
}

void ModalDriver::act(QWidget* window) {
  clock_.start();  // the time-out counts from the last step done
  typedLast_ = false;
  const Step step = steps_.front();
  steps_.pop_front();
  auto* box = qobject_cast<QMessageBox*>(window);
  auto* dialog = qobject_cast<QFileDialog*>(window);
  if (box) boxTexts << box->text();
  if (step.kind == Step::Escape) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    if (dialog) proposedNames << dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    QTest::keyClick(target, Qt::Key_Escape);
    return;
  }
  if (step.kind == Step::Press) {
    if (!box) {
      failure = QStringLiteral("expected a message box for “%1”, got %2").arg(step.argument, window->metaObject()->className());
      return;
    }
    QAbstractButton* wanted = nullptr;
    for (QAbstractButton* button : box->buttons())
      if (QString(button->text()).remove(u'&').startsWith(step.argument)) wanted = button;
    if (!wanted) {
      failure = QStringLiteral("no button “%1” in the box “%2”").arg(step.argument, box->text());
      return;
    }
    for (int i = 0; i < 10 && box->focusWidget() != wanted; ++i)
      QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Tab);
    if (box->focusWidget() != wanted) {
      failure = QStringLiteral("Tab never reached “%1”").arg(step.argument);
      return;
    }
    QTest::keyClick(wanted, Qt::Key_Space);
    return;
  }
  if (!dialog) {
    failure = QStringLiteral("expected a file dialog for %1, got %2").arg(step.argument, window->metaObject()->className());
    return;
  }
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  proposedNames << edit->text();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Backspace);
  typeText(edit, step.argument);
  confirmName(edit);
  typedLast_ = true;
  lastName_ = step.argument;
}

void ModalDriver::typeText(QWidget* widget, const QString& text) {
  for (const char32_t c : text.toUcs4()) {
    const QString character = QString::fromUcs4(&c, 1);
    if (c >= 0x20 && c < 0x7F)
      QTest::keyClick(widget, char(c));
    else
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
  }
}
