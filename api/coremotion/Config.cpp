// Config: the parameter commands of module 10 (26-72). The parameter file is
// in ParamFile.cpp.
#include "zyraApi/Config.h"

#include <cstring>
#include <memory>

#include "ConfigTables.h"
#include "CoreMotionAccess.h"
#include "CoreMotionCommands.h"
#include "Text.h"
#include "Wire.h"

namespace zyraApi {

using namespace coremotion;
namespace P = coremotion::params;

namespace {

// Every per-axis record starts with the axis as a 4-byte integer, so its payload begins at offset
// 4.
constexpr size_t kAxisHead = 4;  // the axis in front of an axis+ record

// Negative axes fail as large unsigned values. Only the one-axis system and axis parameter calls
// use this check.
bool IsAxis(int32_t axis) { return static_cast<uint32_t>(axis) < constants::maxAxes; }

// Resets a caller's error record to a value-initialized R and leaves a null pointer alone.
template <class R>
void Zero(R* record) {
    if (record) *record = R{};
}

// Setters 44-49: axis+ record in, error record out.
template <class R>
int32_t SetGroup(CoreMotion* core, uint32_t command, size_t group, int32_t axis, const R* param,
                 R* error) {
    // A device failure returns before error is touched. After that, error is zeroed even when
    // param is null. It is then filled from the answer whether or not the send succeeded.
    if (int32_t result = Access::Check(core)) return result;
    Zero(error);
    if (!param) return ErrorCode::ArgumentIsNull;
    // group indexes the table of parameter groups, and g.size is the packed size of one record.
    // The request is therefore 4 + g.size bytes and the answer g.size bytes.
    const P::Group& g = P::Groups()[group];
    wire::Record in(kAxisHead + g.size), out(g.size);
    in.put<int32_t>(0, axis);
    P::PutRecord(g, param, in.data() + kAxisHead);
    const int32_t result = Access::Send(core, command, &in, &out);
    if (error) P::GetRecord(g, out.data(), error);
    return result;
}

// Getters 50-55: axis+ zero record in, axis+ record out.
template <class R>
int32_t GetGroup(CoreMotion* core, uint32_t command, size_t group, int32_t axis, R* param) {
    if (int32_t result = Access::Check(core)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    const P::Group& g = P::Groups()[group];
    // The answer repeats the axis in front of the record, so decoding skips its first 4 bytes.
    wire::Record in(kAxisHead + g.size), out(kAxisHead + g.size);
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core, command, &in, &out)) return result;
    // Decoding goes into a local first, so *param is written only after a successful send.
    R value;
    P::GetRecord(g, out.data() + kAxisHead, &value);
    *param = value;
    return 0;
}

// Per-axis setters 26-33: axis, then the value right after it.
template <class T>
int32_t SetValue(CoreMotion* core, uint32_t command, int32_t axis, T value) {
    // The axis is sent as given and the engine's result is returned. A double makes a 12-byte
    // request and a one-byte value makes a 5-byte one.
    if (int32_t result = Access::Check(core)) return result;
    wire::Record in(kAxisHead + sizeof(T));
    in.put<int32_t>(0, axis);
    in.put<T>(kAxisHead, value);
    return Access::Send(core, command, &in);
}

// Per-axis getters 35-42: axis in, the value out.
template <class T>
int32_t GetValue(CoreMotion* core, uint32_t command, int32_t axis, T* value) {
    if (int32_t result = Access::Check(core)) return result;
    if (!value) return ErrorCode::ArgumentIsNull;
    // The answer holds only the value at offset 0, so out is exactly sizeof(T) bytes.
    wire::Record in(kAxisHead), out(sizeof(T));
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core, command, &in, &out)) return result;
    *value = out.get<T>(0);
    return 0;
}

}  // namespace

// Reports whether Access::Check passes. Every other method repeats that check before doing
// anything.
bool Config::IsDeviceValid() { return Access::Check(core_) == 0; }

