/*
 * One device on the engine: its command channel /ZYRAEngine@NS:dev<id>, the
 * service thread that answers the commands posted there, and its status
 * channels.
 *
 * The service thread sleeps on the channel's request word, spins a while
 * (transport::kEngineSpinNs) after each answer since the next command tends
 * to follow at once, and sleeps in slices of transport::kWaitSliceNs. It
 * never waits on the client: an answer nobody reads is simply left there.
 * Each answer carries the engine's time for the command (pick-up to answer)
 * and the module handler's own time, for the client's statistics.
 */
#ifndef ZYRA_PLATFORM_ENGINE_DEVICE_SERVICE_H
#define ZYRA_PLATFORM_ENGINE_DEVICE_SERVICE_H

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "os.h"
#include "spin.h"
#include "transport.h"

namespace zyra::engine {

class Engine;

struct StatusChannel {
    uint32_t moduleId;
    uint32_t index;
    uint32_t updatePeriod;  // [cycles]
};

class DeviceService {
public:
    DeviceService(Engine& engine, int32_t id, uint32_t generation, os::ProcessIdentity client);
    /* Stops the thread (waits for a command in progress) and unlinks the channel. */
    ~DeviceService();
    DeviceService(const DeviceService&) = delete;
    DeviceService& operator=(const DeviceService&) = delete;

    /* Creates the channel and starts the service thread. */
    bool open(std::string* error);
    /* Asks the thread to end and tells the client the channel is closed. */
    void requestStop();
    /* True once the service thread has ended (or never started). */
    bool exited() const { return exited_.load(); }

    int32_t id() const { return id_; }
    uint32_t generation() const { return generation_; }
    const os::ProcessIdentity& client() const { return client_; }

    /* Status channels of this device; the control thread's alone. */
    std::map<int32_t, StatusChannel> statusChannels;

private:
    void run();
    void serve(uint32_t seq);

    Engine& engine_;
    int32_t id_;
    uint32_t generation_;
    os::ProcessIdentity client_;
    std::string objectName_;
    os::SharedMemory memory_;
    transport::ChannelHeader* header_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    SpinBudget spin_{transport::kEngineSpinNs};  // the service thread's own
    std::atomic<bool> exited_{true};
};

}  // namespace zyra::engine

#endif
