// The XML parameter file: golden files written by hand from the format's
// rules (declaration, TAB indentation, CR LF, no final line break, "%lf"
// doubles in the C locale), the tolerant reader, and the faults mended:
// paths that do not fit, failed imports, unclosed roots, flag bytes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreMotionFixture.h"
#include "zyraApi/Config.h"

using namespace zyraApi;
using C = Config;

namespace {

// Reads in binary mode so CR LF pairs come back byte for byte. If the file cannot be opened, the
// stream yields nothing and the result is an empty string.
std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Binary mode keeps "\n" untranslated, so each test decides its own line ends exactly.
void Write(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Succeeds whenever stat finds the path. The failure checks use it to show that a refused export
// left neither a file nor a folder behind.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Lines joined with CR LF, no break after the last.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    // The separator is added only once out already holds text. So a trailing empty string adds one
    // final CR LF, which the all-zero test's head uses to end on a line break. A leading empty
    // string would add nothing.
    for (const std::string& l : lines) out += (out.empty() ? "" : "\r\n") + l;
    return out;
}

// Each test gets a folder of its own under /tmp and fresh value-initialized records. The golden
// files rely on every field left unset exporting as 0.
class ParamFileTest : public CoreMotionTest {
protected:
    void SetUp() override {
        CoreMotionTest::SetUp();
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array rather
        // than a pointer to a literal.
        char dir[] = "/tmp/zyra-params-XXXXXX";
        // A failed ASSERT in SetUp stops the test before any file path is built on an empty folder
        // name.
        ASSERT_NE(nullptr, ::mkdtemp(dir));
        dir_ = dir;
        sys_ = std::make_unique<C::SystemParam>();
        ax_ = std::make_unique<C::AxisParam>();
    }
    void TearDown() override {
        // Removes the folder with everything the test wrote, including the locale built by the
        // locale test. A failed removal is reported rather than ignored.
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << dir_;
        CoreMotionTest::TearDown();
    }
    std::string Path(const char* name) const { return dir_ + "/" + name; }
    // Every test goes through the Config held by the fixture's core_, so engine traffic lands in
    // the fixture's seam.
    C& config() { return *core_->config; }

