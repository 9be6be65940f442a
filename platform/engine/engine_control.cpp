// The control thread: control channel requests, dead clients, device reaping.
#include <unistd.h>

#include <cstring>

#include "device_service.h"
#include "engine.h"
#include "result_codes.h"

namespace zyra::engine {

using transport::ControlAnswer;
using transport::ControlOp;
using transport::ControlRequest;

namespace {
// Every 100 ms the control thread checks for dead clients and reaps retired devices. It is also
// the longest the futex wait sleeps, so a shutdown flag set in the control block is noticed within
// this period even when no request arrives.
constexpr uint64_t kSweepPeriodNs = 100000000;  // dead-client check [ns]
// This is the longest a CloseDevice answer is held back while the closed device's thread ends, so
// that in the common case the slot and channel are freed before the client gets its answer.
constexpr uint64_t kCloseWaitNs = 200000000;    // a close waits this long for the thread [ns]
}  // namespace

// Serves one request per change of the request sequence, comparing only for inequality, so a
// wrapped counter still counts as new. After each request, and after each sweep, it loops straight
// back to re-read the sequence, so back-to-back requests are not delayed by a sleep.
void Engine::controlLoop() {
    // The block is fresh: sequence 0 is "nothing asked yet". (Reading the word
    // here instead would lose a request posted before this thread first ran.)
    uint32_t last = 0;
    uint64_t nextSweep = os::monotonicNs() + kSweepPeriodNs;
    while (!stopping_.load()) {
        // The acquire load makes the request bytes written before the sequence changed visible to
        // the copy in serveControl.
        uint32_t seq = cb_->ctrlReqSeq.load(std::memory_order_acquire);
        if (seq != last) {
            last = seq;
            serveControl(seq);
            continue;
        }
        // The client-set flag in the control block is turned into an engine shutdown once, the
        // first time it is seen.
        if (cb_->shutdownRequest.load() && !shutdownRequested_.load()) requestShutdown();
        uint64_t now = os::monotonicNs();
        // The sweep retires devices whose client died, and reapRetired(0) is a single pass that
        // frees whatever has already stopped.
        if (now >= nextSweep) {
            sweepDeadClients();
            reapRetired(0);
            nextSweep = now + kSweepPeriodNs;
            continue;
        }
        // The wait sleeps only while ctrlReqSeq still equals seq, so a request posted between the
        // load above and this call is not slept through. It also returns at the next sweep time at
        // the latest.
        os::futexWait(&cb_->ctrlReqSeq, seq, nextSweep - now);
    }
}

// Copies the request in, runs it, writes the answer, then publishes the request's own sequence
// number as the answer sequence so the client can match the answer to what it asked.
void Engine::serveControl(uint32_t seq) {
    ControlRequest rq;
    std::memcpy(&rq, &cb_->request, sizeof rq);  // a copy: the client cannot change it under us
    ControlAnswer answer = execute(rq);
    std::memcpy(&cb_->answer, &answer, sizeof answer);
    // The release store comes after the answer copy, so a client that sees this sequence also sees
    // the whole answer.
    cb_->ctrlAnsSeq.store(seq, std::memory_order_release);
    os::futexWake(&cb_->ctrlAnsSeq);
}

// Called with devMu_ held and an id in range. An id stays taken while a retired device with that
// id is still stopping, so a new device never shares an id with a thread or channel that has not
// been reaped.
bool Engine::slotFree(int32_t id) const {
    if (devices_[static_cast<size_t>(id)]) return false;
    for (const auto& device : retired_) {
        if (device->id() == id) return false;
    }
    return true;
}

// A handle matches only if id, generation and client pid all agree. A handle kept from an earlier
// device in the same slot, one from another process, or one already closed (retired devices are no
// longer in devices_) yields null.
DeviceService* Engine::findDevice(const ControlRequest& rq) {
    if (rq.deviceId < 0 || rq.deviceId >= static_cast<int32_t>(transport::kMaxDevices)) {
        return nullptr;
    }
    DeviceService* device = devices_[static_cast<size_t>(rq.deviceId)].get();
    if (!device || device->generation() != rq.generation || device->client().pid != rq.clientPid) {
        return nullptr;
    }
    return device;
}

// CreateDevice and the standard-output ops need no device handle; every other op must name a live
// device of the asking client, else kInvalidHandle.
ControlAnswer Engine::execute(const ControlRequest& rq) {
    ControlAnswer answer{};
    answer.result = rc::kOk;
    auto op = static_cast<ControlOp>(rq.op);
    if (op == ControlOp::CreateDevice) {
        // Reaping first frees the slots of retired devices whose threads have already ended, so
        // they can be reused by this create.
        reapRetired(0);
        return createDevice(rq);
    }
    if (op == ControlOp::TakeStdOut || op == ControlOp::ClearStdOut ||
        op == ControlOp::ReleaseStdOut) {
        return executeStdOut(op, rq);
    }

    {
        // The device is found and changed under devMu_, so readers such as deviceLive and
        // liveDeviceCount never see it half-updated.
        std::lock_guard<std::mutex> lock(devMu_);
        DeviceService* device = findDevice(rq);
        if (!device) {
            answer.result = rc::kInvalidHandle;
            return answer;
        }
        answer = executeOnDevice(op, rq, device);
    }
    // reapRetired takes devMu_ itself and may sleep, so it runs only after the lock above is
    // released.
    if (op == ControlOp::CloseDevice) {
        // Usually the thread is idle and ends at once; a command still in a
        // handler is left to finish and the device is reaped by a later sweep.
        reapRetired(kCloseWaitNs);
    }
    return answer;
}

// Called with devMu_ held. Each op changes the engine's DeviceService and mirrors what clients
// read into that device's record in the control block.
ControlAnswer Engine::executeOnDevice(ControlOp op, const ControlRequest& rq,
                                      DeviceService* device) {
    // devMu_ held.
    ControlAnswer answer{};
    answer.result = rc::kOk;
    transport::DeviceRecord& record = cb_->devices[static_cast<size_t>(device->id())];
    switch (op) {
        case ControlOp::CloseDevice:
            retireDevice(device->id());
            break;
        case ControlOp::RequestStatus: {
            // The arguments are module id, image index, the image size the client expects, and the
            // update period stored with the channel.
            uint32_t moduleId = rq.args[0], index = rq.args[1], size = rq.args[2];
            uint32_t published = 0;
            if (!module(moduleId)) {
                answer.result = rc::kUnknownModule;
            } else if (!images_->lookup(moduleId, index, &published) || published != size) {
                answer.result = rc::kChannelRequestFailed;
            } else if (device->statusChannels.size() >= transport::kMaxStatusChannelsPerDevice) {
                answer.result = rc::kTableFull;
            } else {
                // Picks the smallest unused channel id from 1; for example, with channels {1, 2,
                // 4} the new one gets 3. The table-full check above bounds the search.
                int32_t channelId = 1;
                while (device->statusChannels.count(channelId)) ++channelId;
                device->statusChannels[channelId] = StatusChannel{moduleId, index, rq.args[3]};
                record.statusChannels = static_cast<uint32_t>(device->statusChannels.size());
                answer.channelId = channelId;
                answer.values[0] = published;
            }
            break;
        }
        case ControlOp::FreeStatus:
        case ControlOp::SetStatusPeriod: {
            // Both ops look the channel up by the id in args[0]; args[1] is the new period for
            // SetStatusPeriod.
            auto it = device->statusChannels.find(static_cast<int32_t>(rq.args[0]));
            if (it == device->statusChannels.end()) {
                answer.result = rc::kNoSuchChannel;
            } else if (op == ControlOp::FreeStatus) {
                device->statusChannels.erase(it);
                record.statusChannels = static_cast<uint32_t>(device->statusChannels.size());
            } else {
                it->second.updatePeriod = rq.args[1];
            }
            break;
        }
        case ControlOp::SetDeviceName: {
            // Units are counted up to the first 0 or up to kDeviceNameChars, whichever comes
            // first.
            size_t units = 0;
            while (units < transport::kDeviceNameChars && rq.name[units]) ++units;
            if (units == transport::kDeviceNameChars) {
                answer.result = rc::kInvalidArgument;  // 64 units and more
            } else {
                transport::storeDeviceName(record, rq.name, units);
            }
            break;
        }
        case ControlOp::SetDeviceProperty:
            // Only property 0, the interrupt id, is accepted, and only its low 8 bits are kept:
            // 0x1234 stores 0x34.
            if (rq.args[0] != 0) {
                answer.result = rc::kInvalidArgument;
            } else {
                record.interruptId.store(rq.args[1] & 0xFFu);
            }
            break;
        case ControlOp::SetWatchdog: {
            // The watchdog target is any live device of the engine named by args[0], not only the
            // caller's own device; args[1] is the setting in ms.
            auto target = static_cast<int32_t>(rq.args[0]);
            if (target < 0 || target >= static_cast<int32_t>(transport::kMaxDevices) ||
                !devices_[static_cast<size_t>(target)]) {
                answer.result = rc::kInvalidHandle;
            } else {
                setWatchdog(target, rq.args[1]);
            }
            break;
        }
        // A reset re-arms only the calling device's watchdog.
        case ControlOp::ResetWatchdog:
            armWatchdog(device->id());
            break;
        case ControlOp::SetWaitEvent:
            answer.result = setWaitEvent(device->id(), static_cast<int32_t>(rq.args[0]));
            break;
        case ControlOp::ResetWaitEvent:
            answer.result = resetWaitEvent(device->id());
            break;
        case ControlOp::SetAutoQuit:
            // The flag is engine-wide; the copy in the control block lets clients read it.
            autoQuit_.store(rq.args[0] != 0);
            cb_->autoQuit.store(rq.args[0] != 0 ? 1 : 0);
            break;
        default:
            answer.result = rc::kNotSupported;
            break;
    }
    return answer;
}

// Refuses while shutting down, and requires a client identity (pid plus start time) that is still
// alive. It takes the lowest free slot and fills its record before marking it live.
ControlAnswer Engine::createDevice(const ControlRequest& rq) {
    ControlAnswer answer{};
    os::ProcessIdentity client{rq.clientPid, rq.clientStartTime};
    if (shutdownRequested_.load()) {
        answer.result = rc::kNoEngine;  // quitting: no new devices
        return answer;
    }
    if (rq.clientPid <= 0 || !os::processAlive(client)) {
        answer.result = rc::kInvalidArgument;
        return answer;
    }
    std::lock_guard<std::mutex> lock(devMu_);
    int32_t id = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(transport::kMaxDevices); ++i) {
        if (slotFree(i)) {
            id = i;
            break;
        }
    }
    if (id < 0) {
        answer.result = rc::kTableFull;
        return answer;
    }
    transport::DeviceRecord& record = cb_->devices[static_cast<size_t>(id)];
    // Each reuse of a slot gets the next generation, and 0 is skipped on wrap: 0xFFFFFFFF + 1
    // gives 0, which becomes 1.
    uint32_t generation = record.generation.load() + 1;
    if (generation == 0) generation = 1;
    auto device = std::make_unique<DeviceService>(*this, id, generation, client);
    std::string why;
    // On failure nothing in the slot or its record has changed yet, and the answer is
    // kOutOfMemory.
    if (!device->open(&why)) {
        answer.result = rc::kOutOfMemory;
        return answer;
    }
    record.generation.store(generation);
    record.id = id;
    record.type.store(static_cast<int32_t>(rq.args[0]));
    record.clientPid = client.pid;
    record.clientStartTime = client.startTime;
    // The name a client creates a device with is the engine's: a new device
    // has none until SetDeviceName gives it one.
    transport::storeDeviceName(record, u"", 0);
    watchdogDue_[static_cast<size_t>(id)].store(0);
    record.watchdogMs.store(0);
    record.watchdogCount.store(0);
    record.interruptId.store(0);
    record.waitEventSet.store(0);
    record.waitEventCode.store(0);
    record.deterMode = -1;
    record.statusChannels = 0;
    // Every record field is written before this release store, so a reader that sees live = 1 with
    // acquire sees them all.
    record.live.store(1, std::memory_order_release);
    devices_[static_cast<size_t>(id)] = std::move(device);
    activeDevices_.fetch_add(1);
    answer.deviceId = id;
    answer.generation = generation;
    return answer;
}

