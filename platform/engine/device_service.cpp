/*
 * Runs one device's command channel over shared memory. open creates the object exclusively,
 * builds the channel header in place, stores the magic word last and starts a thread that runs
 * run. run waits for the client to change reqSeq, spinning briefly after each answer and otherwise
 * sleeping on a futex, then passes the new sequence to serve. serve copies the request, checks its
 * two in and two out sizes against the areas, hands it to the module handler, and writes the
 * answer before storing ansSeq. requestStop sets stop_ and the closed word and wakes both sequence
 * words, so a sleeping thread wakes and ends before the destructor joins it.
 */
#include "device_service.h"

#include <cstring>
#include <exception>
#include <new>

#include "engine.h"
#include "command_table.h"
#include "module_handler.h"
#include "result_codes.h"

namespace zyra::engine {

using transport::ChannelHeader;
using transport::CommandRequest;

namespace {

// Converts to whole microseconds and saturates; for example, 5,000,000,000,000 ns is 5,000,000,000
// us, which is above 4,294,967,295, so the result is UINT32_MAX.
uint32_t microseconds(uint64_t ns) {
    uint64_t us = ns / 1000u;
    return us > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(us);
}

}  // namespace

DeviceService::DeviceService(Engine& engine, int32_t id, uint32_t generation,
                             os::ProcessIdentity client)
    : engine_(engine),
      id_(id),
      generation_(generation),
      client_(client),
      objectName_(transport::channelName(engine.ns(), id)) {}

DeviceService::~DeviceService() {
    requestStop();
    if (thread_.joinable()) thread_.join();
    if (memory_.valid()) os::SharedMemory::unlink(objectName_);
}

bool DeviceService::open(std::string* error) {
    os::SharedMemory::unlink(objectName_);  // a leftover of an engine that died
    int err = 0;
    memory_ = os::SharedMemory::open(objectName_, os::SharedMemory::Mode::CreateExclusive,
                                     transport::kChannelBytes, true, &err);
    if (!memory_.valid()) {
        if (error) *error = objectName_ + ": " + std::strerror(err);
        return false;
    }
    // The header is constructed at the start of the mapping, and every field is filled before the
    // magic word is written.
    header_ = new (memory_.data()) ChannelHeader();
    header_->layoutVersion = transport::kLayoutVersion;
    header_->instance = engine_.instance();
    header_->deviceId = id_;
    header_->generation = generation_;
    header_->inCapacity = transport::kChannelInBytes;
    header_->outCapacity = transport::kChannelOutBytes;
    // The release fence orders all the header stores before the magic store, so a reader that sees
    // the magic also sees those fields.
    std::atomic_thread_fence(std::memory_order_release);
    header_->magic = transport::kChannelMagic;

    exited_.store(false);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::exception& e) {
        // No thread will ever set exited_, so it is restored to true here and exited() reports the
        // service as ended.
        exited_.store(true);
        if (error) *error = e.what();
        return false;
    }
    return true;
}

void DeviceService::requestStop() {
    stop_.store(true);
    if (header_) {
        header_->closed.store(1);
        os::futexWake(&header_->reqSeq);
        os::futexWake(&header_->ansSeq);
    }
}

void DeviceService::run() {
    uint32_t last = 0;  // the channel is fresh; a request may already be posted
    bool justAnswered = false;
    while (!stop_.load(std::memory_order_relaxed)) {
        uint32_t seq = header_->reqSeq.load(std::memory_order_acquire);
        // Spinning happens only right after an answer. After a futex wake-up or a fruitless spin,
        // justAnswered is false, so the thread goes straight to sleep.
        if (seq == last && justAnswered) {
            // The client's next request often follows at once; see spin.h.
            if (const uint64_t budget = spin_.next()) {
                uint64_t until = os::monotonicNs() + budget;
                for (unsigned n = 0; seq == last; ++n) {
                    os::cpuRelax();
                    seq = header_->reqSeq.load(std::memory_order_acquire);
                    // The clock and the stop flag are checked only when n is 63, 127, 191 and so
                    // on, which keeps clock reads out of the tight loop.
                    if ((n & 63) == 63 && (os::monotonicNs() > until || stop_.load())) break;
                }
                spin_.spun(seq != last);
            }
            justAnswered = false;
        }
        if (seq == last) {
            // engineSleeping is set before reqSeq is read again, so a request posted in between is
            // caught here instead of slept through. The wait is bounded so that stop_ is rechecked
            // even without a wake.
            header_->engineSleeping.store(1);
            if (header_->reqSeq.load() == last && !stop_.load()) {
                os::futexWait(&header_->reqSeq, last, transport::kWaitSliceNs * 2);
            }
            header_->engineSleeping.store(0);
            continue;
        }
        last = seq;
        serve(seq);
        justAnswered = true;
    }
    exited_.store(true);
}