    std::string dir_;
    std::unique_ptr<C::SystemParam> sys_;
    std::unique_ptr<C::AxisParam> ax_;
};

// Exporting one axis writes only that axis's AxisParam group in a fixed element order, and
// importing reads it back.
TEST_F(ParamFileTest, OneAxisAxisParamFileIsByteExact) {
    ax_->axisCommandMode[3] = AxisCommandMode::Torque;
    ax_->gearRatioNumerator[3] = 2;
    ax_->gearRatioDenominator[3] = 0.0000004;
    ax_->singleTurnMode[3] = 1;
    ax_->singleTurnEncoderCount[3] = 4294967295u;
    ax_->maxTrqLimit[3] = -12.5;
    ax_->axisPolarity[3] = -1;
    ax_->encoderRangeLow[3] = -7;
    ax_->gearRatioNumerator[4] = 99;  // another axis: not written
    const std::string path = Path("axis3.xml");
    // The third argument picks axis 3. The value 99 set on axis 4 must not appear anywhere in the
    // file.
    ASSERT_EQ(0, config().Export(path.c_str(), ax_.get(), 3));
    // The golden text expects Torque as 2. It expects 0.0000004 printed with six decimals as
    // 0.000000, and 4294967295 in its signed 32-bit form as -1. Fields never set appear as 0 or
    // 0.000000.
    const std::string golden = Lines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<Parameters ver=\"1.00\">",
        "\t<AxisParameters Axis=\"3\">",
        "\t\t<AxisParam>",
        "\t\t\t<AxisCommandMode>2</AxisCommandMode>",
        "\t\t\t<AxisGearRatioNumerator>2.000000</AxisGearRatioNumerator>",
        "\t\t\t<AxisGearRatioDenominator>0.000000</AxisGearRatioDenominator>",
        "\t\t\t<SingleTurnMode>1</SingleTurnMode>",
        "\t\t\t<SingleTurnEncoderCount>-1</SingleTurnEncoderCount>",
        "\t\t\t<MaxTrqLimit>-12.500000</MaxTrqLimit>",
        "\t\t\t<NegativeTrqLimit>0.000000</NegativeTrqLimit>",
        "\t\t\t<PositiveTrqLimit>0.000000</PositiveTrqLimit>",
        "\t\t\t<AxisUnit>0.000000</AxisUnit>",
        "\t\t\t<VelocityFeedforwardGain>0.000000</VelocityFeedforwardGain>",
        "\t\t\t<AxisPolarity>-1</AxisPolarity>",
        "\t\t\t<MaxMotorSpeed>0.000000</MaxMotorSpeed>",
        "\t\t\t<AbsoluteEncoderMode>0</AbsoluteEncoderMode>",
        "\t\t\t<AbsoluteEncoderHomeOffset>0.000000</AbsoluteEncoderHomeOffset>",
        "\t\t\t<EncoderRangeMode>0</EncoderRangeMode>",
        "\t\t\t<EncoderRangeLow>-7</EncoderRangeLow>",
        "\t\t\t<EncoderRangeHigh>0</EncoderRangeHigh>",
        "\t\t</AxisParam>",
        "\t</AxisParameters>",
        "</Parameters>",
    });
    // A whole-file comparison: any change in indentation, line ends, element order or number
    // format fails here.
    EXPECT_EQ(golden, Read(path));

    // Read back: the small double is 0, the signed forms come back whole.
    auto back = std::make_unique<C::AxisParam>();
    // A null selection fills only axis 3 of a fresh record.
    ASSERT_EQ(0, config().Import(path.c_str(), back.get(), 3, nullptr));
    // Precision lost in "%lf" is not recovered, so the denominator is exactly 0.
    EXPECT_EQ(0.0, back->gearRatioDenominator[3]);
    EXPECT_EQ(-12.5, back->maxTrqLimit[3]);
    EXPECT_EQ(-1, back->axisPolarity[3]);
    // The -1 in the file reads back as 4294967295 in the unsigned field.
    EXPECT_EQ(4294967295u, back->singleTurnEncoderCount[3]);
    // Axis 4 of the fresh record stays 0 because the file holds no block for it.
    EXPECT_EQ(0.0, back->gearRatioNumerator[4]);
}

