/*
 * Takes the identity that decides whether a parsed file may serve again: the row's own fields plus
 * what fstat says of its open handle.
 */
#include "datasources/KeptFileData.h"

#include <sys/stat.h>

#include "datasources/DataFileIo.h"

namespace qor {

TFileIdentity FileIdentityOf(const TOpenedDataFile& file) {
    TFileIdentity identity;
    identity.Handle = file.Handle;
    identity.Format = file.Format;
    identity.FileName = file.FileName;
    struct stat info {};
    // When either test fails, Size stays -1, so known() is false and TKeptPerRow parses the file
    // anew.
    if (IsOpenDataFileHandle(file.Handle) && ::fstat(file.Handle, &info) == 0) {
        identity.Device = static_cast<uint64_t>(info.st_dev);
        identity.Inode = static_cast<uint64_t>(info.st_ino);
        identity.Size = static_cast<int64_t>(info.st_size);
        identity.ModifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    return identity;
}

}  // namespace qor
