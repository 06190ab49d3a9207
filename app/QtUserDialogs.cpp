/*
 * Runs each dialog modally on the stack and turns its outcome into a plain value: a path or
 * nullopt for files, an index into the answers for questions. Opening and saving share
 * runFileDialog, and the two kinds of message share showBox.
 */
#include "QtUserDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "AppTitle.h"

namespace Vexlora {
namespace {

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Replaces the file mode set just above; a folder request has no use for name filters.
  if (request.folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialog.setNameFilters(QtUserDialogs::nameFilters(request.filter));
  }
  // Accepts the extension with or without its dot: ".mp3" and "mp3" both give "mp3".
  QString suffix = request.defaultExt;
  if (suffix.startsWith(u'.')) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
  // A name typed without an extension gets the one of the entry chosen in the
  // type list ("*.mp3"), not always the first entry's.
  if (mode == QFileDialog::AcceptSave) {
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
      // Matches only an entry with a single plain extension: "MP3 (*.mp3)" gives "mp3", while
      // "(*.htm *.html)" or "(*.*)" does not match and leaves the suffix as it was.
      static const QRegularExpression single(QStringLiteral("\\(\\*\\.(\\w+)\\)$"));
      const QRegularExpressionMatch match = single.match(filter);
      if (match.hasMatch()) dialog.setDefaultSuffix(match.captured(1));
    });
  }
  if (!request.fileName.isEmpty()) {
    const QFileInfo proposed(request.fileName);
    // An absolute proposal is split into folder and name; a relative one leaves the dialog's
    // starting folder alone.
    if (proposed.isAbsolute()) dialog.setDirectory(proposed.absolutePath());
    dialog.selectFile(proposed.isAbsolute() ? proposed.fileName() : request.fileName);
  }
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return files.first();
}

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
  QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, parent);
  // Without this, Qt guesses the format, and a text that looks like markup would be rendered
  // instead of shown as written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

// Takes the parts in pairs, so "Text|*.txt;*.md|All|*" becomes "Text (*.txt *.md)" and "All (*)".
// A last label without a pattern is dropped.
QStringList QtUserDialogs::nameFilters(const QString& filter) {
  QStringList result;
  const QStringList parts = filter.split(u'|');
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& label = parts[i];
    const QString pattern = QString(parts[i + 1]).replace(u';', u' ');
    // A label that already ends in "(pattern)" is a complete Qt filter.
    if (label.endsWith(u'(' + pattern + u')'))
      result << label;
    else
      result << label + QStringLiteral(" (") + pattern + u')';
  }
  return result;
}

std::optional<QString> QtUserDialogs::getOpenFileName(QWidget* parent, const FileDialogRequest& request) {
  return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtUserDialogs::getSaveFileName(QWidget* parent, const FileDialogRequest& request) {
  return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

// Returns the index of the chosen answer. The first answer is the default button and the last one
// is what Escape or closing the box means, so callers must put the harmless choice last.
int QtUserDialogs::question(QWidget* parent, const QString& text, const QStringList& answers) {
  QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton, parent);
  box.setTextFormat(Qt::PlainText);
  QList<QPushButton*> buttons;
  for (qsizetype i = 0; i < answers.size(); ++i) {
    const bool last = i + 1 == answers.size();
    // With three answers the roles are accept, destructive, reject; a single answer is accept, as
    // the first test wins. The platform's style may order buttons by role, so the index comes from
    // `buttons`, not from the position on screen.
    const auto role = i == 0 ? QMessageBox::AcceptRole : last ? QMessageBox::RejectRole : QMessageBox::DestructiveRole;
    buttons << box.addButton(answers[i], role);
  }
  if (!buttons.isEmpty()) {
    box.setDefaultButton(buttons.first());
    box.setEscapeButton(buttons.last());
  }
  box.exec();
  const qsizetype chosen = buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton()));
  // No button of ours clicked counts as the last answer; with an empty list that is -1.
  return int(chosen < 0 ? answers.size() - 1 : chosen);
}

void QtUserDialogs::message(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::NoIcon, text); }

void QtUserDialogs::error(QWidget* parent, const QString& text) { showBox(parent, QMessageBox::Critical, text); }

}  // namespace Vexlora