// All-zero system parameters: the head of the file line by line, the groups
// of every axis in order, the last line without a break.
TEST_F(ParamFileTest, AllZeroSystemParamFileFollowsTheLayout) {
    const std::string path = Path("sys.xml");
    // Without an axis argument, Export writes the global groups and then a block for every axis.
    ASSERT_EQ(0, config().Export(path.c_str(), sys_.get()));
    const std::string text = Read(path);
    const std::string head = Lines({
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
        "<Parameters ver=\"1.00\">",
        "\t<GlobalParameters>",
        "\t\t<FlightRecorderParam>",
        "\t\t\t<EnableFlightRecorder>0</EnableFlightRecorder>",
        "\t\t\t<FlightRecorderTimeStamp>0</FlightRecorderTimeStamp>",
        "\t\t\t<TriggerFlightRecorderOnAmpAlarm>0</TriggerFlightRecorderOnAmpAlarm>",
        "\t\t</FlightRecorderParam>",
        "\t\t<EmergencyStopParam>",
        "\t\t\t<EnableEStopSignal>0</EnableEStopSignal>",
        "\t\t\t<EStopSignalSource>0</EStopSignalSource>",
        "\t\t\t<EStopSignalLevel>0</EStopSignalLevel>",
        "\t\t\t<InvertEStopSignalPolarity>0</InvertEStopSignalPolarity>",
        "\t\t\t<EStopSignalByteAddress>0</EStopSignalByteAddress>",
        "\t\t\t<EStopSignalBitAddress>0</EStopSignalBitAddress>",
        "\t\t\t<EnableEStopStatusSignal>0</EnableEStopStatusSignal>",
        "\t\t\t<EStopStatusSignalDestination>0</EStopStatusSignalDestination>",
        "\t\t\t<InvertEStopStatusSignalPolarity>0</InvertEStopStatusSignalPolarity>",
        "\t\t\t<EStopStatusSignalByteAddress>0</EStopStatusSignalByteAddress>",
        "\t\t\t<EStopStatusSignalBitAddress>0</EStopStatusSignalBitAddress>",
        "\t\t\t<EStopLevel1Type>0</EStopLevel1Type>",
        "\t\t</EmergencyStopParam>",
        "\t</GlobalParameters>",
        "\t<AxisParameters Axis=\"0\">",
        "\t\t<FeedbackParam>",
        "\t\t\t<InPosWidth>0.000000</InPosWidth>",
        "",
    });
    // Only the start of the file is compared. The head ends just after InPosWidth's line break.
    EXPECT_EQ(head, text.substr(0, head.size()));
    // 35 is the length of the expected tail: 2 + 18 + 2 + 13, counting "\r\n",
    // "\t</AxisParameters>", "\r\n" and "</Parameters>". No line break follows the root's end tag.
    EXPECT_EQ("\r\n\t</AxisParameters>\r\n</Parameters>", text.substr(text.size() - 35));
    // Per axis: 1 + 8 group elements of 2 lines + 9 + 36 + 32 + 17 + 10 + 8 + 1 + 1 values + 1.
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    // Here 3 counts the declaration and the root's two tags, and 21 counts the global block: 2 +
    // (2 + 3) + (2 + 12). Each axis then adds 2 + 16 + 114 = 132 lines, so 128 axes give 128 × 132
    // + 24 = 16920 lines.
    EXPECT_EQ(3u + 21u + 128u * (2 + 16 + 9 + 36 + 32 + 17 + 10 + 8 + 1 + 1), lines);
    // Spot checks of fragments. The first shows that axis 0's last group is followed directly by
    // axis 1's block. The last has no indentation, so it matches at any depth.
    for (const char* tail : {"\t\t\t<CollectAxisFlightRecorderData>0</CollectAxisFlightRecorderData>\r\n"
                             "\t\t</FlightRecorderParam>\r\n\t\t<EmergencyStopParam>\r\n"
                             "\t\t\t<EStopDec>0.000000</EStopDec>\r\n\t\t</EmergencyStopParam>\r\n"
                             "\t</AxisParameters>\r\n\t<AxisParameters Axis=\"1\">",
                             "\t\t\t<LSType>0</LSType>\r\n\t\t\t<PositiveLSType>0</PositiveLSType>",
                             "\t\t\t<VelFollowingErrorMovingMilliseconds>0.000000</VelFollowingErrorMovingMilliseconds>",
                             "<APIWaitUntilMotionStart>0</APIWaitUntilMotionStart>"})
        EXPECT_NE(std::string::npos, text.find(tail)) << tail;
}

