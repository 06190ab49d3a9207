#include "ErrorBox.h"

#include "UserDialogs.h"

namespace Vexlora {

QString ErrorBox::text(const QString& message) {
  if (message.isEmpty() || message.back().unicode() <= u'.') return message;
  // A Chinese message that already ends its sentence gets no second mark
  // (a "." after "。" reads as a typing error), also when a closing quote
  // or bracket follows the mark: “……无法打开。” or （……已停止。）.
  qsizetype end = message.size();
  while (end > 0 && QStringView(u"”’」』）》〉】］").contains(message[end - 1])) --end;
  if (end > 0 && QStringView(u"。！？…．").contains(message[end - 1])) return message;
  return message + u'.';
}

void ErrorBox::show(const QString& message) const { dialogs_.error(owner_, text(message)); }

void ErrorBox::show(const std::exception& error) const { show(QString::fromUtf8(error.what())); }

void ErrorBox::showUnknown() const { show(QStringLiteral("未知错误")); }

}  // namespace Vexlora
