/*
 * A switch picks a fixed phrase for the errno value passed in; it reads the argument, never errno
 * itself, so a caller can pass a value it saved earlier.
 */
#include "SystemErrorReason.h"

#include <cerrno>
#include <cstring>

namespace Vexlora {

std::string systemErrorReason(int error) {
  switch (error) {
    case ENOSPC: return "磁盘已满";
    case EDQUOT: return "超出了磁盘配额";
    case EFBIG: return "文件超出了允许的大小";
    case EROFS: return "文件系统是只读的";
    case EACCES:
    case EPERM: return "没有权限";
    case ENOENT: return "文件或文件夹不存在";
    case EEXIST: return "已经存在";
    case EIO: return "读写设备出错";
    case EPIPE: return "接收的一方已关闭";
    case ELOOP: return "符号链接的层次太多";
    case ENAMETOOLONG: return "文件名太长";
    case EISDIR: return "这是一个文件夹";
    case ENOTDIR: return "路径中有一部分不是文件夹";
    case EXDEV: return "不在同一个文件系统上";
    case ENOMEM: return "内存不足";
    case EMFILE:
    case ENFILE: return "打开的文件太多";
    case EAGAIN: return "资源暂时不可用，读写它需要等待";
    default: break;
  }
  // GNU strerror_r returns the text, which may or may not be in `buffer`.
  char buffer[256];
  // The std::string result copies the text before buffer goes out of scope.
  return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace Vexlora