// A comma-decimal locale in the process changes nothing in the file. The
// test makes one with localedef in a folder of its own when the system has
// none installed (no root needed); without localedef's sources it is skipped.
TEST_F(ParamFileTest, DoublesAreWrittenAndReadInTheCLocaleWhateverTheProcessLocale) {
    // The locale is built inside the test folder, so TearDown removes it with everything else.
    const std::string locales = dir_ + "/locales";
    ::mkdir(locales.c_str(), 0700);
    std::string make = "localedef -i de_DE -f UTF-8 '" + locales + "/de_DE.UTF-8' >/dev/null 2>&1";
    // made stays false when localedef is missing or fails. setlocale below may still find an
    // installed de_DE locale.
    const bool made = std::system(make.c_str()) == 0;
    const char* oldPath = std::getenv("LOCPATH");
    // The old value is copied because the pointer getenv returned may not stay valid after setenv.
    const std::string saved = oldPath ? oldPath : "";
    if (made) ::setenv("LOCPATH", locales.c_str(), 1);
    const char* set = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (!set) {
        // LOCPATH is put back before skipping, so later tests in the process see the environment
        // unchanged.
        if (made) oldPath ? ::setenv("LOCPATH", saved.c_str(), 1) : ::unsetenv("LOCPATH");
        GTEST_SKIP() << "no comma-decimal locale could be made";
    }
    char probe[16];
    // The probe shows the process really prints a decimal comma. Without it, the dots checked
    // below would prove nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ("1,5", probe);

    // -12.5 and 1234.0625 (1234 + 1/16) are exact in binary, so they survive "%lf" and the exact
    // comparisons below.
    sys_->feedbackParam[0].inPosWidth = -12.5;
    sys_->emergencyStopParam.eStopDec[0] = 1234.0625;
    const std::string path = Path("locale.xml");
    // Export and import run under the comma locale. Their results are checked only after the
    // locale is restored, so a failing ASSERT cannot leave the process in de_DE.
    const int32_t exported = config().Export(path.c_str(), sys_.get(), 0);
    auto back = std::make_unique<C::SystemParam>();
    const int32_t imported = config().Import(path.c_str(), back.get(), 0, nullptr);
    // Restore the C locale and LOCPATH before any ASSERT can return early.
    std::setlocale(LC_ALL, "C");
    if (made) oldPath ? ::setenv("LOCPATH", saved.c_str(), 1) : ::unsetenv("LOCPATH");
    ASSERT_EQ(0, exported);
    ASSERT_EQ(0, imported);
    const std::string text = Read(path);
    // The file holds dots despite the process locale, and 1234.0625 prints as 1234.062500.
    EXPECT_NE(std::string::npos, text.find("<InPosWidth>-12.500000</InPosWidth>"));
    EXPECT_NE(std::string::npos, text.find("<EStopDec>1234.062500</EStopDec>"));
    EXPECT_EQ(-12.5, back->feedbackParam[0].inPosWidth);
    EXPECT_EQ(1234.0625, back->emergencyStopParam.eStopDec[0]);
}

// A file edited by hand: LF line ends, comments, extra white space,
// reordered and repeated attributes, groups in another order, unknown names.
TEST_F(ParamFileTest, ReaderTakesAHandEditedFile) {
    const std::string path = Path("edited.xml");
    // The root carries an unknown attribute and ver given twice (1.00 first), and still passes the
    // version check. Axis "02" reads as axis 2, and "250.5 mm" yields its leading number. The
    // commented-out InPosWidth 9 and the Unknown element are ignored. White space and line breaks
    // around 0.25 are skipped.
    Write(path,
          "<!-- saved by hand -->\n<Parameters  other=\"x\"   ver=\"1.00\" ver=\"2\" >\n"
          "  <AxisParameters Unit=\"mm\" Axis=\"02\">\n"
          "    <LimitParam>\n      <SoftLimitPositivePos>  250.5 mm</SoftLimitPositivePos>\n"
          "      <LSType>3</LSType><Unknown>1</Unknown>\n    </LimitParam>\n"
          "    <!-- <FeedbackParam><InPosWidth>9</InPosWidth></FeedbackParam> -->\n"
          "    <FeedbackParam>\n      <InPosWidth>abc</InPosWidth>\n      <PosSetWidth>\n 0.25\n</PosSetWidth>\n"
          "    </FeedbackParam>\n    <HomeParam><InvertHSPolarity>abc</InvertHSPolarity>"
          "<MultipleZPulse>-1</MultipleZPulse></HomeParam>\n"
          "  </AxisParameters>\n"
          "  <AxisParameters Axis=\"x\"><SyncParam><InSyncWidth>5</InSyncWidth></SyncParam></AxisParameters>\n"
          "  <AxisParameters><SyncParam><InSyncWidth>6</InSyncWidth></SyncParam></AxisParameters>\n"
          "</Parameters>");
    // Preset values show what a field that does not parse does: the double keeps its value, while
    // the flag byte becomes 0.
    sys_->feedbackParam[2].inPosWidth = 7;
    sys_->homeParam[2].invertHSPolarity = 1;
    // With no axis argument, every AxisParameters block is applied to the axis it names.
    ASSERT_EQ(0, config().Import(path.c_str(), sys_.get()));
    EXPECT_EQ(250.5, sys_->limitParam[2].softLimitPositivePos);
    EXPECT_EQ(C::LimitSwitchType::Dec, sys_->limitParam[2].lsType);
    EXPECT_EQ(7.0, sys_->feedbackParam[2].inPosWidth);  // does not parse: unchanged
    EXPECT_EQ(0.25, sys_->feedbackParam[2].posSetWidth);
    EXPECT_EQ(0, sys_->homeParam[2].invertHSPolarity);  // a byte that does not parse: 0
    // The -1 in the file is stored as 4294967295 in the unsigned field.
    EXPECT_EQ(4294967295u, sys_->homeParam[2].multipleZPulse);
    // The later block with no Axis attribute, which sets 6, does not overwrite this, so that block
    // is not read as axis 0.
    EXPECT_EQ(5, sys_->syncParam[0].inSyncWidth);        // "x" reads as axis 0
}

