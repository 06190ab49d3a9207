/*
 * Connects a menu action to a chain of steps: find the path, create the file if needed, hand it to
 * the desktop. Each step that fails throws a translated message, which ErrorBox::run receives.
 */
#include "PronunciationDictionaryItem.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <stdexcept>

#include "ErrorBox.h"
#include "UserDictionaryFile.h"

namespace Vexlora {

PronunciationDictionaryItem::PronunciationDictionaryItem(QAction& item, const ErrorBox& errors, QObject* parent)
    : QObject(parent) {
  // `errors` is captured by reference and must outlive this object; with `this` as context, the
  // connection ends when the object is destroyed.
  connect(&item, &QAction::triggered, this, [&errors] { errors.run([] { open(); }); });
}

QString PronunciationDictionaryItem::path() { return QString::fromStdString(Engine::UserDictionaryFile::defaultPath()); }

void PronunciationDictionaryItem::open() {
  const QString file = path();
  if (file.isEmpty()) throw std::runtime_error(tr("找不到用户配置目录（HOME 未设置），无法打开读音词典。").toStdString());
  // Has to come before openUrl, which needs an existing file.
  if (!Engine::UserDictionaryFile::createIfMissing(file.toStdString()))
    throw std::runtime_error(tr("无法创建读音词典文件“%1”。").arg(QDir::toNativeSeparators(file)).toStdString());
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    throw std::runtime_error(tr("无法打开读音词典文件“%1”：没有找到编辑文本文件的程序。请用任意文本编辑器打开它。")
                                 .arg(QDir::toNativeSeparators(file))
                                 .toStdString());
}

}  // namespace Vexlora
