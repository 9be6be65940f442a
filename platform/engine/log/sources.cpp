// The log sources of modules 10 and 11 (see sources.h).
#include "sources.h"

#include <charconv>
#include <cstring>

#include "coremotion/layout.h"
#include "engine.h"
#include "iosources.h"
#include "layout.h"
#include "le.h"
#include "result_codes.h"

namespace zyra::engine::logs {

namespace L = layout;
namespace M = coremotion::layout;

namespace {

// Answered when the engine lacks the module, or lacks its published image or region; makeSource
// also answers it for a module id that has no row in kKinds.
constexpr int32_t kModuleNotLoaded = 69655;

/* ---- module 10: per-axis values of the published status ----------------- */

// Values go into the ring in host order (the writer thread on the same host
// reads them back); a real value is the image's little-endian double as it is.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "image doubles copied as they are");

// Where an item of the option word is read: the status image's axis block or
// the acyclic region's, and as what.
enum class From : uint8_t { None, ImageU8, ImageI32, ImageF64, RegionU8, RegionI32 };

// One option bit's column: its name suffix, where its value is read, and its byte offset within
// one axis's block. From::None items still get a column, which always reads 0.
struct Item {
    const char* name;
    From from;
    uint32_t offset;
};

// Option bit i: item i.
constexpr Item kItems[46] = {
    {"servoOn", From::ImageU8, M::ax::servoOn},
    {"servoOffline", From::ImageU8, M::ax::servoOffline},
    {"ampAlarm", From::ImageU8, M::ax::ampAlarm},
    {"ampAlarmCode", From::ImageI32, M::ax::ampAlarmCode},
    {"followingErrorAlarm", From::ImageU8, M::ax::followingErrorAlarm},
    {"commandPos", From::ImageF64, M::ax::posCmd},
    {"feedbackPos", From::ImageF64, M::ax::actualPos},
    {"compCommandPos", From::ImageF64, M::ax::compPosCmd},
    {"compFeedbackPos", From::ImageF64, M::ax::compActualPos},
    {"encoderCommandPos", From::ImageI32, M::ax::encoderCommand},
    {"encoderFeedbackPos", From::ImageI32, M::ax::encoderFeedback},
    {"commandVelocity", From::ImageF64, M::ax::velocityCmd},
    {"feedbackVelocity", From::ImageF64, M::ax::actualVelocity},
    {"encoderCommandVelocity", From::None, 0},  // the simulated drives have no encoder velocity
    {"encoderFeedbackVelocity", From::None, 0},
    {"commandTrq", From::ImageF64, M::ax::torqueCmd},
    {"feedbackTrq", From::ImageF64, M::ax::actualTorque},
    {"encoderCommandTrq", From::None, 0},
    {"encoderFeedbackTrq", From::None, 0},
    {"followingError", From::ImageF64, M::ax::actualFollowingError},
    {"homeOffset", From::ImageF64, M::ax::homeOffset},
    {"homeSwitch", From::ImageU8, M::ax::homeSwitch},
    {"homeDone", From::ImageU8, M::ax::homeDone},
    {"homeState", From::ImageI32, M::ax::homeState},
    {"inPosFlag", From::RegionU8, M::acy::inPos},
    {"inPosFlag2", From::RegionU8, M::acy::inPos + 1},
    {"inPosFlag3", From::RegionU8, M::acy::inPos + 2},
    {"inPosFlag4", From::RegionU8, M::acy::inPos + 3},
    {"inPosFlag5", From::RegionU8, M::acy::inPos + 4},
    {"commandDistributionEndFlag", From::RegionU8, M::acy::cmdDistributionEnd},
    {"posSetFlag", From::RegionU8, M::acy::posSet},
    {"delayedPosSetFlag", From::RegionU8, M::acy::delayedPosSet},
    {"positiveLS", From::ImageU8, M::ax::limitSwitches},
    {"negativeLS", From::ImageU8, M::ax::limitSwitches + 1},
    {"nearPositiveLS", From::ImageU8, M::ax::limitSwitches + 2},
    {"nearNegativeLS", From::ImageU8, M::ax::limitSwitches + 3},
    {"externalPositiveLS", From::ImageU8, M::ax::limitSwitches + 4},
    {"externalNegativeLS", From::ImageU8, M::ax::limitSwitches + 5},
    {"positiveSoftLimit", From::ImageU8, M::ax::limitSwitches + 6},
    {"negativeSoftLimit", From::ImageU8, M::ax::limitSwitches + 7},
    {"opState", From::RegionI32, M::acy::opState},
    {"detailOpState", From::RegionI32, M::acy::detailOpState},
    {"userOffsetCommandPos", From::ImageF64, M::ax::userOffset + 8},
    {"userOffsetFeedbackPos", From::ImageF64, M::ax::userOffset + 16},
    {"axisCommandMode", From::RegionI32, M::acy::commandMode},
    {"axisCommandModeFeedback", From::ImageI32, M::ax::commandModeFeedback},
};

// Keeps raw pointers to module 10's published status image and acyclic region. The source is built
// once and then reads both through those pointers on every sample. reads_ and columns_ run in
// parallel, and each entry yields one 8-byte value.
class MotionSource final : public Source {
public:
    MotionSource(const uint8_t* image, const uint8_t* region) : image_(image), region_(region) {}