// Both blocks name axis 4. The second sets only FollowingErrorMoving, so FollowingErrorStopped
// keeps the 1 from the first block.
TEST_F(ParamFileTest, LaterDuplicateAxisWinsFieldByField) {
    const std::string path = Path("dup.xml");
    Write(path, Lines({"<Parameters ver=\"1.00\">",
                       "<AxisParameters Axis=\"4\"><AlarmParam><FollowingErrorStopped>1</FollowingErrorStopped>"
                       "<FollowingErrorMoving>2</FollowingErrorMoving></AlarmParam></AxisParameters>",
                       "<AxisParameters Axis=\"4\"><AlarmParam><FollowingErrorMoving>3</FollowingErrorMoving>"
                       "</AlarmParam></AxisParameters>",
                       "</Parameters>"}));
    ASSERT_EQ(0, config().Import(path.c_str(), sys_.get()));
    EXPECT_EQ(1.0, sys_->alarmParam[4].followingErrorStopped);
    EXPECT_EQ(3.0, sys_->alarmParam[4].followingErrorMoving);
}

// Flags are held as bytes: a value other than 0/1 from a file is stored as
// its low byte and written back as it is (no bool with an undefined value).
TEST_F(ParamFileTest, FlagBytesKeepWhatTheFileGave) {
    const std::string path = Path("flag.xml");
    // 263 is 256 + 7, so its low byte is 7.
    Write(path, "<Parameters ver=\"1.00\"><AxisParameters Axis=\"1\"><HomeParam>"
                "<InvertHSPolarity>263</InvertHSPolarity></HomeParam></AxisParameters></Parameters>");
    ASSERT_EQ(0, config().Import(path.c_str(), sys_.get()));
    EXPECT_EQ(7, sys_->homeParam[1].invertHSPolarity);
    const std::string out = Path("flag-out.xml");
    // Export writes the stored byte as it is, without mapping it to 0 or 1.
    ASSERT_EQ(0, config().Export(out.c_str(), sys_.get(), 1));
    EXPECT_NE(std::string::npos, Read(out).find("<InvertHSPolarity>7</InvertHSPolarity>"));
    // On the wire a flag is 0 or 1.
    ASSERT_EQ(0, config().SetHomeParam(1, &sys_->homeParam[1]));
    EXPECT_EQ(1, LastSent().at<uint8_t>(4 + 96));
}

