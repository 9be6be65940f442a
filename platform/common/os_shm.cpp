// POSIX shared memory objects.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "os.h"

namespace zyra::os {

namespace {
constexpr mode_t kOwnerOnly = 0600;

void setError(int* error, int value) {
    if (error) *error = value;
}
}  // namespace

// The source is left empty, so its destructor unmaps nothing.
SharedMemory::SharedMemory(SharedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      created_(std::exchange(other.created_, false)) {}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    // Without this check a self-move would unmap its own mapping in reset and keep a dangling
    // pointer.
    if (this != &other) {
        reset();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        created_ = std::exchange(other.created_, false);
    }
    return *this;
}

SharedMemory::~SharedMemory() { reset(); }

// Only the mapping goes away; the named object stays until unlink.
void SharedMemory::reset() {
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
    created_ = false;
}

SharedMemory SharedMemory::open(const std::string& name, Mode mode, size_t size, bool writable,
                                int* error) {
    SharedMemory result;
    setError(error, 0);
    int fd = -1;
    bool created = false;
    if (mode == Mode::OpenExisting) {
        fd = shm_open(name.c_str(), writable ? O_RDWR : O_RDONLY, 0);
    } else {
        // Create modes need a nonzero size because the object is sized from it.
        if (size == 0) {
            setError(error, EINVAL);
            return result;
        }
        writable = true;
        // O_EXCL first decides whether this call is the creator; only CreateOrOpen falls back to a
        // plain open when the name is taken.
        fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, kOwnerOnly);
        if (fd >= 0) {
            created = true;
            fchmod(fd, kOwnerOnly);  // whatever the umask
        } else if (errno == EEXIST && mode == Mode::CreateOrOpen) {
            fd = shm_open(name.c_str(), O_RDWR, 0);
        }
    }
    if (fd < 0) {
        setError(error, errno);
        return result;
    }

    struct stat st {};
    if (fstat(fd, &st) != 0) {
        setError(error, errno);
        close(fd);
        return result;
    }
    size_t objectSize = static_cast<size_t>(st.st_size);
    size_t mapSize = objectSize;
    if (mode == Mode::OpenExisting) {
        // An empty object is rejected. Size 0 maps the whole object, otherwise only the first size
        // bytes: an 8192-byte object opened with size 4096 maps 4096.
        if (objectSize == 0 || objectSize < size) {
            setError(error, EINVAL);
            close(fd);
            return result;
        }
        if (size) mapSize = size;
    } else if (objectSize < size) {
        // An exclusive creator alone sizes its object. Openers of a shared
        // name may race each other (and its creator): they only ever grow it,
        // so nobody shrinks what another process has mapped already.
        int rc;
        if (mode == Mode::CreateExclusive) {
            rc = ftruncate(fd, static_cast<off_t>(size)) == 0 ? 0 : errno;
        } else {
            // posix_fallocate only ever extends the object, unlike ftruncate, which sets its exact
            // length.
            rc = posix_fallocate(fd, 0, static_cast<off_t>(size));
        }
        // The length is read again because it may now be larger than size, and the whole of it is
        // mapped.
        if (rc == 0 && fstat(fd, &st) != 0) rc = errno;
        if (rc != 0) {
            setError(error, rc);
            close(fd);
            // A creator removes its half-made object so the name is not left behind; an opener
            // never unlinks.
            if (created) shm_unlink(name.c_str());
            return result;
        }
        mapSize = static_cast<size_t>(st.st_size);
    }

    void* p = mmap(nullptr, mapSize, writable ? (PROT_READ | PROT_WRITE) : PROT_READ, MAP_SHARED,
                   fd, 0);
    // errno is saved before close, which may overwrite it.
    int mapErrno = errno;
    close(fd);
    if (p == MAP_FAILED) {
        setError(error, mapErrno);
        if (created) shm_unlink(name.c_str());
        return result;
    }
    result.data_ = p;
    result.size_ = mapSize;
    result.created_ = created;
    return result;
}

bool SharedMemory::unlink(const std::string& name) { return shm_unlink(name.c_str()) == 0; }

size_t SharedMemory::unlinkAllEndingWith(const std::string& suffix) {
    // POSIX shared memory objects are the files of /dev/shm here.
    DIR* dir = opendir("/dev/shm");
    if (!dir) return 0;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // The name must be strictly longer than the suffix, so a name equal to it is skipped.
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        struct stat st;
        // Only regular files owned by the effective user are taken, and symbolic links are not
        // followed.
        if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        // Names are gathered first and unlinked after closedir, so the folder is not changed while
        // it is being read.
        names.push_back("/" + name);
    }
    closedir(dir);
    size_t removed = 0;
    for (const std::string& name : names) removed += shm_unlink(name.c_str()) == 0 ? 1 : 0;
    return removed;
}

bool SharedMemory::exists(const std::string& name) {
    // Any failure to open, not only a missing name, counts as not existing.
    int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace zyra::os
