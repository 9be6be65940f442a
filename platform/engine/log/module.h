/*
 * Module 11: file logs on 16 channels.
 *
 * A channel is configured (what to record, the file path, header lines,
 * options), then started: from then on the Sampling phase of every N-th
 * cycle (N = the sampling period) copies one sample into the channel's ring,
 * and the module's writer thread formats the samples as text rows and writes
 * the file. The cycle never touches a file and never waits: a full ring
 * drops the sample and turns the state to BufferOverflow (the channel stops
 * there when its options say so). Sampling reads what the modules published
 * in the same cycle, so a row equals the status a client reads for that
 * cycle.
 *
 * The file: the header lines as set, then the title line, then one row per
 * sample. Columns: "Cycle" (the engine's cycle counter), "Time[ms]" (since
 * the first sample), then per source its columns (module 10: "Axis<n>_<item>"
 * per selected axis and item, in selection and option-bit order). Columns
 * are separated by the delimiter (empty: ","), which also ends each line
 * when isDelimInLastCol is set; real values have `precision` decimals,
 * integers and flags (0/1) none. With maxLogFileSize (bytes) the log goes on
 * in "<name>_<k>.<ext>"; with maxLogFileCount as well it ends (state
 * Finished) after that many files, or starts over at the first file when
 * isRotateFile is set. The log ends (Finished) once samplingTimeMilliseconds
 * of samples are collected.
 *
 * Commands served (records little-endian, exact sizes, u32 channel first):
 *   0 GetVersion (3, 6, 0, 0)
 *   1 SetLog  824: module 10's axes and option bits, the path (UTF-16, cut
 *             at the last '/' or '\' into folder and file name); arguments
 *             3, 4, 7, 8 and 9 are kept and not used
 *   2 SetIOLog, 3 SetIOLogFormat  24568: the channel and the I/O log
 *             input data; 2 takes its address part, 3 its format part into
 *             the channel's module-14 input (the other part stays as set)
 *   4 SetMLog 18008 (count, 1500 addresses), 5 SetMLogFormat 1208 (count,
 *             100 formats): likewise into the module-18 input
 *   18 set log input: 16-byte header {channel, module id, data size, log
 *             type} and the module's input data as second block; log type 1
 *             (memory log) answers 304
 *   19 ResetLog, 20 StartLog, 21 StopLog (answers once the file is closed)
 *   22 status (72-byte answer), 23 SetLogHeader (4096 bytes of text)
 *   24 SetLogOption, 25 GetLogOption (40 bytes), 26 SetLogFilePath,
 *   27 GetLogFilePath (2 x 260 UTF-16 units)
 * Memory logs (6 .. 16) are not served yet: 304.
 *
 * Answers: 1555 channel >= 16, a size that does not fit, input data of the
 * wrong form; 69641 changing or starting a channel that runs; 69642 stopping
 * one that does not; 69639 starting one with nothing to record; 69645 /
 * 69646 no file name / folder; 69644 folder and name longer than 259 units;
 * 69648 a path that is not valid text or cannot be created or written (the
 * channel stays stopped); 69647 precision above 20; 69651 sampling period
 * 0; 69632 sampling time 0; 69652 a file count without a file size; 69650 a
 * trigger event id above 255 (options or SetLog); 69643 a user-memory
 * selection of more than 1500 bytes; 69655 input of a module the engine does not
 * have or that offers no log input.
 *
 * Start on a condition: a channel whose options say triggerOnCondition, or
 * whose SetLog said triggerOnCommandChange, starts in WaitingForTrigger (1)
 * and samples from the first cycle in which a condition of one of its
 * inputs holds (module 10: the command position of a logged axis differs
 * from what it was in the first cycle the channel waited); the sampling
 * time counts from there. StartLog answers 69639 for such a channel when
 * none of its inputs gives a condition (the I/O and user-memory inputs give
 * none). Start on an event (triggerOnEvent of the options or of SetLog)
 * needs the event module (16), which the engine does not have: StartLog
 * answers 69655 and the channel stays stopped.
 *
 * I/O and user-memory inputs (set log input of modules 14 and 18): see
 * iosources.h for what they record and how their rows read; the stored
 * input data is completed with the engine's part (bit masks), as a memory
 * log would keep it.
 */
#ifndef ZYRA_PLATFORM_ENGINE_LOG_MODULE_H
#define ZYRA_PLATFORM_ENGINE_LOG_MODULE_H

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "channel.h"
#include "command_table.h"
#include "module_handler.h"

namespace zyra::engine {

class LogModule : public ModuleHandler {
public:
    static constexpr uint32_t kModuleId = 11;

    LogModule();
    ~LogModule() override;

    void attach(Engine& engine) override;
    const CommandTable& commands() const override;
    uint32_t phases() const override;
    void runPhase(Phase phase, const CycleContext& cycle) override;
    ModuleDescription describe() const override;
    void detach() override;

private:
    struct Input {
        uint32_t moduleId;
        std::vector<uint8_t> data;
    };
    struct Channel {
        std::vector<Input> inputs;  // one per module, in the order they were set
        std::string header;
        std::array<uint8_t, 40> optionBytes{};
        logs::Options options;
        std::u16string dir, name;
        uint32_t state = 0;  // DetailLogState
        bool sampling = false;
        bool starting = false;
        bool armed = false;                 // WaitingForTrigger: the condition is armed
        bool commandChangeTrigger = false;  // SetLog's triggerOnCommandChange
        bool eventTrigger = false;          // SetLog's triggerOnEvent
        uint64_t cycles = 0;  // cycles since the start
        uint32_t toCollect = 0, collected = 0;
        std::shared_ptr<logs::Run> run;
    };

    int32_t getVersion(const Command& c);
    int32_t setLog(const Command& c);
    int32_t setIoPart(const Command& c);
    int32_t setUserMemoryPart(const Command& c);
    int32_t setLogInput(const Command& c);
    int32_t resetLog(const Command& c);
    int32_t startLog(const Command& c);
    int32_t stopLog(const Command& c);
    int32_t getStatus(const Command& c);
    int32_t setHeader(const Command& c);
    int32_t setOption(const Command& c);
    int32_t getOption(const Command& c);
    int32_t setFilePath(const Command& c);
    int32_t getFilePath(const Command& c);

    void resetChannel(Channel& ch);
    int32_t setInput(uint32_t channel, uint32_t moduleId, const uint8_t* data, uint32_t size);
    /* Sets one part of module moduleId's input of the channel (the rest as
     * it was, or zero), as setInput does. */
    int32_t mergeInput(uint32_t channel, uint32_t moduleId, uint32_t size,
                       const std::function<void(uint8_t*)>& apply);
    double cycleMs() const;
    static bool waitClosed(const logs::Run& run, const Request& request);

    Engine* engine_ = nullptr;
    std::unique_ptr<logs::Writer> writer_;
    std::vector<Channel> channels_;
};

}  // namespace zyra::engine

#endif