int32_t Config::SetFeedbackParam(int32_t axis, const FeedbackParam* param, FeedbackParam* error) {
    return SetGroup(core_, kSetFeedbackParam, P::kFeedback, axis, param, error);
}
int32_t Config::SetHomeParam(int32_t axis, const HomeParam* param, HomeParam* error) {
    return SetGroup(core_, kSetHomeParam, P::kHome, axis, param, error);
}
int32_t Config::SetLimitParam(int32_t axis, const LimitParam* param, LimitParam* error) {
    return SetGroup(core_, kSetLimitParam, P::kLimit, axis, param, error);
}
int32_t Config::SetMotionParam(int32_t axis, const MotionParam* param, MotionParam* error) {
    return SetGroup(core_, kSetMotionParam, P::kMotion, axis, param, error);
}
int32_t Config::SetAlarmParam(int32_t axis, const AlarmParam* param, AlarmParam* error) {
    return SetGroup(core_, kSetAlarmParam, P::kAlarm, axis, param, error);
}
int32_t Config::SetSyncParam(int32_t axis, const SyncParam* param, SyncParam* error) {
    return SetGroup(core_, kSetSyncParam, P::kSync, axis, param, error);
}
int32_t Config::GetFeedbackParam(int32_t axis, FeedbackParam* param) {
    return GetGroup(core_, kGetFeedbackParam, P::kFeedback, axis, param);
}
int32_t Config::GetHomeParam(int32_t axis, HomeParam* param) {
    return GetGroup(core_, kGetHomeParam, P::kHome, axis, param);
}
int32_t Config::GetLimitParam(int32_t axis, LimitParam* param) {
    return GetGroup(core_, kGetLimitParam, P::kLimit, axis, param);
}
int32_t Config::GetMotionParam(int32_t axis, MotionParam* param) {
    return GetGroup(core_, kGetMotionParam, P::kMotion, axis, param);
}
int32_t Config::GetAlarmParam(int32_t axis, AlarmParam* param) {
    return GetGroup(core_, kGetAlarmParam, P::kAlarm, axis, param);
}
int32_t Config::GetSyncParam(int32_t axis, SyncParam* param) {
    return GetGroup(core_, kGetSyncParam, P::kSync, axis, param);
}

int32_t Config::SetParam(const SystemParam* param, SystemParam* error) {
    if (int32_t result = Access::Check(core_)) return result;
    Zero(error);
    if (!param) return ErrorCode::ArgumentIsNull;
    // Request and answer are both the full system image. The answer is decoded into error as the
    // engine returns it, even on failure.
    wire::Record in(P::kSystemImageSize), out(P::kSystemImageSize);
    P::PutSystem(*param, in.data());
    const int32_t result = Access::Send(core_, kSetParamAll, &in, &out);
    if (error) P::GetSystem(out.data(), error);
    return result;
}

int32_t Config::SetParam(int32_t axis, const SystemParam* param, SystemParam* error) {
    if (int32_t result = Access::Check(core_)) return result;
    Zero(error);
    if (!param) return ErrorCode::ArgumentIsNull;
    // The axis is checked before packing because it also picks which slice of *param goes after
    // the head.
    if (!IsAxis(axis)) return ErrorCode::ParamOutOfRange;
    wire::Record in(kAxisHead + P::kSystemSliceSize), out(P::kSystemSliceSize);
    in.put<int32_t>(0, axis);
    P::PutSystemSlice(*param, static_cast<size_t>(axis), in.data() + kAxisHead);
    const int32_t result = Access::Send(core_, kSetParamOneAxis, &in, &out);
    if (error) P::GetSystemSlice(out.data(), static_cast<size_t>(axis), error);
    return result;
}

int32_t Config::GetParam(SystemParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record out(P::kSystemImageSize);
    // A get-all sends no request record; only the answer record is supplied.
    if (int32_t result = Access::Send(core_, kGetParamAll, nullptr, &out)) return result;
    P::GetSystem(out.data(), param);
    return 0;
}

int32_t Config::GetParam(int32_t axis, SystemParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    if (!IsAxis(axis)) return ErrorCode::ParamOutOfRange;
    wire::Record in(kAxisHead), out(P::kSystemSliceSize);
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core_, kGetParamOneAxis, &in, &out)) return result;
    P::GetSystemSlice(out.data(), static_cast<size_t>(axis), param);
    return 0;
}

int32_t Config::SetAxisParam(const AxisParam* param, AxisParam* error) {
    if (int32_t result = Access::Check(core_)) return result;
    Zero(error);
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record in(P::kAxisImageSize), out(P::kAxisImageSize);
    P::PutAxis(*param, in.data());
    const int32_t result = Access::Send(core_, kSetAxisParamAll, &in, &out);
    if (error) P::GetAxis(out.data(), error);
    return result;
}

int32_t Config::SetAxisParam(int32_t axis, const AxisParam* param, AxisParam* error) {
    if (int32_t result = Access::Check(core_)) return result;
    Zero(error);
    if (!param) return ErrorCode::ArgumentIsNull;
    if (!IsAxis(axis)) return ErrorCode::ParamOutOfRange;
    // The 120-byte slice travels in a record of the size of the system slice.
    wire::Record in(kAxisHead + P::kSystemSliceSize), out(P::kAxisSliceSize);
    in.put<int32_t>(0, axis);
    P::PutAxisSlice(*param, static_cast<size_t>(axis), in.data() + kAxisHead);
    const int32_t result = Access::Send(core_, kSetAxisParamOneAxis, &in, &out);
    if (error) P::GetAxisSlice(out.data(), static_cast<size_t>(axis), error);
    return result;
}

