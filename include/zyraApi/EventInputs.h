// The polymorphic event family: an event's condition (EventInput) and action
// (EventOutput) travel to the engine as a module id and an opaque block that
// only that module reads. Each module that offers conditions or actions has
// a class that turns its argument fields into that block and back. Here the
// two bases and the classes of the event module (16) and of the API buffer
// (12).
//
// Every operation answers 0, 1556 for a null buffer or 1555 for a buffer
// too small, a block of the wrong size or an unknown type. The module id
// given to the setters is not examined: the event module compared it.
#ifndef ZYRA_NATIVE_EVENTINPUTS_H
#define ZYRA_NATIVE_EVENTINPUTS_H

#include <cstdint>

namespace zyraApi {

class EventInput {
public:
    virtual ~EventInput() = default;
    virtual int32_t GetInputModuleId() = 0;
    // Zeroes buffSize bytes of buff and writes the block; *dataSize and
    // *initialState (255: none) when given.
    virtual int32_t GetInputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize,
                                 char* initialState) = 0;
    virtual int32_t SetInputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) = 0;

protected:
    EventInput() = default;
};

class EventOutput {
public:
    virtual ~EventOutput() = default;
    virtual int32_t GetOutputModuleId() = 0;
    virtual int32_t GetOutputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize) = 0;
    virtual int32_t SetOutputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) = 0;

protected:
    EventOutput() = default;
};

struct EventApiEventInputType {
    enum T : int {
        None = 0,
        AnotherEvent = 1,
        DelayAnotherEvent = 2,
        OrEvent = 3,
        AndEvent = 4,
        XorEvent = 5,
        DeviceCloseEvent = 6,
        DeviceTimeoutEvent = 7,
    };
};

struct EventApiEventInputFunctionArguments {
    struct AnotherEvent {
        uint32_t eventID;
        uint8_t invert;
    };
    struct DelayAnotherEvent {
        uint32_t eventID;
        uint8_t invert;
        uint32_t delayTime;
    };
    struct Multi {  // OrEvent, AndEvent, XorEvent
        uint32_t eventID[2];
        uint8_t invert[2];
        uint8_t invertResult;
    };
    struct Device {  // DeviceCloseEvent, DeviceTimeoutEvent
        int32_t deviceId;
    };
};

// Module 16's conditions on other events and on devices; 16-byte block.
class EventApiEventInput : public EventInput {
public:
    static constexpr int32_t kBlockSize = 16;
    EventApiEventInput();
    int32_t GetInputModuleId() override;
    int32_t GetInputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize,
                         char* initialState) override;
    int32_t SetInputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    EventApiEventInputType::T inputFunction;
    union {
        EventApiEventInputFunctionArguments::AnotherEvent anotherEvent;
        EventApiEventInputFunctionArguments::DelayAnotherEvent delayAnotherEvent;
        EventApiEventInputFunctionArguments::Multi orEvent;
        EventApiEventInputFunctionArguments::Multi andEvent;
        EventApiEventInputFunctionArguments::Multi xorEvent;
        EventApiEventInputFunctionArguments::Device deviceCloseEvent;
        EventApiEventInputFunctionArguments::Device deviceTimeoutEvent;
    };
};

struct EventApiEventOutputType {
    enum T : int { None = 0, EnableAnotherEvent = 1 };
};

struct EventApiEventOutputFunctionArguments {
    struct EnableAnotherEvent {
        uint32_t targetEventID;
        uint8_t invert;
        uint8_t setOffState;
    };
};

// Module 16's action: enable another event; 12-byte block.
class EventApiEventOutput : public EventOutput {
public:
    static constexpr int32_t kBlockSize = 12;
    EventApiEventOutput();
    int32_t GetOutputModuleId() override;
    int32_t GetOutputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize) override;
    int32_t SetOutputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    EventApiEventOutputType::T outputFunction;
    EventApiEventOutputFunctionArguments::EnableAnotherEvent enableAnotherEvent;
};

struct ApiBufferEventOutputType {
    enum T : int { StartAPIBuffer = 0, HaltAPIBuffer = 1 };
};

struct ApiBufferEventOutputFunctionArguments {
    struct Channel {
        uint32_t channel;
    };
};

// Module 12's actions: start or halt an API-buffer channel; 8-byte block.
class ApiBufferEventOutput : public EventOutput {
public:
    static constexpr int32_t kBlockSize = 8;
    ApiBufferEventOutput();
    int32_t GetOutputModuleId() override;
    int32_t GetOutputData(uint8_t* buff, int32_t buffSize, int32_t* dataSize) override;
    int32_t SetOutputData(int32_t moduleId, const uint8_t* data, int32_t dataSize) override;

    ApiBufferEventOutputType::T type;
    union {
        ApiBufferEventOutputFunctionArguments::Channel startAPIBuffer;
        ApiBufferEventOutputFunctionArguments::Channel haltAPIBuffer;
    };
};

}  // namespace zyraApi

#endif
