#pragma once
// Records the message windows a test provokes instead of opening them, and answers questions
// with a chosen button.

#include <QString>
#include <QStringList>

#include "shell/message_window.h"

namespace zr::testing {

class MessageLog {
 public:
  explicit MessageLog(int answer = 1) : answer_(answer) {
    shell::setMessageInterceptor([this](const QString& text, bool, bool twoButtons) {
      shown << text;
      questions += twoButtons ? 1 : 0;
      return answer_;
    });
  }
  ~MessageLog() { shell::setMessageInterceptor({}); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  void answer(int button) { answer_ = button; }
  // The text ids or texts shown, in order; cleared by take().
  QStringList take() {
    QStringList all = shown;
    shown.clear();
    return all;
  }

  QStringList shown;
  int questions = 0;

 private:
  int answer_;
};

// The fixed part of a translated text with one argument ("...: %1" -> "...: ").
inline QString textBefore(const char* id) {
  return qtTrId(id).section(QStringLiteral("%1"), 0, 0);
}

}  // namespace zr::testing
