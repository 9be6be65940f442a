/*
 * Process-local handle tables.
 *
 * A handle is (tag << 56) | (generation << 16) | slot: never a pointer, never
 * 0, and a closed handle stays invalid even after its slot is reused (the
 * generation differs). The tag keeps device, control and Rt handles apart.
 * Objects are shared_ptrs, so a call that found an object keeps it alive
 * while another thread closes the handle.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_HANDLE_TABLE_H
#define ZYRA_PLATFORM_DEVICELIB_HANDLE_TABLE_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zyra::devicelib {

enum class HandleTag : uint8_t { Device = 0x01, Control = 0x02, Rt = 0x03 };

template <class T>
class HandleTable {
public:
    /* capacity: at most 65536 slots. */
    HandleTable(HandleTag tag, size_t capacity)
        : tag_(tag), slots_(capacity > 65536 ? 65536 : capacity) {}

    /* 0 when the table is full. */
    uint64_t insert(std::shared_ptr<T> object) {
        std::lock_guard<std::mutex> lock(mu_);
        for (size_t n = 0; n < slots_.size(); ++n) {
            // Round robin, so a freed slot is reused as late as possible.
            size_t i = (next_ + n) % slots_.size();
            Slot& slot = slots_[i];
            if (slot.object) continue;
            slot.generation = (slot.generation + 1) & kGenerationMask;
            if (slot.generation == 0) slot.generation = 1;
            slot.object = std::move(object);
            next_ = i + 1;
            return (uint64_t{static_cast<uint8_t>(tag_)} << 56) |
                   (uint64_t{slot.generation} << 16) | i;
        }
        return 0;
    }

    std::shared_ptr<T> find(uint64_t handle) const {
        std::lock_guard<std::mutex> lock(mu_);
        const Slot* slot = locate(handle);
        return slot ? slot->object : nullptr;
    }

    /* Removes and returns the object (null for an unknown handle). */
    std::shared_ptr<T> remove(uint64_t handle) {
        std::lock_guard<std::mutex> lock(mu_);
        Slot* slot = const_cast<Slot*>(locate(handle));
        if (!slot) return nullptr;
        std::shared_ptr<T> object = std::move(slot->object);
        slot->object.reset();
        return object;
    }

private:
    static constexpr uint32_t kGenerationMask = 0xFFFFFFFFu;

    struct Slot {
        uint32_t generation = 0;
        std::shared_ptr<T> object;
    };

    const Slot* locate(uint64_t handle) const {
        if (static_cast<uint8_t>(handle >> 56) != static_cast<uint8_t>(tag_)) return nullptr;
        size_t index = static_cast<size_t>(handle & 0xFFFF);
        uint64_t generation = (handle >> 16) & 0xFFFFFFFFFFull;  // bits 16..55
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        if (!slot.object || uint64_t{slot.generation} != generation) return nullptr;
        return &slot;
    }

    HandleTag tag_;
    mutable std::mutex mu_;
    std::vector<Slot> slots_;
    size_t next_ = 0;
};

}  // namespace zyra::devicelib

#endif