    uint32_t moduleId() const override { return 10; }
    const std::vector<Column>& columns() const override { return columns_; }

    // Axes in selection order, items in bit order.
    void build(const std::vector<uint32_t>& axes, uint64_t bits) {
        axes_ = axes;
        // One armed value per selected axis, in selection order, so arm and conditionHolds can
        // index it like axes_.
        armed_.assign(axes.size(), 0.0);
        for (uint32_t axis : axes) {
            for (uint32_t b = 0; b < 46; ++b) {
                if (!((bits >> b) & 1)) continue;
                const Item& item = kItems[b];
                // Region items are read from the acyclic region and the others from the image.
                // Example: axis 2's commandPos is at kImgAxes + 2 * kAxisBlock + ax::posCmd in the
                // image.
                uint32_t at = item.from == From::RegionU8 || item.from == From::RegionI32
                                  ? M::kRegAxes + axis * M::kAcyclicBlock + item.offset
                                  : M::kImgAxes + axis * M::kAxisBlock + item.offset;
                // reads_ and columns_ are appended together, so read i fills column i and sample
                // writes the values in column order.
                reads_.push_back({item.from, at});
                // Only image doubles are Real; u8 flags and i32 values are Integer, so they print
                // with no decimals. Example: axis 3 with bit 5 set gives the column
                // "Axis3_commandPos".
                columns_.push_back({"Axis" + std::to_string(axis) + "_" + item.name,
                                    item.from == From::ImageF64 ? ColumnKind::Real
                                                                : ColumnKind::Integer});
            }
        }
    }

    // Writes 8 bytes per read. Doubles are copied byte for byte, and the static_assert makes host
    // order equal the image's little-endian order. Every other value is widened to int64.
    void sample(const SampleContext&, uint8_t* out) const override {
        for (const Read& r : reads_) {
            int64_t i = 0;
            switch (r.from) {
                case From::ImageF64: std::memcpy(out, image_ + r.at, 8); out += 8; continue;
                case From::None: break;
                // Any nonzero flag byte becomes 1, so flag columns read only 0 or 1.
                case From::ImageU8: i = image_[r.at] != 0; break;
                case From::ImageI32: i = le::getI32(image_ + r.at); break;
                case From::RegionU8: i = region_[r.at] != 0; break;
                case From::RegionI32: i = le::getI32(region_ + r.at); break;
            }
            // For From::None, i is still 0 here, so unsupported items log as 0.
            std::memcpy(out, &i, 8);
            out += 8;
        }
    }

    // The command-change condition: the command position of a logged axis
    // differs from what it was when the channel began to wait.
    bool offersCondition() const override { return !axes_.empty(); }
    // Records each logged axis's command position when the channel begins to wait. armed_ already
    // has one slot per axis from build, so arm only overwrites values.
    void arm(const SampleContext&) override {
        for (size_t i = 0; i < axes_.size(); ++i) armed_[i] = commandPos(axes_[i]);
    }
    // Uses an exact floating-point comparison, so any change of a logged axis's command position
    // starts the channel. With no axes the loop is empty and the condition never holds.
    bool conditionHolds(const SampleContext&) override {
        for (size_t i = 0; i < axes_.size(); ++i)
            if (commandPos(axes_[i]) != armed_[i]) return true;
        return false;
    }

private:
    // The same image bytes the posCmd item reads, decoded as a little-endian double.
    double commandPos(uint32_t axis) const {
        return le::getF64(image_ + M::kImgAxes + axis * M::kAxisBlock + M::ax::posCmd);
    }

