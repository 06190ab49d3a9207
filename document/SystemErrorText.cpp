/*
 * Turns an errno value into a reason to show the user, with fixed wording for the listed codes and
 * the C library's message for the rest.
 */
#include "SystemErrorText.h"

#include <cerrno>
#include <cstring>

namespace Vexlora {

QString systemErrorText(int error) {
  switch (error) {
    case ENOSPC: return QStringLiteral("磁盘已满");
    case EDQUOT: return QStringLiteral("超出了磁盘配额");
    case EFBIG: return QStringLiteral("文件超出了允许的大小");
    case EROFS: return QStringLiteral("文件系统是只读的");
    case EACCES:
    case EPERM: return QStringLiteral("没有权限");
    case ENOENT: return QStringLiteral("文件或文件夹不存在");
    case EIO: return QStringLiteral("读写设备出错");
    case EPIPE: return QStringLiteral("接收的一方已关闭");
    case ENAMETOOLONG: return QStringLiteral("文件名太长");
    case EISDIR: return QStringLiteral("这是一个文件夹");
    case ENOTDIR: return QStringLiteral("路径中有一部分不是文件夹");
    case EAGAIN: return QStringLiteral("资源暂时不可用，读写它需要等待");
    default: break;
  }
  char buffer[256];
  // The text is taken from the return value, since GNU strerror_r may return a static string and
  // leave the buffer unused.
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

}  // namespace Vexlora
