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
 *
 * Device services: settings (name, interrupt id, watchdog, wait event,
 * auto-quit) go to the engine through the control channel; reads (name,
 * interrupt id, watchdog, the device list, the wait event) come straight from
 * the device table in the control block.
 *
 * Statistics (while switched on) count this device's commands of every send
 * form: success (the engine answered 0), failed (any other answer of the
 * engine, or refused here before it was sent: 317, 320, 329), system failed
 * (no answer: 263, 270). Times [us] are taken for every answered command:
 * the round trip here (request posted to answer copied out), the engine's
 * time (pick-up to answer) and the handler's own time (only commands a module
 * handler ran). Averages are the sum over the count of timed commands.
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
#include "spin.h"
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

    /* One setting of this device on the engine (SetDeviceName ... SetAutoQuit):
     * 0, the engine's answer, or 263/264/270 from the control channel. */
    int32_t configure(transport::ControlOp op, uint32_t arg0, uint32_t arg1 = 0,
                      const char16_t* name = nullptr);
    /* The name, cut to at most chars - 1 units (never half a surrogate pair)
     * and 0-terminated. */
    int32_t name(char16_t* buffer, uint32_t chars);
    int32_t interruptId(uint8_t* value);
    int32_t watchdog(uint32_t* watchdogMs, uint32_t* count);
    /* QXDLL_DEVICE_LIST_SIZE bytes: the live devices of the engine. */
    int32_t allDevices(uint8_t* list);
    /* 0 and *code (may be null) as soon as the event is set; 330 after waitMs
     * [ms] (kWaitForever: no limit); 263 once the engine or the device is gone. */
    int32_t waitEvent(uint32_t waitMs, int32_t* code);
    /* On: counting starts from zero. Off: the figures stay as they are. */
    void setStatistic(bool on);
    /* QXDLL_STATISTIC_SIZE bytes. */
    void statistic(uint8_t* record);

    std::atomic<int32_t> deterMode{-1};

    static constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

private:
    struct StatusMapping {
        os::SharedMemory memory;
        const transport::ImageHeader* header = nullptr;
        const uint8_t* data = nullptr;
    };

    /* Times of one kind [us]. */
    struct Timing {
        uint32_t count = 0, cur = 0, min = 0, max = 0;
        uint64_t sum = 0;
        void add(uint32_t us);
        void write(uint8_t* at, uint8_t* sumAt) const;  // cur, avg, min, max; sum
    };
    struct Statistics {
        uint32_t success = 0, failed = 0, sysFailed = 0;
        Timing api, rt, proc;
    };
    /* What one command came to, for the statistics. */
    struct Outcome {
        bool answered = false;  // the engine answered it
        uint64_t roundTripNs = 0;
        transport::CommandAnswer answer{};
    };

    Device() = default;
    transport::ControlRequest controlRequest(transport::ControlOp op) const;
    int32_t transact(const Command& command, Outcome* outcome);
    /* 0 once answer seq is in; 263 or 270 (the channel is left busy). */
    int32_t waitAnswer(uint32_t seq, uint32_t timeoutMs);
    /* This device's entry of the device table while the device and its
     * engine live; else null and *result 301 (closed here) or 263. */
    const transport::DeviceRecord* record(int32_t* result) const;
    bool ours(const transport::DeviceRecord& record) const;

    std::shared_ptr<EngineLink> engine_;
    os::SharedMemory channel_;
    transport::ChannelHeader* header_ = nullptr;
    int32_t id_ = -1;
    uint32_t generation_ = 0;
    os::ProcessIdentity self_;

    std::atomic<bool> closed_{false};  // set under commandMu_

    std::mutex commandMu_;  // one command at a time; guards the fields below
    bool busy_ = false;  // the request lastSeq_ timed out unanswered
    SpinBudget spin_{transport::kClientSpinNs};  // guarded by commandMu_
    uint32_t lastSeq_ = 0;

    std::atomic<bool> statisticOn_{false};
    std::mutex statisticMu_;
    Statistics statistic_;

    std::mutex statusMu_;
    std::map<int32_t, std::unique_ptr<StatusMapping>> status_;
};

HandleTable<Device>& deviceTable();

}  // namespace zyra::devicelib

#endif
