// Answers file dialogs and message boxes in a person's place, and records
// what the window asked and said.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "UserDialogs.h"

class ScriptedDialogs : public Vexlora::UserDialogs {
 public:
  struct FileRequest {
    bool save = false;
    Vexlora::FileDialogRequest request;
  };

  // The next file dialog's answer: a name, or nothing for Cancel. With no
  // answer queued, the dialog is cancelled.
  void answerFile(std::optional<QString> answer) { fileAnswers_.push_back(std::move(answer)); }

  std::optional<QString> getOpenFileName(QWidget* parent, const Vexlora::FileDialogRequest& request) override;
  std::optional<QString> getSaveFileName(QWidget* parent, const Vexlora::FileDialogRequest& request) override;
  // The next question's answer, by its text. With none queued, or one the
  // question does not offer, the last answer (Cancel) is chosen.
  void answerQuestion(const QString& answer) { questionAnswers_.push_back(answer); }
  int question(QWidget* parent, const QString& text, const QStringList& answers) override;
  void message(QWidget*, const QString& text) override { messages << text; }
  void error(QWidget*, const QString& text) override { errors << text; }

  QList<FileRequest> fileRequests;
  QStringList messages;
  QStringList errors;
  QStringList questions;

 private:
  std::optional<QString> answer(bool save, const Vexlora::FileDialogRequest& request);
  std::deque<std::optional<QString>> fileAnswers_;
  std::deque<QString> questionAnswers_;
};