TEST_F(ParamFileTest, OneAxisImportAppliesToTheSelectedAxes) {
    sys_->syncParam[2].syncGain = 1.25;
    const std::string path = Path("axis2.xml");
    // The file holds one block, for axis 2.
    ASSERT_EQ(0, config().Export(path.c_str(), sys_.get(), 2));
    auto into = std::make_unique<C::SystemParam>();
    AxisSelection also = Selection({5, 7});
    // The block is applied to the target axis 2 and to each selected axis (5 and 7). Axis 6, not
    // selected, keeps 0.
    ASSERT_EQ(0, config().Import(path.c_str(), into.get(), 2, &also));
    for (int a : {2, 5, 7}) EXPECT_EQ(1.25, into->syncParam[a].syncGain) << a;
    EXPECT_EQ(0.0, into->syncParam[6].syncGain);

    auto other = std::make_unique<C::SystemParam>();
    other->syncParam[3].syncGain = 9;
    // Importing with target 3 from a file that holds only axis 2 applies nothing. Axis 3 keeps 9,
    // and selected axis 5 stays 0.
    ASSERT_EQ(0, config().Import(path.c_str(), other.get(), 3, &also));
    EXPECT_EQ(9.0, other->syncParam[3].syncGain);
    EXPECT_EQ(0.0, other->syncParam[5].syncGain);
}

// Each failure, and that it leaves the records (and the disk) as they were.
TEST_F(ParamFileTest, FailuresChangeNothing) {
    const std::string good = Path("good.xml");
    // A valid file, so the range cases below can fail on their arguments alone.
    ASSERT_EQ(0, config().Export(good.c_str(), sys_.get(), 2));
    const std::string oldVersion = Path("old.xml");
    // "1.0" is refused although it equals 1.00 as a number, so the version is matched as written.
    Write(oldVersion, "<Parameters ver=\"1.0\"><AxisParameters Axis=\"0\"><SyncParam>"
                      "<SyncGain>3</SyncGain></SyncParam></AxisParameters></Parameters>");
    const std::string mismatched = Path("mismatch.xml");
    // LimitParam is closed by a HomeParam end tag.
    Write(mismatched, "<Parameters ver=\"1.00\"><AxisParameters Axis=\"0\"><LimitParam>"
                      "<LSDec>3</LSDec></HomeParam></AxisParameters></Parameters>");
    const std::string empty = Path("empty.xml");
    // A declaration and white space only: no root element.
    Write(empty, "<?xml version=\"1.0\"?>\r\n  ");
    // Sentinels that every failing call must leave untouched.
    sys_->syncParam[0].syncGain = 42;
    sys_->limitParam[0].lsDec = 42;
    AxisSelection tooMany;
    tooMany.axisCount = 129;
    AxisSelection negative;
    negative.axisCount = -1;
    // Axis 3 is valid but 200 is not, and the whole import is refused.
    AxisSelection badAxis = Selection({3, 200});
    const std::string longPath = dir_ + "/" + std::string(300, 'p') + ".xml";
    struct Case {
        const char* what;
        int32_t result;
        std::function<int32_t()> call;
    };
    // Each case names its expected code. Import's last argument defaults in some cases, so both
    // call forms are covered.
    const Case cases[] = {
        {"version 1.0", ErrorCode::VersionCheckError, [&] { return config().Import(oldVersion.c_str(), sys_.get()); }},
        {"mismatched end tag", CoreMotionErrorCode::ParameterFileParseError,
         [&] { return config().Import(mismatched.c_str(), sys_.get()); }},
        {"no root", CoreMotionErrorCode::ParameterFileParseError, [&] { return config().Import(empty.c_str(), sys_.get()); }},
        {"no file", ErrorCode::FileOperationFailed, [&] { return config().Import(Path("none.xml").c_str(), sys_.get()); }},
        {"count 129", ErrorCode::AxisCountOutOfRange, [&] { return config().Import(good.c_str(), sys_.get(), 2, &tooMany); }},
        {"count -1", ErrorCode::AxisCountOutOfRange, [&] { return config().Import(good.c_str(), sys_.get(), 2, &negative); }},
        {"selected 200", CoreMotionErrorCode::AxisArgumentOutOfRange,
         [&] { return config().Import(good.c_str(), sys_.get(), 2, &badAxis); }},
        {"axis 128", CoreMotionErrorCode::AxisArgumentOutOfRange, [&] { return config().Import(good.c_str(), sys_.get(), 128, nullptr); }},
        {"path too long", ErrorCode::BufferTooSmall, [&] { return config().Import(longPath.c_str(), sys_.get()); }},
        {"path not text", ErrorCode::StringConversionError, [&] { return config().Import("\xFF", sys_.get()); }},
        {"null path", ErrorCode::ArgumentIsNull, [&] { return config().Import(nullptr, sys_.get()); }},
        {"null record", ErrorCode::ArgumentIsNull, [&] { return config().Import(good.c_str(), static_cast<C::SystemParam*>(nullptr)); }},
    };
    // After every failure, the record keeps both sentinels.
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.call()) << c.what;
        EXPECT_EQ(42.0, sys_->syncParam[0].syncGain) << c.what;
        EXPECT_EQ(42.0, sys_->limitParam[0].lsDec) << c.what;
    }
    // Exports that fail write nothing: an axis of 128, a path that does not
    // fit (refused, not cut to another file), a folder that does not exist.
    const std::string axis128 = Path("axis128.xml");
    // Export refuses axis 128 as Import does, and no file is created.
    EXPECT_EQ(CoreMotionErrorCode::AxisArgumentOutOfRange, config().Export(axis128.c_str(), ax_.get(), 128));
    EXPECT_FALSE(Exists(axis128));
    // dir_ is 23 characters long ("/tmp/zyra-params-" plus six), so cut is 23 + 1 + 235 = 259
    // characters.
    const std::string cut = dir_ + "/" + std::string(259 - dir_.size() - 1, 'q');
    const std::string tooLong = cut + "/x.xml";  // its first 259 units name another file
    // A path cut to 259 units would name the folder cut. Export refuses instead, and nothing named
    // cut is created.
    EXPECT_EQ(ErrorCode::BufferTooSmall, config().Export(tooLong.c_str(), ax_.get()));
    EXPECT_FALSE(Exists(cut));
    // A missing folder fails at file creation.
    EXPECT_EQ(ErrorCode::FileOperationFailed, config().Export(Path("no/such/dir.xml").c_str(), ax_.get()));
}

