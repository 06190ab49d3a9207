#include "PronunciationDictionaryItem.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QUrl>
#include <stdexcept>

#include "MenuPlacement.h"
#include "Unit1.h"
#include "UserDictionaryFile.h"

namespace Vexlora {

PronunciationDictionaryItem::PronunciationDictionaryItem(TForm1& form) : QObject(&form) {
  item_ = new QAction(tr("读音词典…"), form.N6);
  item_->setObjectName(QStringLiteral("DictionaryItem"));
  item_->setStatusTip(tr("编辑自己的读音词典：每行“词<Tab>拼音”，例如“重庆<Tab>chong2 qing4”"));
  MenuPlacement::insertAfter(*form.N6, form.MP31, item_);
  connect(item_, &QAction::triggered, &form, [&form] { form.errorBox().run([] { open(); }); });
}

QString PronunciationDictionaryItem::path() { return QString::fromStdString(Engine::UserDictionaryFile::defaultPath()); }

void PronunciationDictionaryItem::open() {
  const QString file = path();
  if (file.isEmpty()) throw std::runtime_error(tr("找不到用户配置目录（HOME 未设置），无法打开读音词典。").toStdString());
  if (!Engine::UserDictionaryFile::createIfMissing(file.toStdString()))
    throw std::runtime_error(tr("无法创建读音词典文件“%1”。").arg(QDir::toNativeSeparators(file)).toStdString());
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
    throw std::runtime_error(tr("无法打开读音词典文件“%1”：没有找到编辑文本文件的程序。请用任意文本编辑器打开它。")
                                 .arg(QDir::toNativeSeparators(file))
                                 .toStdString());
}

}  // namespace Vexlora
