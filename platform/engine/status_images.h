/*
 * Status images: byte images a module publishes in shared memory and clients
 * map read-only through status channels. Each image is one object
 * /ZYRAEngine@NS:img<module>.<index> holding an ImageHeader and the bytes.
 */
#ifndef ZYRA_PLATFORM_ENGINE_STATUS_IMAGES_H
#define ZYRA_PLATFORM_ENGINE_STATUS_IMAGES_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "os.h"
#include "transport.h"

namespace zyra::engine {

class ImageRegistry {
public:
    /* cb: the engine's control block, where the table of images is shown. */
    ImageRegistry(transport::ControlBlock* cb, std::string ns, uint64_t instance);
    ~ImageRegistry();

    /* Writable, zeroed image bytes; null when (module, index) is taken, the
     * table is full, size is 0 or the object cannot be made. */
    uint8_t* publish(uint32_t moduleId, uint32_t index, uint32_t size);
    /* True and the size [bytes] when the image is published. */
    bool lookup(uint32_t moduleId, uint32_t index, uint32_t* size) const;
    /* The image bytes (and their size), or null. */
    const uint8_t* bytes(uint32_t moduleId, uint32_t index, uint32_t* size) const;
    /* Marks every image withdrawn (clients see it) and unlinks it. */
    void withdrawAll();

private:
    struct Image {
        uint32_t moduleId;
        uint32_t index;
        uint32_t size;
        std::string objectName;
        os::SharedMemory memory;
    };

    transport::ControlBlock* cb_;
    std::string ns_;
    uint64_t instance_;
    mutable std::mutex mu_;
    std::vector<Image> images_;
};

}  // namespace zyra::engine

#endif
