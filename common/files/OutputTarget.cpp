#include "OutputTarget.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Vexlora {
namespace {

QString refuse(OutputTarget::Refusal& refusal, int error, const QString& reason) {
  refusal = {error, reason};
  return {};
}

// Whether the user may write a file or folder: the permission bits say so
// even for root, who may write anything, so that a file made read-only is
// never replaced behind its owner's back.
bool mayWrite(const QByteArray& path, const struct stat& st) {
  return ::access(path.constData(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

// The path a symbolic link leads to, through any chain of links; for a
// link to a name not (yet) taken, that name.
QString followLinks(const QString& path) {
  QFileInfo info(path);
  for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) {
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    info = QFileInfo(info.symLinkTarget());
  }
  return info.absoluteFilePath();
}

}  // namespace

QString OutputTarget::check(const QString& path, Refusal& refusal) {
  if (path.isEmpty()) return refuse(refusal, ENOENT, QStringLiteral("没有给出文件名"));
  const QString target = followLinks(path);
  const QFileInfo info(target);
  const QByteArray name = QFile::encodeName(info.fileName());
  if (name.size() > NAME_MAX)
    return refuse(refusal, ENAMETOOLONG,
                  QStringLiteral("文件名太长（%1 字节，最多 %2 字节）").arg(name.size()).arg(NAME_MAX));
  if (QFile::encodeName(target).size() >= PATH_MAX)
    return refuse(refusal, ENAMETOOLONG, QStringLiteral("路径太长（最多 %1 字节）").arg(PATH_MAX - 1));

  const QString folder = QDir::toNativeSeparators(info.absolutePath());
  const QByteArray folderPath = QFile::encodeName(folder);
  struct stat st {};
  if (::stat(folderPath.constData(), &st) != 0)
    return refuse(refusal, errno, QStringLiteral("文件夹“%1”不存在或无法访问").arg(folder));
  if (!S_ISDIR(st.st_mode)) return refuse(refusal, ENOTDIR, QStringLiteral("“%1”不是文件夹").arg(folder));
  if (::access(folderPath.constData(), W_OK | X_OK) != 0)
    return refuse(refusal, EACCES, QStringLiteral("没有在文件夹“%1”中写入的权限").arg(folder));

  const QByteArray targetPath = QFile::encodeName(target);
  if (::stat(targetPath.constData(), &st) != 0) {
    if (errno == ENOENT) return target;  // a new name
    return refuse(refusal, errno, QStringLiteral("无法访问这个文件"));
  }
  if (S_ISDIR(st.st_mode)) return refuse(refusal, EISDIR, QStringLiteral("这是一个文件夹，不是文件"));
  if (!S_ISREG(st.st_mode))
    return refuse(refusal, 0, QStringLiteral("这不是普通文件（而是设备、管道或套接字），不能被替换"));
  if (!mayWrite(targetPath, st)) return refuse(refusal, EACCES, QStringLiteral("文件是只读的，不能被替换"));
  return target;
}

}  // namespace Vexlora