void DeviceService::serve(uint32_t seq) {
    // The client may still write (it must not, but may): work on a copy, and
    // never trust the sizes further than the areas reach.
    CommandRequest rq;
    std::memcpy(&rq, &header_->request, sizeof rq);
    // Timed only while the client keeps statistics: a clock read costs as
    // much as a tenth of a round trip.
    const bool timed = rq.timed != 0;
    const uint64_t pickedUp = timed ? os::monotonicNs() : 0;

    uint8_t* base = static_cast<uint8_t*>(memory_.data());
    uint8_t* inArea = transport::channelInArea(base);
    uint8_t* outArea = transport::channelOutArea(base);
    int32_t result;
    uint64_t procNs = 0;
    bool handled = false;
    if (rq.in1Size > transport::kChannelInBytes ||
        rq.in2Size > transport::kChannelInBytes - rq.in1Size) {
        result = rc::kInTooLarge;
    } else if (rq.out1Size > transport::kChannelOutBytes ||
               rq.out2Size > transport::kChannelOutBytes - rq.out1Size) {
        result = rc::kOutTooLarge;
    } else if (ModuleHandler* handler = engine_.module(rq.moduleId)) {
        // Only the requested out bytes are zeroed, so the handler starts from zeros and no bytes
        // from an earlier command are returned in them.
        std::memset(outArea, 0, size_t{rq.out1Size} + rq.out2Size);
        Command command;
        Request& request = command.request;
        request.deviceId = id_;
        request.moduleId = rq.moduleId;
        request.commandId = rq.commandId;
        request.flag = rq.flag;
        request.hasOptions = rq.hasOptions != 0;
        request.option0 = rq.option0;
        request.option1 = rq.option1;
        request.timeoutMs = rq.timeoutMs;
        request.dbl = rq.dbl != 0;
        request.hasVersion = rq.hasVersion != 0;
        for (int i = 0; i < 4; ++i) request.version[i] = rq.version[i];
        request.clientPid = client_.pid;
        request.engine = &engine_;
        request.cancel = &stop_;
        request.cancelSeq = &header_->cancelSeq;
        request.seq = seq;
        // An empty block gets a null pointer, and the second block begins right after the first in
        // the same area.
        command.in = InBlock{rq.in1Size ? inArea : nullptr, rq.in1Size};
        command.in2 = InBlock{rq.in2Size ? inArea + rq.in1Size : nullptr, rq.in2Size};
        command.out = OutBlock{rq.out1Size ? outArea : nullptr, rq.out1Size};
        command.out2 = OutBlock{rq.out2Size ? outArea + rq.out1Size : nullptr, rq.out2Size};
        const uint64_t entered = timed ? os::monotonicNs() : 0;
        // Handler exceptions are turned into result codes, so none escapes the service thread.
        try {
            result = dispatch(*handler, command, engine_.testHooks());
        } catch (const std::bad_alloc&) {
            result = rc::kOutOfMemory;
        } catch (...) {
            result = rc::kCommandFailed;
        }
        procNs = timed ? os::monotonicNs() - entered : 0;
        handled = true;
    } else {
        result = rc::kUnknownModule;
    }

    header_->answer.result = result;
    header_->answer.procTimeUs = microseconds(procNs);
    header_->answer.handled = handled ? 1 : 0;
    header_->answer.rtTimeUs = timed ? microseconds(os::monotonicNs() - pickedUp) : 0;
    // The answer fields are written before this store, so a client that sees the new ansSeq reads
    // a complete answer.
    header_->ansSeq.store(seq);  // seq_cst: pairs with the client's sleeping flag
    // The futex is woken only when the client has marked itself as sleeping, which saves a system
    // call for a client that is spinning.
    if (header_->clientSleeping.load()) os::futexWake(&header_->ansSeq);
}

}  // namespace zyra::engine