// The two forms that talk to the engine: 65 read, 57 sent, nothing sent
// when the file is refused.
TEST_F(ParamFileTest, ImportAndSetAllLaysTheFileOverTheEngineParameters) {
    // The record the engine returns for command 65. The three values are placed at the same
    // offsets checked in the sent record below.
    wire::Record current(94904);
    current.put<double>(0, 0.5);                     // feedback of axis 0: inPosWidth
    current.put<double>(74752 + 56 + 8, 2.0);        // sync of axis 1: syncGain
    current.put<double>(83128 + 512 + 8 * 3, 4.0);   // gearRatioNumerator of axis 3
    const std::string path = Path("over.xml");
    Write(path, "<Parameters ver=\"1.00\"><AxisParameters Axis=\"1\"><SyncParam><SyncGain>3</SyncGain>"
                "</SyncParam><AxisParam><AxisGearRatioDenominator>8</AxisGearRatioDenominator></AxisParam>"
                "</AxisParameters></Parameters>");
    // The queued answers are taken in call order: the current parameters for command 65, then the
    // error record for command 57.
    qxdll_seam_PushAnswer(10, 65, 0, current.data(), current.size());
    wire::Record errors(94904);
    // A mark of 5 at this byte is expected back in axError as 1.
    errors.put<uint8_t>(83128 + 9472 + 1, 5);  // absoluteEncoderMode of axis 1 marked
    qxdll_seam_PushAnswer(10, 57, 0, errors.data(), errors.size());
    qxdll_seam_PushResult("qxdll_SendCommand", 0);
    // The second send, for command 57, returns 65536, which ImportAndSetAll passes through as its
    // result.
    qxdll_seam_PushResult("qxdll_SendCommand", 65536);
    auto sysError = std::make_unique<C::SystemParam>();
    auto axError = std::make_unique<C::AxisParam>();
    // Preset to 1 to show that the error records are overwritten from the answer, not merged with
    // it.
    sysError->syncParam[9].syncGain = 1;
    ASSERT_EQ(65536, config().ImportAndSetAll(path.c_str(), sysError.get(), axError.get()));
    Sent sent = LastSent();
    EXPECT_EQ(57, sent.call.commandId);
    ASSERT_EQ(94904u, sent.in.size());
    // Values the file does not mention go out as the engine held them (0.5 and 4.0). The file's
    // values replace theirs: syncGain 3 and axis 1's denominator 8.
    EXPECT_EQ(0.5, sent.at<double>(0));
    EXPECT_EQ(3.0, sent.at<double>(74752 + 56 + 8));
    EXPECT_EQ(4.0, sent.at<double>(83128 + 512 + 8 * 3));
    EXPECT_EQ(8.0, sent.at<double>(83128 + 1536 + 8 * 1));
    EXPECT_EQ(1, axError->absoluteEncoderMode[1]);
    EXPECT_EQ(0.0, sysError->syncParam[9].syncGain);

    // Refused files: no command 57.
    const std::string unclosed = Path("unclosed.xml");
    Write(unclosed, "<Parameters ver=\"1.00\"><AxisParameters Axis=\"1\"><SyncParam><SyncGain>3");
    const std::string oldVersion = Path("old.xml");
    Write(oldVersion, "<Parameters ver=\"1.01\"></Parameters>");
    // Each refused file, whether unclosed, at version 1.01 or missing, still costs exactly one
    // send, command 65. Each gives FileOperationFailed, and command 57 is never sent. Null error
    // records are accepted here.
    for (const std::string& bad : {unclosed, oldVersion, Path("none.xml")}) {
        const size_t before = CallsOf("qxdll_SendCommand").size();
        EXPECT_EQ(ErrorCode::FileOperationFailed, config().ImportAndSetAll(bad.c_str(), nullptr, nullptr)) << bad;
        auto calls = CallsOf("qxdll_SendCommand");
        ASSERT_EQ(before + 1, calls.size());
        EXPECT_EQ(65, calls.back().commandId);
    }
    // A plain import takes the unclosed file as far as it was read.
    ASSERT_EQ(0, config().Import(unclosed.c_str(), sys_.get()));
    EXPECT_EQ(3.0, sys_->syncParam[1].syncGain);
}