// Called with devMu_ held; does nothing on an empty slot, so retiring twice is harmless. The
// record stops being live and its watchdog is disarmed at once. The service moves to retired_,
// where slotFree keeps the id reserved until reapRetired removes it.
void Engine::retireDevice(int32_t id) {
    // devMu_ held.
    auto& slot = devices_[static_cast<size_t>(id)];
    if (!slot) return;
    transport::DeviceRecord& record = cb_->devices[static_cast<size_t>(id)];
    record.live.store(0);
    watchdogDue_[static_cast<size_t>(id)].store(0);
    // remaining is the active count after this device leaves.
    int remaining = activeDevices_.fetch_sub(1) - 1;
    slot->requestStop();
    retired_.push_back(std::move(slot));
    // Waiters on this device's event see it gone.
    os::futexWake(&record.waitEventSet);

    int32_t type = record.type.load();
    // type is the type given at CreateDevice from the device just retired.
    if (remaining == 0 && (autoQuit_.load() || type == 2 || type == 3)) {
        // The last device is gone: stop serving at once (the client that
        // closed it already sees the engine as not running), then quit.
        cb_->ready.store(0);
        requestShutdown();
    }
}

// Polls every 1 ms until retired_ is empty or waitNs has passed; waitNs 0 gives a single pass.
// Modules hear deviceClosed only after devMu_ is released, once for each reaped id.
void Engine::reapRetired(uint64_t waitNs) {
    uint64_t until = os::monotonicNs() + waitNs;
    std::vector<int32_t> closed;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(devMu_);
            for (auto it = retired_.begin(); it != retired_.end();) {
                if ((*it)->exited()) {
                    closed.push_back((*it)->id());
                    it = retired_.erase(it);  // joins the ended thread, unlinks the channel
                } else {
                    ++it;
                }
            }
            // The break leaves the loop inside the locked block, so the lock is released by
            // leaving the scope and no sleep happens after the last pass.
            if (retired_.empty() || os::monotonicNs() >= until) break;
        }
        usleep(1000);
    }
    for (int32_t id : closed) {
        for (auto& entry : modules_) entry.second->deviceClosed(id);
    }
}