    std::vector<uint32_t> axes_;
    std::vector<double> armed_;  // sized at build: the cycle allocates nothing
    struct Read {
        From from;
        uint32_t at;
    };
    const uint8_t* image_;
    const uint8_t* region_;
    std::vector<Read> reads_;
    std::vector<Column> columns_;
};

// Checks the input data in order: the exact size first, then the axis count, then each axis.
// Duplicate axes are not rejected and would give repeated columns. A failure leaves *source
// untouched.
int32_t makeMotion(Engine& engine, const uint8_t* data, uint32_t size,
                   std::unique_ptr<Source>* source) {
    // The size must match exactly: shorter and longer data are both answered 1555.
    if (size != L::kMotionInputSize) return rc::kWrongInSize;
    uint32_t count = le::getU16(data + L::kMiCount);
    if (count > M::kMaxAxes) return rc::kWrongInSize;
    std::vector<uint32_t> axes;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t axis = le::getU16(data + L::kMiAxes + 2 * i);
        // Each selected axis must be below kMaxAxes, because its block offset is computed from it
        // without further checks.
        if (axis >= M::kMaxAxes) return rc::kWrongInSize;
        axes.push_back(axis);
    }
    uint32_t imageSize = 0;
    const uint8_t* image = engine.publishedImage(10, M::kImageIndex, &imageSize);
    const uint8_t* region = engine.publishedRegion(M::kRegionName);
    // Both pointers must exist and the image must be at least kImageSize bytes. Otherwise the
    // answer is kModuleNotLoaded, even though the engine has module 10.
    if (!image || imageSize < M::kImageSize || !region) return kModuleNotLoaded;
    auto motion = std::make_unique<MotionSource>(image, region);
    // The mask (1 << 46) - 1 keeps bits 0 to 45, one per kItems entry. Higher option bits are
    // dropped without an answer.
    motion->build(axes, le::getU64(data + L::kMiOptions) & ((uint64_t{1} << 46) - 1));
    *source = std::move(motion);
    return rc::kOk;
}

/* ---- module 11: the cycle counter or the time of each sample -------------- */

// The first two columns of every file (cycle counter and time) are the
// channel's own; the log module's input only picks how its memory-log
// samples count, so in a file it adds no column.
class LogModuleSource final : public Source {
public:
    // Has no columns, so its sampleBytes is 0, sample writes nothing, and format appends nothing.
    uint32_t moduleId() const override { return 11; }
    const std::vector<Column>& columns() const override { return columns_; }
    void sample(const SampleContext&, uint8_t*) const override {}

private:
    std::vector<Column> columns_;
};

int32_t makeLogModule(Engine&, const uint8_t* data, uint32_t size, std::unique_ptr<Source>* source) {
    // The input must be exactly kLogInputSize bytes, and its first u32 may be only 0 or 1. Any
    // other value is answered as a size error.
    if (size != L::kLogInputSize || le::getU32(data) > 1) return rc::kWrongInSize;
    *source = std::make_unique<LogModuleSource>();
    return rc::kOk;
}

/* ---- modules 14 and 18: the I/O image and user memory (iosources.*) -------- */

int32_t makeIo(Engine&, const uint8_t* data, uint32_t size, std::unique_ptr<Source>* source) {
    // The I/O source needs nothing from the engine, so only the data is passed on.
    return makeIoSource(data, size, source);
}

int32_t makeUserMemory(Engine&, const uint8_t* data, uint32_t size,
                       std::unique_ptr<Source>* source) {
    return makeUserMemorySource(data, size, source);
}

/* ---- the table ------------------------------------------------------------ */

struct Kind {
    uint32_t moduleId;
    int32_t (*make)(Engine&, const uint8_t*, uint32_t, std::unique_ptr<Source>*);
};

// makeSource searches this table in order by module id. Adding a source kind means adding a row
// here.
constexpr Kind kKinds[] = {
    {10, makeMotion},
    {11, makeLogModule},
    {14, makeIo},
    {18, makeUserMemory},
};

}  // namespace

// Completes the data only when its size matches that module's exact input form. Any other module
// id or size leaves the data as it is.
void completeInput(uint32_t moduleId, uint8_t* data, uint32_t size) {
    if (moduleId == 14 && size == L::kIoInputSize) completeIoInput(data);
    if (moduleId == 18 && size == L::kUmInputSize) completeUserMemoryInput(data);
}

// Writes the delimiter before the value, so the caller's row already holds the first columns
// before this is called.
void appendValue(ColumnKind kind, const uint8_t* at, const RowFormat& format, std::string& out) {
    char number[400];  // the longest double with 20 decimals fits
    out += format.delimiter;
    if (kind == ColumnKind::Real) {
        double d;
        std::memcpy(&d, at, 8);
        // Uses fixed notation with the format's precision. If the 400-byte buffer were too small,
        // to_chars would fail and the column would read "nan".
        auto r = std::to_chars(number, number + sizeof number, d, std::chars_format::fixed,
                               format.precision);
        if (r.ec == std::errc()) out.append(number, r.ptr);
        else out += "nan";
    } else {
        int64_t i;
        std::memcpy(&i, at, 8);
        // An int64 always fits the buffer, so the result pointer is used without checking the
        // error code.
        out.append(number, std::to_chars(number, number + sizeof number, i).ptr);
    }
}

// The default layout reads 8 bytes per column in columns() order, matching the default
// sampleBytes. A source that packs its own bytes overrides both.
void Source::format(const uint8_t* sample, const RowFormat& format, std::string& out) const {
    for (const Column& c : columns()) {
        appendValue(c.kind, sample, format, out);
        sample += 8;
    }
}

int32_t makeSource(Engine& engine, uint32_t moduleId, const uint8_t* data, uint32_t size,
                   std::unique_ptr<Source>* source) {
    for (const Kind& kind : kKinds) {
        if (kind.moduleId != moduleId) continue;
        // Module 11 is this log module itself, so only the other ids are checked against the
        // engine's modules before their data is parsed.
        if (moduleId != 11 && !engine.module(moduleId)) return kModuleNotLoaded;
        return kind.make(engine, data, size, source);
    }
    // An id with no row in kKinds is answered as a module that offers no log input.
    return kModuleNotLoaded;
}

}  // namespace zyra::engine::logs
