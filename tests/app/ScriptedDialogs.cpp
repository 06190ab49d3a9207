/*
 * Plays back queued answers in the order they were added, and records each request before looking
 * for its answer, so a cancelled dialog is logged too.
 */
#include "ScriptedDialogs.h"

std::optional<QString> ScriptedDialogs::answer(bool save, const Vexlora::FileDialogRequest& request) {
  fileRequests.append({save, request});
  if (fileAnswers_.empty()) return std::nullopt;
  const QString name = fileAnswers_.front().value_or(QString());
  const bool chosen = fileAnswers_.front().has_value();
  fileAnswers_.pop_front();
  // Tells a queued Cancel from a queued empty name, which value_or alone would make look the same.
  if (!chosen) return std::nullopt;
  return name;
}

std::optional<QString> ScriptedDialogs::getOpenFileName(QWidget*, const Vexlora::FileDialogRequest& request) {
  return answer(false, request);
}

std::optional<QString> ScriptedDialogs::getSaveFileName(QWidget*, const Vexlora::FileDialogRequest& request) {
  return answer(true, request);
}

int ScriptedDialogs::question(QWidget*, const QString& text, const QStringList& answers) {
  questions << text;
  if (questionAnswers_.empty()) return int(answers.size()) - 1;
  const QString answer = questionAnswers_.front();
  questionAnswers_.pop_front();
  const qsizetype index = answers.indexOf(answer);
  // indexOf gives -1 for an answer not offered; with three answers that becomes 2.
  return int(index < 0 ? answers.size() - 1 : index);
}
