// Module 11: file logs (see module.h).
#include "module.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "engine.h"
#include "layout.h"
#include "le.h"
#include "machine.h"
#include "result_codes.h"
#include "transport.h"

namespace zyra::engine {

namespace L = logs::layout;

namespace {

// Answers of the module (its own block).
constexpr int32_t kLogTimeIsZero = 69632;
constexpr int32_t kSetLogIsNotFinished = 69639;
constexpr int32_t kCollecting = 69641;
constexpr int32_t kNotCollecting = 69642;
constexpr int32_t kPathTooLarge = 69644;
constexpr int32_t kNoFileName = 69645;
constexpr int32_t kNoDirectory = 69646;
constexpr int32_t kPrecisionOutOfRange = 69647;
constexpr int32_t kInvalidPath = 69648;
constexpr int32_t kTriggerIdOutOfRange = 69650;
constexpr int32_t kPeriodOutOfRange = 69651;
constexpr int32_t kCountWithoutSize = 69652;
constexpr int32_t kNotLoaded = 69655;

// DetailLogState.
enum : uint32_t { kIdle = 0, kWaiting = 1, kRunning = 2, kStop = 4, kWriteFail = 5, kOverflow = 6, kFinished = 7 };

// Event ids must be below this; it is checked both in the options and in SetLog.
constexpr uint32_t kTriggerEvents = 256;
// waitClosed polls once per millisecond, so this caps the wait at about ten seconds.
constexpr uint32_t kWaitCloseMs = 10000;

// Options from their 40 bytes; 0 or the answer that refuses them.
int32_t decodeOptions(const uint8_t* b, logs::Options* o) {
    // Every field is decoded into a local first, and *o is written only after all checks pass; the
    // first check that fails picks the answer.
    logs::Options v;
    v.maxFileSize = le::getU32(b + L::kOpMaxFileSize);
    v.maxFileCount = le::getU32(b + L::kOpMaxFileCount);
    v.samplingTimeMs = le::getU32(b + L::kOpSamplingTime);
    v.rotate = b[L::kOpRotate] != 0;
    v.stopOnOverflow = b[L::kOpStopOnOverflow] != 0;
    v.periodCycles = le::getU32(b + L::kOpSamplingPeriod);
    v.precision = le::getU32(b + L::kOpPrecision);
    v.delimInLastCol = b[L::kOpDelimInLastCol] != 0;
    // Up to 7 characters, ending at the first zero byte, so the eighth byte is never read; e.g.
    // ";" followed by zeros gives ";".
    for (uint32_t i = 0; i + 1 < L::kOpDelimiterSize && b[L::kOpDelimiter + i]; ++i)
        v.delimiter += static_cast<char>(b[L::kOpDelimiter + i]);
    v.triggerOnCondition = b[L::kOpTriggerOnCondition] != 0;
    v.triggerOnEvent = b[L::kOpTriggerOnEvent] != 0;
    v.triggerEventId = le::getU32(b + L::kOpTriggerEventId);
    if (v.samplingTimeMs == 0) return kLogTimeIsZero;
    if (v.precision > L::kMaxPrecision) return kPrecisionOutOfRange;
    if (v.periodCycles == 0) return kPeriodOutOfRange;
    // A limit on the file count needs a limit on the file size.
    if (v.maxFileCount > 0 && v.maxFileSize == 0) return kCountWithoutSize;
    // The event id is checked only when the event trigger is on.
    if (v.triggerOnEvent && v.triggerEventId >= kTriggerEvents) return kTriggerIdOutOfRange;
    *o = v;
    return rc::kOk;
}

// The default options as their 40 bytes.
std::array<uint8_t, 40> defaultOptionBytes() {
    // The other fields stay zero: no file size or count limit, no rotation, no stop on overflow,
    // an empty delimiter and no triggers.
    std::array<uint8_t, 40> b{};
    le::putU32(b.data() + L::kOpSamplingTime, 1000);
    le::putU32(b.data() + L::kOpSamplingPeriod, 1);
    le::putU32(b.data() + L::kOpPrecision, 9);
    return b;
}

// UTF-16 units up to a 0, at most max.
std::u16string units16(const uint8_t* at, uint32_t max) {
    std::u16string s;
    for (uint32_t i = 0; i < max; ++i) {
        char16_t c = static_cast<char16_t>(le::getU16(at + 2 * i));
        if (c == 0) break;
        s += c;
    }
    return s;
}

void putUnits16(uint8_t* at, const std::u16string& s, uint32_t max) {
    // Writes at most max - 1 units and no zero unit itself.
    for (uint32_t i = 0; i < s.size() && i + 1 < max; ++i) le::putU16(at + 2 * i, s[i]);
}

bool channelOf(const Command& c, uint32_t* channel) {
    *channel = le::getU32(c.in.data);
    return *channel < L::kChannels;
}

}  // namespace

LogModule::LogModule() : channels_(L::kChannels) {
    for (Channel& ch : channels_) resetChannel(ch);
}

LogModule::~LogModule() { detach(); }

void LogModule::attach(Engine& engine) {
    // The command handlers use engine_ without checking it, so attach must come before any
    // command.
    engine_ = &engine;
    writer_ = std::make_unique<logs::Writer>();
}

void LogModule::detach() {
    // The writer is stopped before it is released.
    if (writer_) writer_->stop();
    writer_.reset();
}

ModuleDescription LogModule::describe() const {
    ModuleDescription d;
    d.type = 1;
    d.name = u"Log";
    d.description = u"Log: 16 channels of file logs";
    return d;
}

const CommandTable& LogModule::commands() const {
    using M = LogModule;
    // Commands 2 and 3 share setIoPart and 4 and 5 share setUserMemoryPart, each telling its part
    // by the command id; 18 also takes a second input of any size.
    static const CommandTable table{
        {0, "GetVersion", SizeRule::none(), &run<M, &M::getVersion>},
        {1, "SetLog", SizeRule::exact(L::kSetLogSize), &run<M, &M::setLog>},
        {2, "SetIOLog", SizeRule::exact(L::kIoLogSize), &run<M, &M::setIoPart>},
        {3, "SetIOLogFormat", SizeRule::exact(L::kIoLogSize), &run<M, &M::setIoPart>},
        {4, "SetMLog", SizeRule::exact(L::kMLogSize), &run<M, &M::setUserMemoryPart>},
        {5, "SetMLogFormat", SizeRule::exact(L::kMLogFormatSize), &run<M, &M::setUserMemoryPart>},
        {18, "SetLogInput", SizeRule::exact(L::kInputHeaderSize), &run<M, &M::setLogInput>,
         SizeRule::any()},
        {19, "ResetLog", SizeRule::exact(L::kChannelSize), &run<M, &M::resetLog>},
        {20, "StartLog", SizeRule::exact(L::kChannelSize), &run<M, &M::startLog>},
        {21, "StopLog", SizeRule::exact(L::kChannelSize), &run<M, &M::stopLog>},
        {22, "GetLogStatus", SizeRule::exact(L::kChannelSize), &run<M, &M::getStatus>},
        {23, "SetLogHeader", SizeRule::exact(L::kHeaderRecordSize), &run<M, &M::setHeader>},
        {24, "SetLogOption", SizeRule::exact(L::kChannelSize + L::kOptionsSize),
         &run<M, &M::setOption>},
        {25, "GetLogOption", SizeRule::exact(L::kChannelSize), &run<M, &M::getOption>},
        {26, "SetLogFilePath", SizeRule::exact(L::kChannelSize + L::kFilePathSize),
         &run<M, &M::setFilePath>},
        {27, "GetLogFilePath", SizeRule::exact(L::kChannelSize), &run<M, &M::getFilePath>},
    };
    return table;
}

uint32_t LogModule::phases() const { return phaseBit(Phase::Sampling); }

// Before attach there is no cycle time, so 1 ms is used.
double LogModule::cycleMs() const { return engine_ ? engine_->cycleUs() / 1000.0 : 1.0; }

void LogModule::resetChannel(Channel& ch) {
    ch.inputs.clear();
    ch.header.clear();
    ch.optionBytes = defaultOptionBytes();
    // The result is ignored because the default bytes pass every check.
    decodeOptions(ch.optionBytes.data(), &ch.options);
    ch.dir.clear();
    ch.name.clear();
    ch.state = kIdle;
    ch.sampling = false;
    ch.armed = false;
    ch.commandChangeTrigger = ch.eventTrigger = false;
    ch.cycles = 0;
    ch.toCollect = ch.collected = 0;
    // Drops the channel's reference to its last run; status then reports no file counts.
    ch.run.reset();
}

void LogModule::runPhase(Phase phase, const CycleContext& cycle) {
    if (phase != Phase::Sampling) return;
    const logs::SampleContext context{cycle.counter, cycle.machine};
    for (Channel& ch : channels_) {
        // Only channels that StartLog has set sampling are visited.
        if (!ch.sampling) continue;
        logs::Run& run = *ch.run;
        // A failed write or used-up file budget ends sampling at once, without taking a sample
        // this cycle.
        if (run.writeFailed() || run.filesUsedUp()) {
            ch.state = run.writeFailed() ? kWriteFail : kFinished;
            ch.sampling = false;
            run.finish();
            continue;
        }
        if (ch.state == kWaiting) {
            // The first cycle arms the condition; the cycle in which it holds
            // takes the first sample.
            if (!ch.armed) {
                run.arm(context);
                ch.armed = true;
                continue;
            }
            // Until the condition holds, no sample is taken and cycles does not advance.
            if (!run.conditionHolds(context)) continue;
            ch.state = kRunning;
            // Restarting the count makes the cycle in which the condition holds take the first
            // sample.
            ch.cycles = 0;
        }
        // Samples every periodCycles-th cycle, e.g. with 3 cycles 0, 3, 6 sample and 1, 2, 4, 5
        // are skipped.
        if (ch.cycles++ % ch.options.periodCycles != 0) continue;
        // The counter of the first sample, recorded only while still kRunning and nothing has been
        // collected.
        if (ch.collected == 0 && ch.state == kRunning) run.firstCycle = cycle.counter;
        // A refused sample sets kOverflow and is not counted; without stopOnOverflow, sampling
        // goes on in the kOverflow state.
        if (run.sample(context)) {
            ++ch.collected;
        } else {
            ch.state = kOverflow;
            if (ch.options.stopOnOverflow) {
                ch.sampling = false;
                run.finish();
                continue;
            }
        }
        // Reached after toCollect accepted samples, as computed in StartLog.
        if (ch.collected >= ch.toCollect) {
            ch.state = kFinished;
            ch.sampling = false;
            run.finish();
        }
    }
}

int32_t LogModule::getVersion(const Command& c) {
    if (c.out.size < L::kVersionAnswerSize) return rc::kOutTooSmall;
    le::putI32(c.out.data, 3);
    le::putI32(c.out.data + 4, 6);
    return rc::kOk;
}

int32_t LogModule::setInput(uint32_t channel, uint32_t moduleId, const uint8_t* data,
                            uint32_t size) {
    // The data must make a source now; it is made again at the start.
    std::unique_ptr<logs::Source> probe;
    // Built without the lock, so making the source does not hold the machine mutex; the probe is
    // then dropped.
    if (int32_t result = logs::makeSource(*engine_, moduleId, data, size, &probe)) return result;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    // starting blocks changes while StartLog runs without the lock.
    if (ch.sampling || ch.starting) return kCollecting;
    Input input{moduleId, std::vector<uint8_t>(data, data + size)};
    // The stored copy gets the engine-filled parts; the caller's data is not changed.
    logs::completeInput(moduleId, input.data.data(), size);
    // A channel keeps at most one input per module: a new one replaces the old.
    for (Input& existing : ch.inputs) {
        if (existing.moduleId == moduleId) {
            existing = std::move(input);
            return rc::kOk;
        }
    }
    ch.inputs.push_back(std::move(input));
    return rc::kOk;
}

int32_t LogModule::setLog(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    const uint8_t* in = c.in.data;
    // Module 10's input data from the axis list and the option bits.
    uint8_t data[L::kMotionInputSize] = {};
    // Read as signed, so values above 32767 are negative and refused; at most 128 axes take 2 +
    // 256 = 258 bytes, below the option bits at 264.
    int16_t count = static_cast<int16_t>(le::getU16(in + L::kSlCount));
    if (count < 0 || count > 128) return rc::kWrongInSize;
    le::putU16(data + L::kMiCount, static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i)
        le::putU16(data + L::kMiAxes + 2 * i, le::getU16(in + L::kSlAxes + 2 * i));
    le::putU64(data + L::kMiOptions, le::getU64(in + L::kSlOptionBits));
    // At most 259 units are read, leaving the last unit of the field for the zero.
    std::u16string path = units16(in + L::kSlPath, L::kPathUnits - 1);
    std::string check;
    // Only checks that the path converts to UTF-8; the result is not kept.
    if (!transport::utf16ToUtf8(path.c_str(), L::kPathUnits, &check)) return kInvalidPath;
    // Splits at the last separator of either kind, e.g. u"C:\\logs\\a.csv" gives "C:\\logs" and
    // "a.csv", and a path without one goes into the current directory ".".
    size_t cut = path.find_last_of(u"/\\");
    std::u16string dir = cut == std::u16string::npos ? u"." : path.substr(0, cut);
    std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
    // A path that ends in a separator has no name.
    if (name.empty()) return kNoFileName;
    const bool onCommandChange = in[L::kSlTriggerOnCommandChange] != 0;
    const bool onEvent = in[L::kSlTriggerOnEvent] != 0;
    if (onEvent && le::getU32(in + L::kSlTriggerEventId) >= kTriggerEvents)
        return kTriggerIdOutOfRange;
    // Module 10's input is stored before the path; a refusal here leaves the path unchanged.
    if (int32_t result = setInput(channel, 10, data, sizeof data)) return result;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    if (ch.sampling || ch.starting) return kCollecting;
    // A separator in the first position leaves dir empty, e.g. "/a.csv" gives dir "/" and name
    // "a.csv".
    ch.dir = dir.empty() ? u"/" : dir;
    ch.name = name;
    ch.commandChangeTrigger = onCommandChange;
    ch.eventTrigger = onEvent;
    return rc::kOk;
}

int32_t LogModule::mergeInput(uint32_t channel, uint32_t moduleId, uint32_t size,
                              const std::function<void(uint8_t*)>& apply) {
    // The part goes into the input the channel holds, or into a zeroed one.
    // Made and checked without the lock; stored only if no other command
    // changed that input meanwhile (else once more with the new one).
    for (;;) {
        // Starts from zeros when the channel holds no input of this module with this size.
        std::vector<uint8_t> base(size, 0);
        bool had = false;
        {
            std::lock_guard<std::mutex> lock(engine_->machine().mutex());
            for (const Input& in : channels_[channel].inputs)
                if (in.moduleId == moduleId && in.data.size() == size) {
                    base = in.data;
                    had = true;
                }
        }
        // apply works on a copy outside the lock.
        std::vector<uint8_t> merged = base;
        apply(merged.data());
        std::unique_ptr<logs::Source> probe;
        // The merged block must still make a source; on a refusal nothing is stored.
        if (int32_t result = logs::makeSource(*engine_, moduleId, merged.data(), size, &probe))
            return result;
        logs::completeInput(moduleId, merged.data(), size);
        std::lock_guard<std::mutex> lock(engine_->machine().mutex());
        Channel& ch = channels_[channel];
        if (ch.sampling || ch.starting) return kCollecting;
        Input* current = nullptr;
        for (Input& in : ch.inputs)
            if (in.moduleId == moduleId) current = &in;
        // Retries if the stored input changed since it was read: it was removed or replaced, or
        // one appeared where there was none.
        if (had ? !current || current->data != base : current != nullptr) continue;
        if (current) current->data = std::move(merged);
        else ch.inputs.push_back(Input{moduleId, std::move(merged)});
        return rc::kOk;
    }
}

int32_t LogModule::setIoPart(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    // The record is the channel, then the 24564-byte I/O log input data with
    // the part the command sets: 2 the addresses, 3 the formats.
    const uint8_t* data = c.in.data + L::kChannelSize;
    // Command 2 copies offsets 16000..22152 (both counts and both address lists), command 3 copies
    // 22152..24560 (both format counts and lists); data uses the same offsets as the input block.
    const bool addresses = c.request.commandId == 2;
    const uint32_t from = addresses ? L::kIoInAddrCount : L::kIoInFmtCount;
    const uint32_t to = addresses ? L::kIoInFmtCount : L::kIoAddrPresent;
    const uint32_t present = addresses ? L::kIoAddrPresent : L::kIoFmtPresent;
    return mergeInput(channel, 14, L::kIoInputSize, [&](uint8_t* block) {
        std::memcpy(block + from, data + from, to - from);
        // Marks the copied lists present, so parseIo reads them from now on.
        block[present] = 1;
    });
}

int32_t LogModule::setUserMemoryPart(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    // 4: u32 count and 1500 addresses; 5: u32 count and 100 formats; each
    // into its place in the 26712-byte user-memory log input data.
    const bool addresses = c.request.commandId == 4;
    // Command 4's record is 4 + 4 + 18000 = 18008 bytes, copied to 7504..25508; command 5's is 4 +
    // 4 + 1200 = 1208 bytes, copied to 25508..26712.
    const uint32_t bytes = addresses ? 4 + L::kUmMaxAddresses * L::kEntrySize
                                     : 4 + L::kMaxFormats * L::kEntrySize;
    const uint32_t at = addresses ? L::kUmAddrCount : L::kUmFmtCount;
    const uint8_t* part = c.in.data + L::kChannelSize;
    return mergeInput(channel, 18, L::kUmInputSize,
                      [&](uint8_t* block) { std::memcpy(block + at, part, bytes); });
}

int32_t LogModule::setLogInput(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    uint32_t moduleId = le::getU32(c.in.data + L::kIhModule);
    uint32_t size = le::getU32(c.in.data + L::kIhSize);
    uint32_t type = le::getU32(c.in.data + L::kIhType);
    // The declared size must match the second input exactly, and no more than 32768 bytes are
    // taken.
    if (size != c.in2.size || size > L::kMaxInputData) return rc::kWrongInSize;
    if (type == 1) return rc::kNotSupported;  // memory logs
    // With size 0 a one-byte buffer stands in for the data pointer; setInput copies no bytes from
    // it.
    static const uint8_t kNone[1] = {0};
    return setInput(channel, moduleId, size ? c.in2.data : kNone, size);
}

int32_t LogModule::resetLog(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    if (ch.sampling || ch.starting) return kCollecting;
    resetChannel(ch);
    return rc::kOk;
}

// Returns early on a cancelled request; after the loop, one final check decides.
bool LogModule::waitClosed(const logs::Run& run, const Request& request) {
    for (uint32_t ms = 0; ms < kWaitCloseMs; ++ms) {
        if (run.closed()) return true;
        if (request.cancelled()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return run.closed();
}

// Checks and copies the channel under the lock, then builds and opens the run without it; starting
// keeps other commands off the channel until done clears it.
int32_t LogModule::startLog(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    std::vector<Input> inputs;
    logs::Options options;
    std::string header, path;
    std::shared_ptr<logs::Run> previous;
    bool waitForCondition = false;
    {
        std::lock_guard<std::mutex> lock(engine_->machine().mutex());
        Channel& ch = channels_[channel];
        if (ch.sampling || ch.starting) return kCollecting;
        if (ch.inputs.empty()) return kSetLogIsNotFinished;
        if (ch.name.empty()) return kNoFileName;
        if (ch.dir.empty()) return kNoDirectory;
        std::string dir, name;
        if (!transport::utf16ToUtf8(ch.dir.c_str(), ch.dir.size() + 1, &dir) ||
            !transport::utf16ToUtf8(ch.name.c_str(), ch.name.size() + 1, &name))
            return kInvalidPath;
        // A dir that already ends in '/' gets no second one, e.g. "/" and "a.csv" give "/a.csv".
        path = dir.back() == '/' ? dir + name : dir + "/" + name;
        // No event module (16) gives the engine events yet: a channel that
        // starts on one could never start.
        if (ch.options.triggerOnEvent || ch.eventTrigger) return kNotLoaded;
        // Either the option or SetLog's trigger makes the channel wait for a condition.
        waitForCondition = ch.options.triggerOnCondition || ch.commandChangeTrigger;
        inputs = ch.inputs;
        options = ch.options;
        header = ch.header;
        previous = ch.run;
        ch.starting = true;
    }
    // Each way out clears starting; only a run that opened sets up the count and state and hands
    // the run to the writer.
    auto done = [&](int32_t result, std::shared_ptr<logs::Run> run) {
        std::lock_guard<std::mutex> lock(engine_->machine().mutex());
        Channel& ch = channels_[channel];
        ch.starting = false;
        if (run) {
            double periodMs = options.periodCycles * cycleMs();
            // Samples needed to cover the sampling time, e.g. 1000 ms at 1 cycle of 4 ms gives
            // 250, at 3 ms gives 334; the 1e-9 keeps an exact quotient that comes out a hair high
            // from rounding up by one.
            ch.toCollect = static_cast<uint32_t>(std::ceil(options.samplingTimeMs / periodMs - 1e-9));
            // A sampling time shorter than one period still takes one sample.
            if (ch.toCollect == 0) ch.toCollect = 1;
            ch.collected = 0;
            ch.cycles = 0;
            ch.state = waitForCondition ? kWaiting : kRunning;
            ch.armed = false;
            ch.sampling = true;
            ch.run = run;
            writer_->add(std::move(run));
        }
        return result;
    };
    // The file of the run before is closed first (the same path may be
    // opened again).
    if (previous && !waitClosed(*previous, c.request)) return done(kCollecting, nullptr);
    std::vector<std::unique_ptr<logs::Source>> sources;
    for (const Input& input : inputs) {
        std::unique_ptr<logs::Source> source;
        if (int32_t result = logs::makeSource(*engine_, input.moduleId, input.data.data(),
                                              static_cast<uint32_t>(input.data.size()), &source))
            return done(result, nullptr);
        sources.push_back(std::move(source));
    }
    // Sources are made again from the stored inputs, in the order the channel holds them.
    auto run = std::make_shared<logs::Run>(std::move(sources), options, header, path, cycleMs());
    // A channel that waits for a condition needs an input that gives one.
    if (waitForCondition && !run->offersCondition()) return done(kSetLogIsNotFinished, nullptr);
    // A file that cannot be opened is answered as kInvalidPath.
    if (!run->open()) return done(kInvalidPath, nullptr);
    return done(rc::kOk, std::move(run));
}

int32_t LogModule::stopLog(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    std::shared_ptr<logs::Run> run;
    {
        std::lock_guard<std::mutex> lock(engine_->machine().mutex());
        Channel& ch = channels_[channel];
        // Only a sampling channel can be stopped; a channel that is still waiting for its
        // condition counts as sampling.
        if (!ch.sampling) return kNotCollecting;
        ch.sampling = false;
        ch.state = kStop;
        // Finished under the lock, so runPhase takes no further sample from this run.
        ch.run->finish();
        run = ch.run;
    }
    // Answered once the file holds every sample taken.
    waitClosed(*run, c.request);
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    // Checked only when the channel still holds this run, since a StartLog during the wait may
    // have replaced it; the answer is kOk even if the wait ended early.
    if (ch.run == run && run->writeFailed()) ch.state = kWriteFail;
    return rc::kOk;
}

int32_t LogModule::getStatus(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    if (c.out.size < L::kStatusSize) return rc::kOutTooSmall;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    uint32_t state = ch.state;
    // A failed write overrides any state except idle.
    if (ch.run && ch.run->writeFailed() && state != kIdle) state = kWriteFail;
    // Status times are sample counts times the sampling period in ms, e.g. 250 samples at 4 ms
    // give 1000 ms.
    const double periodMs = ch.options.periodCycles * cycleMs();
    uint8_t* o = c.out.data;
    le::putU32(o + L::kStState, state);
    le::putU32(o + L::kStToCollect, ch.toCollect);
    le::putU32(o + L::kStCollected, ch.collected);
    le::putF64(o + L::kStMsToCollect, ch.toCollect * periodMs);
    le::putF64(o + L::kStMsCollected, ch.collected * periodMs);
    // This field carries the cycle time, not the sampling period.
    le::putF64(o + L::kStPeriod, cycleMs());
    if (ch.run) {
        le::putU32(o + L::kStFileCount, ch.run->fileCount());
        le::putU32(o + L::kStWrittenSize, ch.run->writtenBytes());
        le::putU32(o + L::kStWritten, ch.run->written());
        le::putF64(o + L::kStMsWritten, ch.run->written() * periodMs);
    }
    return rc::kOk;
}

int32_t LogModule::setHeader(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    const char* text = reinterpret_cast<const char*>(c.in.data + L::kChannelSize);
    // Bounded by the 4096-byte field, so a text without a zero is taken whole.
    size_t n = strnlen(text, L::kHeaderTextSize);
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    if (ch.sampling || ch.starting) return kCollecting;
    ch.header.assign(text, n);
    return rc::kOk;
}

int32_t LogModule::setOption(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    logs::Options options;
    const uint8_t* bytes = c.in.data + L::kChannelSize;
    if (int32_t result = decodeOptions(bytes, &options)) return result;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    if (ch.sampling || ch.starting) return kCollecting;
    ch.options = options;
    std::memcpy(ch.optionBytes.data(), bytes, L::kOptionsSize);
    // Stored bytes are echoed by GetLogOption; the last delimiter byte is forced to 0, and
    // decodeOptions never reads it.
    ch.optionBytes[L::kOpDelimiter + L::kOpDelimiterSize - 1] = 0;
    return rc::kOk;
}

int32_t LogModule::getOption(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    if (c.out.size < L::kOptionsSize) return rc::kOutTooSmall;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    std::memcpy(c.out.data, channels_[channel].optionBytes.data(), L::kOptionsSize);
    return rc::kOk;
}

int32_t LogModule::setFilePath(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    // The name field starts 520 bytes after the dir field; each is read up to 259 units.
    std::u16string dir = units16(c.in.data + L::kChannelSize, L::kPathUnits - 1);
    std::u16string name = units16(c.in.data + L::kChannelSize + 2 * L::kPathUnits, L::kPathUnits - 1);
    if (dir.empty()) return kNoDirectory;
    if (name.empty()) return kNoFileName;
    // Dir, one separator and name must fit 259 units, e.g. dir 200 and name 59 make 260 and are
    // refused.
    if (dir.size() + 1 + name.size() > L::kPathUnits - 1) return kPathTooLarge;
    std::string check;
    // Both parts must convert to UTF-8, and the name may not contain a separator; the dir may.
    if (!transport::utf16ToUtf8(dir.c_str(), L::kPathUnits, &check) ||
        !transport::utf16ToUtf8(name.c_str(), L::kPathUnits, &check) ||
        name.find_first_of(u"/\\") != std::u16string::npos)
        return kInvalidPath;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    Channel& ch = channels_[channel];
    if (ch.sampling || ch.starting) return kCollecting;
    ch.dir = dir;
    ch.name = name;
    return rc::kOk;
}

int32_t LogModule::getFilePath(const Command& c) {
    uint32_t channel;
    if (!channelOf(c, &channel)) return rc::kWrongInSize;
    if (c.out.size < L::kFilePathSize) return rc::kOutTooSmall;
    std::lock_guard<std::mutex> lock(engine_->machine().mutex());
    const Channel& ch = channels_[channel];
    // Answers in the same two-field layout that SetLogFilePath reads.
    putUnits16(c.out.data, ch.dir, L::kPathUnits);
    putUnits16(c.out.data + 2 * L::kPathUnits, ch.name, L::kPathUnits);
    return rc::kOk;
}

}  // namespace zyra::engine