// A client counts as dead when its pid with that start time no longer runs. Retiring here may set
// off the auto-quit in retireDevice.
void Engine::sweepDeadClients() {
    std::lock_guard<std::mutex> lock(devMu_);
    for (size_t id = 0; id < devices_.size(); ++id) {
        if (devices_[id] && !os::processAlive(devices_[id]->client())) {
            retireDevice(static_cast<int32_t>(id));
        }
    }
}

// Counts retired-but-unreaped devices as well, so the count drops only once a device's thread has
// ended and been reaped, later than activeDevices_.
int Engine::liveDeviceCount() const {
    std::lock_guard<std::mutex> lock(devMu_);
    int n = 0;
    for (const auto& device : devices_) n += device ? 1 : 0;
    return n + static_cast<int>(retired_.size());
}

// Like liveDeviceCount, a retired device still counts as live until it is reaped.
bool Engine::deviceLive(int32_t deviceId) const {
    if (deviceId < 0 || deviceId >= static_cast<int32_t>(transport::kMaxDevices)) return false;
    std::lock_guard<std::mutex> lock(devMu_);
    if (devices_[static_cast<size_t>(deviceId)]) return true;
    for (const auto& device : retired_) {
        if (device->id() == deviceId) return true;
    }
    return false;
}

}  // namespace zyra::engine
