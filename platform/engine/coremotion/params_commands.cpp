// Module 10's parameter commands 26-72: decode, then the store under the
// machine's lock (see params.h for what is checked and stored).
#include <cstring>
#include <vector>

#include "le.h"
#include "module.h"
#include "result_codes.h"

namespace zyra::engine {

namespace code = coremotion::code;
using namespace coremotion;

namespace {

// The axis number leads the input of every per-axis command as a little-endian 32-bit word, and
// the record or value follows it, so the store is given c.in.data + 4; getGroupParam echoes the
// axis in the same four bytes ahead of the record.
constexpr size_t kAxisHead = 4;

// The error record: none when the client asked for no answer; 1578 when it
// asked for one smaller than the record.
int32_t errorRecord(const Command& c, size_t size, uint8_t** err) {
    *err = nullptr;
    // With no output buffer, err stays null and the set still runs and answers 0 or 65536, with no
    // place given for the marks.
    if (c.out.size == 0) return rc::kOk;
    // Refused before the axis is read or the lock taken: setting the home group (200 bytes) with a
    // 100-byte output answers kOutTooSmall and changes nothing.
    if (c.out.size < size) return rc::kOutTooSmall;
    *err = c.out.data;
    return rc::kOk;
}

}  // namespace

// Only the axis range is checked here; the store picks and decodes the value from the command id
// and decides whether it is taken.
int32_t CoreMotionModule::setAxisValue(const Command& c) {
    const uint32_t axis = le::getU32(c.in.data);
    if (axis >= kAxes) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    return state_->params.setAxisValue(c.id(), axis, c.in.data + kAxisHead);
}

int32_t CoreMotionModule::getAxisValue(const Command& c) {
    // Answers: 35 16 bytes, 36 5, 40 and 41 one byte, the others a double.
    const uint32_t id = c.id();
    // The answer size is fixed by the id: kGetGearRatio 16 bytes, 36 five, 40 and 41 one, every
    // other id one double; it is checked before the axis, so a short output is reported even for
    // an axis out of range.
    const uint32_t size = id == kGetGearRatio ? 16 : id == 36 ? 5 : (id == 40 || id == 41) ? 1 : 8;
    if (c.out.size < size) return rc::kOutTooSmall;
    const uint32_t axis = le::getU32(c.in.data);
    if (axis >= kAxes) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    state_->params.getAxisValue(id, axis, c.out.data);
    return rc::kOk;
}

int32_t CoreMotionModule::setGroupParam(const Command& c) {
    // The six set commands map onto prm::Group by their distance from kSetFeedbackParam:
    // kSetFeedbackParam + 2 gives group 2, the 144-byte limit record.
    const size_t group = c.id() - kSetFeedbackParam;
    uint8_t* err = nullptr;
    // The error record is the size of the group record, so a nonzero answer from errorRecord ends
    // the command before the store is touched.
    if (int32_t r = errorRecord(c, prm::kGroup[group].size, &err)) return r;
    const uint32_t axis = le::getU32(c.in.data);
    if (axis >= kAxes) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    return state_->params.setGroup(group, axis, c.in.data + kAxisHead, err);
}

int32_t CoreMotionModule::getGroupParam(const Command& c) {
    const size_t group = c.id() - kGetFeedbackParam;
    // The output must hold the echoed axis and the record: 4 + 200 = 204 bytes for the home group.
    if (c.out.size < kAxisHead + prm::kGroup[group].size) return rc::kOutTooSmall;
    const uint32_t axis = le::getU32(c.in.data);
    if (axis >= kAxes) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    le::putU32(c.out.data, axis);
    state_->params.getGroup(group, axis, c.out.data + kAxisHead);
    return rc::kOk;
}

int32_t CoreMotionModule::setParamRecord(const Command& c) {
    const uint32_t id = c.id();
    // The error output must match the record being set: kImportAndSetAll needs 94 904 bytes (both
    // error images), and any id not named here, such as kSetAxisParamOneAxis, needs the 120-byte
    // slice.
    const size_t answer = id == kSetParamAll              ? prm::kSystemImage
                        : id == kImportAndSetAll          ? prm::kAllImages
                        : id == kSetFlightRecorderParam   ? prm::kFlightRecorder
                        : id == kSetEmergencyStopParam    ? prm::kEmergencyStop
                        : id == kSetParamOneAxis          ? prm::kSystemSlice
                        : id == kSetAxisParamAll          ? prm::kAxisImage
                                                          : prm::kAxisSlice;
    uint8_t* err = nullptr;
    if (int32_t r = errorRecord(c, answer, &err)) return r;
    // Only the two one-axis commands carry the axis head; the others start their record at offset
    // 0 and pass axis 0, which they do not use.
    const bool oneAxis = id == kSetParamOneAxis || id == kSetAxisParamOneAxis;
    const uint32_t axis = oneAxis ? le::getU32(c.in.data) : 0;
    if (oneAxis && axis >= kAxes) return code::kAxisArgument;
    std::lock_guard<std::mutex> lock(mu());
    ParamStore& p = state_->params;
    switch (id) {
    case kSetParamAll:
        return p.setSystem(c.in.data, err);
    case kImportAndSetAll:
        return p.setAll(c.in.data, err);
    case kSetFlightRecorderParam:
        return p.setFlightRecorder(c.in.data, err);
    case kSetEmergencyStopParam:
        return p.setEmergencyStop(c.in.data, err);
    case kSetParamOneAxis:
        return p.setSystemSlice(axis, c.in.data + kAxisHead, err);
    case kSetAxisParamAll:
        return p.setAxis(c.in.data, err);
    // Every id not named above sets one axis's AxisParam slice from the record after the axis
    // head.
    default:
        return p.setAxisSlice(axis, c.in.data + kAxisHead, err);
    }
}

int32_t CoreMotionModule::getParamRecord(const Command& c) {
    const uint32_t id = c.id();
    const size_t size = id == kGetParamAll || id == kGetDefaultParam           ? prm::kSystemImage
                      : id == kGetAllParams                                   ? prm::kAllImages
                      : id == kGetFlightRecorderParam                         ? prm::kFlightRecorder
                      : id == kGetEmergencyStopParam                          ? prm::kEmergencyStop
                      : id == kGetParamOneAxis                                ? prm::kSystemSlice
                      : id == kGetAxisParamAll || id == kGetDefaultAxisParam  ? prm::kAxisImage
                                                                              : prm::kAxisSlice;
    if (c.out.size < size) return rc::kOutTooSmall;
    const bool oneAxis = id == kGetParamOneAxis || id == kGetAxisParamOneAxis;
    const uint32_t axis = oneAxis ? le::getU32(c.in.data) : 0;
    if (oneAxis && axis >= kAxes) return code::kAxisArgument;
    uint8_t* out = c.out.data;
    // The defaults come from the static default images, not from the store, so they are copied out
    // without taking the machine's lock.
    if (id == kGetDefaultParam) {
        std::memcpy(out, ParamStore::defaultSystem().data(), size);
        return rc::kOk;
    }
    if (id == kGetDefaultAxisParam) {
        std::memcpy(out, ParamStore::defaultAxis().data(), size);
        return rc::kOk;
    }
    std::lock_guard<std::mutex> lock(mu());
    const ParamStore& p = state_->params;
    switch (id) {
    case kGetParamAll:
        std::memcpy(out, p.system.data(), size);
        break;
    // Both images in one answer: the SystemParam image first, then the AxisParam image at offset
    // 83 128.
    case kGetAllParams:
        std::memcpy(out, p.system.data(), prm::kSystemImage);
        std::memcpy(out + prm::kSystemImage, p.axis.data(), prm::kAxisImage);
        break;
    case kGetFlightRecorderParam:
        // The flight-recorder record is read straight out of the system image at offset 81 920;
        // the emergency-stop record below it at 82 056.
        std::memcpy(out, p.system.data() + prm::kFlightRecorderBase, size);
        break;
    case kGetEmergencyStopParam:
        std::memcpy(out, p.system.data() + prm::kEmergencyStopBase, size);
        break;
    case kGetParamOneAxis:
        p.getSystemSlice(axis, out);
        break;
    case kGetAxisParamAll:
        std::memcpy(out, p.axis.data(), size);
        break;
    default:
        p.getAxisSlice(axis, out);
        break;
    }
    return rc::kOk;
}

int32_t CoreMotionModule::setFlightRecorderPath(const Command& c) {
    // 260 UTF-16 units; the path ends at the first zero (or after 259 units).
    std::u16string path;
    // k + 1 < 260 reads at most 259 units, so with no zero unit the path is units 0 to 258; a zero
    // first unit stores an empty path.
    for (size_t k = 0; k + 1 < prm::kPathUnits; ++k) {
        const char16_t unit = static_cast<char16_t>(le::getU16(c.in.data + 2 * k));
        if (unit == 0) break;
        path += unit;
    }
    std::lock_guard<std::mutex> lock(mu());
    state_->params.flightRecorderPath = path;
    return rc::kOk;
}

}  // namespace zyra::engine