int32_t Config::GetAxisParam(AxisParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record out(P::kAxisImageSize);
    if (int32_t result = Access::Send(core_, kGetAxisParamAll, nullptr, &out)) return result;
    P::GetAxis(out.data(), param);
    return 0;
}

int32_t Config::GetAxisParam(int32_t axis, AxisParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    if (!IsAxis(axis)) return ErrorCode::ParamOutOfRange;
    wire::Record in(kAxisHead), out(P::kAxisSliceSize);
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core_, kGetAxisParamOneAxis, &in, &out)) return result;
    P::GetAxisSlice(out.data(), static_cast<size_t>(axis), param);
    return 0;
}

int32_t Config::GetDefaultParam(SystemParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record out(P::kSystemImageSize);
    // Defaults come back in the same full-image layout as GetParam and are decoded the same way.
    if (int32_t result = Access::Send(core_, kGetDefaultParam, nullptr, &out)) return result;
    P::GetSystem(out.data(), param);
    return 0;
}

int32_t Config::GetDefaultAxisParam(AxisParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record out(P::kAxisImageSize);
    // Default axis parameters use the same full axis image as GetAxisParam.
    if (int32_t result = Access::Send(core_, kGetDefaultAxisParam, nullptr, &out)) return result;
    P::GetAxis(out.data(), param);
    return 0;
}

int32_t Config::SetFlightRecorderParam(const FlightRecorderParam* param, FlightRecorderParam* error) {
    if (int32_t result = Access::Check(core_)) return result;
    Zero(error);
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record in(P::kFlightRecorderSize), out(P::kFlightRecorderSize);
    P::PutFlightRecorder(*param, in.data());
    const int32_t result = Access::Send(core_, kSetFlightRecorderParam, &in, &out);
    if (error) P::GetFlightRecorder(out.data(), error);
    return result;
}

int32_t Config::GetFlightRecorderParam(FlightRecorderParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record out(P::kFlightRecorderSize);
    if (int32_t result = Access::Send(core_, kGetFlightRecorderParam, nullptr, &out)) return result;
    P::GetFlightRecorder(out.data(), param);
    return 0;
}

int32_t Config::SetFlightRecorderPath(const char* path) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!path) return ErrorCode::ArgumentIsNull;
    constexpr size_t kPathUnits = 260;
    // Converted whole first: malformed text is 1564, a path that does not fit
    // 259 units is 1578 (never cut to another path).
    std::unique_ptr<char16_t[]> wide(new char16_t[std::strlen(path) + 1]);
    if (!text::Utf8ToUtf16(path, wide.get(), std::strlen(path) + 1))
        return ErrorCode::StringConversionError;
    if (text::Length16(wide.get()) >= kPathUnits) return ErrorCode::BufferTooSmall;
    // The record holds 260 units (520 bytes) and at most 259 are written, so the zero fill always
    // leaves a terminating zero.
    wire::Record in(2 * kPathUnits);
    in.putText16(0, wide.get(), kPathUnits - 1);
    return Access::Send(core_, kSetFlightRecorderPath, &in);
}

int32_t Config::SetEmergencyStopParam(const EmergencyStopParam* param, EmergencyStopParam* error) {
    if (int32_t result = Access::Check(core_)) return result;
    Zero(error);
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record in(P::kEmergencyStopSize), out(P::kEmergencyStopSize);
    P::PutEmergencyStop(*param, in.data());
    const int32_t result = Access::Send(core_, kSetEmergencyStopParam, &in, &out);
    if (error) P::GetEmergencyStop(out.data(), error);
    return result;
}

int32_t Config::GetEmergencyStopParam(EmergencyStopParam* param) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!param) return ErrorCode::ArgumentIsNull;
    wire::Record out(P::kEmergencyStopSize);
    if (int32_t result = Access::Send(core_, kGetEmergencyStopParam, nullptr, &out)) return result;
    P::GetEmergencyStop(out.data(), param);
    return 0;
}

int32_t Config::SetGearRatio(int32_t axis, double numerator, double denominator) {
    if (int32_t result = Access::Check(core_)) return result;
    // The record is 20 bytes: the axis at 0, the numerator at 4 and the denominator at 12, both
    // unaligned doubles.
    wire::Record in(kAxisHead + 16);
    in.put<int32_t>(0, axis);
    in.put<double>(4, numerator);
    in.put<double>(12, denominator);
    return Access::Send(core_, kSetGearRatio, &in);
}

int32_t Config::GetGearRatio(int32_t axis, double* numerator, double* denominator) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!numerator || !denominator) return ErrorCode::ArgumentIsNull;
    // The answer has no axis head: the numerator is at 0 and the denominator at 8.
    wire::Record in(kAxisHead), out(16);
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core_, kGetGearRatio, &in, &out)) return result;
    *numerator = out.get<double>(0);
    *denominator = out.get<double>(8);
    return 0;
}

