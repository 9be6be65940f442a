/*
 * A device as the client holds it: the mapping of its command channel, the
 * command round trip, and its status channels.
 *
 * Commands of one device are serialised by a process-local mutex. A command
 * writes the request, bumps the request word, wakes the service thread only
 * when it sleeps, spins up to transport::kClientSpinNs for the answer, then
 * sleeps in slices of transport::kWaitSliceNs, checking between slices that
 * the engine lives. A command that timed out leaves the channel busy: the
 * next one first waits for that late answer, so it never lands in a new out
 * record.
 */
#ifndef ZYRA_PLATFORM_DEVICELIB_DEVICE_H
#define ZYRA_PLATFORM_DEVICELIB_DEVICE_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "engine_link.h"
#include "handle_table.h"
#include "os.h"
#include "qxdll.h"
#include "transport.h"

namespace zyra::devicelib {

constexpr uint32_t kPlainCommandTimeoutMs = 30000;  // the forms without OpOptions [ms]

struct Command {
    uint32_t moduleId = 0;
    uint32_t commandId = 0;
    const void* in1 = nullptr;
    uint32_t in1Size = 0;
    const void* in2 = nullptr;
    uint32_t in2Size = 0;
    void* out1 = nullptr;
    uint32_t out1Size = 0;
    void* out2 = nullptr;
    uint32_t out2Size = 0;
    uint32_t flag = 0;
    const QxOpOptions* options = nullptr;  // the Op forms
    const QxApiVersion* version = nullptr;
    bool dbl = false;
};

class Device {
public:
    /* A new device on the engine of the current namespace. */
    static int32_t create(const char16_t* name, int32_t type, std::shared_ptr<Device>* out);
    ~Device();

    /* Frees the device on the engine. Later calls answer 301. */
    int32_t close();
    int32_t id() const { return id_; }
    int32_t send(const Command& command);

    int32_t requestStatus(uint32_t moduleId, uint32_t index, uint32_t size, uint32_t period,
                          int32_t* channelId);
    int32_t getStatus(int32_t channelId, const void** data);
    int32_t freeStatus(int32_t channelId);
    int32_t setStatusPeriod(int32_t channelId, uint32_t period);

    std::atomic<int32_t> deterMode{-1};

private:
    struct StatusMapping {
        os::SharedMemory memory;
        const transport::ImageHeader* header = nullptr;
        const uint8_t* data = nullptr;
    };

    Device() = default;
    transport::ControlRequest controlRequest(transport::ControlOp op) const;
    /* 0 once answer seq is in; 263 or 270 (the channel is left busy). */
    int32_t waitAnswer(uint32_t seq, uint64_t deadlineNs);

    std::shared_ptr<EngineLink> engine_;
    os::SharedMemory channel_;
    transport::ChannelHeader* header_ = nullptr;
    int32_t id_ = -1;
    uint32_t generation_ = 0;
    os::ProcessIdentity self_;

    std::mutex commandMu_;  // one command at a time; guards the fields below
    bool closed_ = false;
    bool busy_ = false;  // the request lastSeq_ timed out unanswered
    uint32_t lastSeq_ = 0;

    std::mutex statusMu_;
    std::map<int32_t, std::unique_ptr<StatusMapping>> status_;
};

HandleTable<Device>& deviceTable();

}  // namespace zyra::devicelib

#endif
