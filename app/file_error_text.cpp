/*
 * Turns an errno value into a short Chinese phrase for messages: common causes share fixed
 * wordings, and other values show their number with the C library's text.
 */
#include "app/file_error_text.h"

#include <cerrno>
#include <cstring>

QString file_error_text(int error)
{
    switch (error) {
    case 0:
        return QStringLiteral("原因不明");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case ENOSPC:
        return QStringLiteral("磁盘已满");
    case EDQUOT:
        return QStringLiteral("超出了磁盘配额");
    case EFBIG:
        return QStringLiteral("文件超出了允许的大小");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件夹不存在");
    case EISDIR:
        return QStringLiteral("目标不是普通文件");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长");
    case EIO:
        return QStringLiteral("读写设备出错");
    default:
        break;
    }
    // The first arg() fills %1, the second %2. strerror answers in the locale's encoding, hence
    // fromLocal8Bit.
    return QStringLiteral("系统错误 %1(%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}