TEST_F(ParamFileTest, GetAndExportAllWritesWhatTheEngineHolds) {
    wire::Record current(94904);
    // 34816 + 144 × 5 + 104 = 35640.
    current.put<double>(34816 + 144 * 5 + 104, 12.5);  // softLimitPositivePos of axis 5
    // The byte 0xFF comes out as polarity -1, matching ax_ below.
    current.put<uint8_t>(83128 + 8320 + 5, 0xFF);      // axisPolarity of axis 5
    qxdll_seam_PushAnswer(10, 65, 0, current.data(), current.size());
    const std::string path = Path("all.xml");
    ASSERT_EQ(0, config().GetAndExportAll(path.c_str()));
    sys_->limitParam[5].softLimitPositivePos = 12.5;
    ax_->axisPolarity[5] = -1;
    const std::string same = Path("same.xml");
    // An export of records holding the same two values must match the engine's export byte for
    // byte.
    ASSERT_EQ(0, config().Export(same.c_str(), sys_.get(), ax_.get()));
    EXPECT_EQ(Read(same), Read(path));

    // The read for command 65 fails with a non-zero result, so no file is written.
    qxdll_seam_PushResult("qxdll_SendCommand", 1280);
    const std::string untouched = Path("untouched.xml");
    EXPECT_NE(0, config().GetAndExportAll(untouched.c_str()));
    EXPECT_FALSE(Exists(untouched));
}

}  // namespace
