#include "ErrorBox.h"

#include "UserDialogs.h"

namespace Vexlora {

QString ErrorBox::text(const QString& message) {
  if (message.isEmpty() || message.back().unicode() <= u'.') return message;
  // A Chinese message that already ends its sentence gets no second mark
  // (a "." after "。" reads as a typing error).
  if (QStringView(u"。！？…．").contains(message.back())) return message;
  return message + u'.';
}

void ErrorBox::show(const QString& message) const { dialogs_.error(owner_, text(message)); }

void ErrorBox::show(const std::exception& error) const { show(QString::fromUtf8(error.what())); }

void ErrorBox::showUnknown() const { show(QStringLiteral("未知错误")); }

}  // namespace Vexlora
