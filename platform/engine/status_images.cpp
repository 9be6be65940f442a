/*
 * Publishes status images as shared-memory objects, each a header plus data, and mirrors each one
 * into the control block's image table at the index it has in the local list. Entries are only
 * appended, and withdrawAll clears both together, so the two stay in step. One mutex guards every
 * access.
 */
#include "status_images.h"

#include <cstring>
#include <utility>

namespace zyra::engine {

using transport::ImageHeader;

ImageRegistry::ImageRegistry(transport::ControlBlock* cb, std::string ns, uint64_t instance)
    : cb_(cb), ns_(std::move(ns)), instance_(instance) {}

// Destroying the registry withdraws every image, so clients see them gone.
ImageRegistry::~ImageRegistry() { withdrawAll(); }

uint8_t* ImageRegistry::publish(uint32_t moduleId, uint32_t index, uint32_t size) {
    std::lock_guard<std::mutex> lock(mu_);
    // A zero size, a full table or an already published (module, index) yields null.
    if (size == 0 || images_.size() >= transport::kMaxImages) return nullptr;
    for (const Image& image : images_) {
        if (image.moduleId == moduleId && image.index == index) return nullptr;
    }
    std::string name = transport::imageName(ns_, moduleId, index);
    // Removing any leftover object first lets the exclusive create succeed.
    os::SharedMemory::unlink(name);  // a leftover of an engine that died
    os::SharedMemory memory = os::SharedMemory::open(
        name, os::SharedMemory::Mode::CreateExclusive, transport::kImageDataOffset + size, true,
        nullptr);
    if (!memory.valid()) return nullptr;

    auto* header = static_cast<ImageHeader*>(memory.data());
    header->magic = transport::kImageMagic;
    header->layoutVersion = transport::kLayoutVersion;
    header->instance = instance_;
    header->moduleId = moduleId;
    header->index = index;
    header->size = size;
    // The release order makes the header fields visible before live reads 1.
    header->live.store(1, std::memory_order_release);

    // images_.size() is the index this image will have in images_.
    transport::ImageEntry& entry = cb_->images[images_.size()];
    entry.moduleId = moduleId;
    entry.index = index;
    entry.size = size;
    entry.live = 1;

    uint8_t* bytes = static_cast<uint8_t*>(memory.data()) + transport::kImageDataOffset;
    images_.push_back(Image{moduleId, index, size, std::move(name), std::move(memory)});
    return bytes;
}

bool ImageRegistry::lookup(uint32_t moduleId, uint32_t index, uint32_t* size) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (const Image& image : images_) {
        if (image.moduleId == moduleId && image.index == index) {
            *size = image.size;
            return true;
        }
    }
    return false;
}

const uint8_t* ImageRegistry::bytes(uint32_t moduleId, uint32_t index, uint32_t* size) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (const Image& image : images_) {
        if (image.moduleId == moduleId && image.index == index) {
            if (size) *size = image.size;
            return static_cast<const uint8_t*>(image.memory.data()) + transport::kImageDataOffset;
        }
    }
    return nullptr;
}

void ImageRegistry::withdrawAll() {
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t i = 0; i < images_.size(); ++i) {
        // Each header is marked withdrawn before its object is unlinked and its table entry
        // cleared.
        static_cast<ImageHeader*>(images_[i].memory.data())->live.store(0);
        os::SharedMemory::unlink(images_[i].objectName);
        cb_->images[i].live = 0;
    }
    images_.clear();
}

}  // namespace zyra::engine