int32_t Config::SetSingleTurn(int32_t axis, bool enable, uint32_t encoderCount) {
    if (int32_t result = Access::Check(core_)) return result;
    // The record is 9 bytes packed without padding: the axis, then the enable flag at 4, then the
    // encoder count at 5.
    wire::Record in(kAxisHead + 5);
    in.put<int32_t>(0, axis);
    in.put<uint8_t>(4, enable ? 1 : 0);
    in.put<uint32_t>(5, encoderCount);
    return Access::Send(core_, kSetSingleTurn, &in);
}

int32_t Config::GetSingleTurn(int32_t axis, bool* enable, uint32_t* encoderCount) {
    if (int32_t result = Access::Check(core_)) return result;
    if (!enable || !encoderCount) return ErrorCode::ArgumentIsNull;
    // The answer has the flag at 0 and the count at 1, and any non-zero flag byte means enabled.
    wire::Record in(kAxisHead), out(5);
    in.put<int32_t>(0, axis);
    if (int32_t result = Access::Send(core_, kGetSingleTurn, &in, &out)) return result;
    *enable = out.get<uint8_t>(0) != 0;
    *encoderCount = out.get<uint32_t>(1);
    return 0;
}

int32_t Config::SetMovingAverageProfileTime(int32_t axis, double milliseconds) {
    // The four double-valued pairs here share SetValue and GetValue: a 12-byte request, and for a
    // get an 8-byte answer.
    return SetValue<double>(core_, kSetMovingAverageProfileTime, axis, milliseconds);
}
int32_t Config::GetMovingAverageProfileTime(int32_t axis, double* milliseconds) {
    return GetValue<double>(core_, kGetMovingAverageProfileTime, axis, milliseconds);
}
int32_t Config::SetAxisUnit(int32_t axis, double unit) {
    return SetValue<double>(core_, kSetAxisUnit, axis, unit);
}
int32_t Config::GetAxisUnit(int32_t axis, double* unit) {
    return GetValue<double>(core_, kGetAxisUnit, axis, unit);
}
int32_t Config::SetVelocityFeedforwardGain(int32_t axis, double gain) {
    return SetValue<double>(core_, kSetVelocityFeedforwardGain, axis, gain);
}
int32_t Config::GetVelocityFeedforwardGain(int32_t axis, double* gain) {
    return GetValue<double>(core_, kGetVelocityFeedforwardGain, axis, gain);
}
int32_t Config::SetAbsoluteEncoderHomeOffset(int32_t axis, double offset) {
    return SetValue<double>(core_, kSetAbsoluteEncoderHomeOffset, axis, offset);
}
int32_t Config::GetAbsoluteEncoderHomeOffset(int32_t axis, double* offset) {
    return GetValue<double>(core_, kGetAbsoluteEncoderHomeOffset, axis, offset);
}

int32_t Config::SetAxisPolarity(int32_t axis, int32_t polarity) {
    // Only the low byte is sent. -1 goes as 0xFF, and GetAxisPolarity reads it back signed as -1.
    // 200 goes as 0xC8 and reads back as -56.
    return SetValue<uint8_t>(core_, kSetAxisPolarity, axis, static_cast<uint8_t>(polarity & 0xFF));
}

int32_t Config::GetAxisPolarity(int32_t axis, int32_t* polarity) {
    // Even with a null pointer the device check comes first, so a missing device is reported
    // before the null argument, in the same order as GetValue.
    if (!polarity) return Access::Check(core_) ? Access::Check(core_) : ErrorCode::ArgumentIsNull;
    int8_t raw = 0;
    const int32_t result = GetValue<int8_t>(core_, kGetAxisPolarity, axis, &raw);
    // *polarity is written only on success; a failed read leaves it unchanged.
    if (result == 0) *polarity = raw;
    return result;
}

int32_t Config::SetAbsoluteEncoderMode(int32_t axis, bool enable) {
    return SetValue<uint8_t>(core_, kSetAbsoluteEncoderMode, axis, enable ? 1 : 0);
}

int32_t Config::GetAbsoluteEncoderMode(int32_t axis, bool* enable) {
    if (!enable) return Access::Check(core_) ? Access::Check(core_) : ErrorCode::ArgumentIsNull;
    uint8_t raw = 0;
    const int32_t result = GetValue<uint8_t>(core_, kGetAbsoluteEncoderMode, axis, &raw);
    // Any non-zero byte reads as enabled, and *enable is left unchanged on failure.
    if (result == 0) *enable = raw != 0;
    return result;
}

}  // namespace zyraApi
