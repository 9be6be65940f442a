/*
 * Creates and opens named shared memory regions and named mutexes of the current namespace, and
 * gives each a handle in a 16384-slot table tagged Rt. objectName turns the UTF-16 name into the
 * namespaced object name that both kinds use. The first opener to claim a mutex block's init-state
 * word sets the block up, and later openers wait until it is marked ready. Wait, release and close
 * act on the handle's object, which the table keeps alive while a call uses it.
 */
#include "rt_objects.h"

#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "engine_link.h"
#include "handle_table.h"
#include "os.h"
#include "result_codes.h"
#include "transport.h"

namespace zyra::devicelib {

namespace {

constexpr uint64_t kMutexInitWaitNs = 2000000000ull;  // for another opener's init [ns]

// Regions leave mutex null. For a mutex it points into memory's mapping, so the two must live
// together.
struct RtObject {
    enum class Kind { Region, Mutex } kind;
    os::SharedMemory memory;
    pthread_mutex_t* mutex = nullptr;
};

HandleTable<RtObject>& rtTable() {
    static HandleTable<RtObject> table(HandleTag::Rt, 16384);
    return table;
}

/* "/NAME@NS" for a UTF-16 region name, or "" when it cannot be one. */
std::string objectName(const char16_t* name) {
    std::string utf8;
    if (!name || !transport::utf16ToUtf8(name, transport::kMaxRegionNameLength, &utf8)) return "";
    std::optional<std::string> ns = clientNamespace();
    // Without a valid namespace no object is named.
    if (!ns) return "";
    return transport::regionObjectName(utf8, *ns);
}

uint64_t insert(RtObject::Kind kind, os::SharedMemory memory, pthread_mutex_t* mutex = nullptr) {
    auto object = std::make_shared<RtObject>();
    object->kind = kind;
    object->memory = std::move(memory);
    object->mutex = mutex;
    return rtTable().insert(std::move(object));
}

/* The process that claimed a mutex's initialisation still exists (a zombie
 * does not count). */
bool claimantAlive(uint32_t pid) {
    os::ProcStat st;
    if (!os::readProcStat(static_cast<int32_t>(pid), &st)) return false;
    // Reads the state letter from the pid's process status; an unreadable status counts as gone.
    return st.state != 'Z' && st.state != 'X' && st.state != 'x';
}

std::shared_ptr<RtObject> findMutex(uint64_t handle) {
    std::shared_ptr<RtObject> object = rtTable().find(handle);
    // A region handle passed to wait or release counts as invalid.
    return object && object->kind == RtObject::Kind::Mutex ? object : nullptr;
}

}  // namespace

uint64_t rtCreateSharedMemory(uint32_t access, uint32_t size, const char16_t* name,
                              void** address) {
    (void)access;  // a region is created read-write
    std::string object = objectName(name);
    // A size of 0 or no out pointer fails before anything is opened.
    if (object.empty() || size == 0 || !address) return 0;
    os::SharedMemory memory =
        os::SharedMemory::open(object, os::SharedMemory::Mode::CreateOrOpen, size, true, nullptr);
    if (!memory.valid()) return 0;
    void* data = memory.data();
    uint64_t handle = insert(RtObject::Kind::Region, std::move(memory));
    // address is written only when a handle was issued; with a full table the object is released
    // and 0 returned.
    if (handle) *address = data;
    return handle;
}

uint64_t rtOpenSharedMemory(uint32_t access, const char16_t* name, void** address) {
    if (access != kRtAccessRead && access != kRtAccessReadWrite) return 0;
    std::string object = objectName(name);
    if (object.empty() || !address) return 0;
    os::SharedMemory memory = os::SharedMemory::open(
        object, os::SharedMemory::Mode::OpenExisting, 0, access == kRtAccessReadWrite, nullptr);
    if (!memory.valid()) return 0;
    void* data = memory.data();
    uint64_t handle = insert(RtObject::Kind::Region, std::move(memory));
    if (handle) *address = data;
    return handle;
}

uint64_t rtOpenMutex(const char16_t* name) {
    std::string object = objectName(name);
    if (object.empty()) return 0;
    os::SharedMemory memory = os::SharedMemory::open(
        object, os::SharedMemory::Mode::CreateOrOpen, sizeof(transport::NamedMutexBlock), true,
        nullptr);
    if (!memory.valid()) return 0;
    auto* block = static_cast<transport::NamedMutexBlock*>(memory.data());
    // initState holds 0 when fresh, the pid of the process setting it up, or kMutexReady.
    const uint32_t self = static_cast<uint32_t>(getpid());
    uint64_t until = os::monotonicNs() + kMutexInitWaitNs;
    for (;;) {
        uint32_t state = block->initState.load();
        if (state == transport::kMutexReady) break;
        // Fresh, or claimed by a process that died before it finished: ours.
        if ((state == 0 || !claimantAlive(state)) &&
            block->initState.compare_exchange_strong(state, self)) {
            block->magic = transport::kMutexMagic;
            if (!os::initSharedMutex(&block->mutex, true)) {
                // Setting it back to 0 and waking waiters lets another opener try.
                block->initState.store(0);
                os::futexWake(&block->initState);
                return 0;
            }
            block->initState.store(transport::kMutexReady);
            os::futexWake(&block->initState);
            break;
        }
        // Gives up when another claimant has not finished within kMutexInitWaitNs.
        if (os::monotonicNs() >= until) return 0;
        os::futexWait(&block->initState, state, 10000000);
    }
    if (block->magic != transport::kMutexMagic) return 0;  // some other object of that name
    return insert(RtObject::Kind::Mutex, std::move(memory), &block->mutex);
}

int32_t rtWaitForSingleObject(uint64_t handle, uint32_t timeoutMs) {
    std::shared_ptr<RtObject> object = findMutex(handle);
    if (!object) return rc::kInvalidArgument;
    // Any other value passes through as milliseconds (500 stays 500); kRtWaitForever becomes -1.
    int64_t timeout = timeoutMs == kRtWaitForever ? -1 : int64_t{timeoutMs};
    switch (os::lockSharedMutex(object->mutex, timeout)) {
        case os::LockResult::Locked:
        // OwnerDied still gives this caller the lock, after its previous holder died.
        case os::LockResult::OwnerDied:
            return rc::kOk;
        case os::LockResult::TimedOut:
            return rc::kWaitTimeout;
        default:
            return rc::kLockFailed;
    }
}

int32_t rtReleaseMutex(uint64_t handle) {
    std::shared_ptr<RtObject> object = findMutex(handle);
    if (!object) return rc::kInvalidArgument;
    // Unlock fails when this thread does not hold the mutex, and that is reported as kLockFailed.
    return pthread_mutex_unlock(object->mutex) == 0 ? rc::kOk : rc::kLockFailed;
}

int32_t rtCloseHandle(uint64_t handle) {
    // A second close finds no matching slot and gives kInvalidArgument.
    return rtTable().remove(handle) ? rc::kOk : rc::kInvalidArgument;
}

}  // namespace zyra::devicelib
