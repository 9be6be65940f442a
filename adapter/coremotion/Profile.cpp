// The set-up functions of the adapter Profile: the native ones, copied.
#include "zyraApiPython/ProfileRecord.h"

namespace zyraApiPython {

namespace {
// The native record is a by-value parameter, so the pointer handed to SetData is valid only during
// that call; the adapter profile must take what it needs from it there.
Profile FromNative(zyraApi::Profile native) {
    Profile profile;
    profile.SetData(&native);
    return profile;
}
}  // namespace

using N = zyraApi::Profile;

// The forms by their arguments (a: double); the defaults are in the declarations.
#define ZYRA_SETUP5(Name)                                                        \
    Profile Profile::Name(double a, double b, double c, double d, double e) {    \
        return FromNative(N::Name(a, b, c, d, e));                               \
    }
// Same forwarding pattern with six doubles, passed on in order. The arity must match the native
// static function of that name or the expansion does not compile.
#define ZYRA_SETUP6(Name)                                                              \
    Profile Profile::Name(double a, double b, double c, double d, double e, double f) { \
        return FromNative(N::Name(a, b, c, d, e, f));                                  \
    }
// Seven-argument form of the same forwarder.
#define ZYRA_SETUP7(Name)                                                                        \
    Profile Profile::Name(double a, double b, double c, double d, double e, double f, double g) { \
        return FromNative(N::Name(a, b, c, d, e, f, g));                                         \
    }

// Each line expands to one adapter static function that calls the same-named native setup with the
// same arguments in order. The macro chosen must match the native arity: SetupJerkRatio takes
// seven, SetupTrapezoidal five.
ZYRA_SETUP5(SetupTrapezoidal)
ZYRA_SETUP5(SetupSCurve)
ZYRA_SETUP7(SetupJerkRatio)
ZYRA_SETUP5(SetupParabolic)
ZYRA_SETUP5(SetupSin)
ZYRA_SETUP7(SetupAdvancedS)
ZYRA_SETUP6(SetupTrapezoidalMAT)
ZYRA_SETUP7(SetupJerkLimited)
ZYRA_SETUP7(SetupJerkLimitedSCurve)
ZYRA_SETUP7(SetupJerkLimitedAdvancedS)
ZYRA_SETUP6(SetupTwoVelocityTrapezoidal)
ZYRA_SETUP6(SetupTwoVelocitySCurve)
ZYRA_SETUP5(SetupTimeAccTrapezoidal)
ZYRA_SETUP5(SetupTimeAccSCurve)
ZYRA_SETUP7(SetupTimeAccJerkRatio)
ZYRA_SETUP5(SetupTimeAccParabolic)
ZYRA_SETUP5(SetupTimeAccSin)
ZYRA_SETUP7(SetupTimeAccAdvancedS)
ZYRA_SETUP7(SetupJerkRatioFixedVelocityT)
ZYRA_SETUP7(SetupJerkRatioFixedVelocityS)
ZYRA_SETUP7(SetupJerkLimitedFixedVelocityT)
ZYRA_SETUP7(SetupJerkLimitedFixedVelocityS)
ZYRA_SETUP6(SetupParabolicVelocity)

#undef ZYRA_SETUP5
#undef ZYRA_SETUP6
#undef ZYRA_SETUP7

Profile Profile::SetupTwoVelocityJerkRatio(double a, double b, double c, double d, double e,
                                           double f, double g, double h) {
    // Written out by hand because it takes eight doubles, more than any macro form covers.
    return FromNative(N::SetupTwoVelocityJerkRatio(a, b, c, d, e, f, g, h));
}

// Two-argument setup, forwarded with its named parameters.
Profile Profile::SetupConstantDec(double startingVelocity, double endVelocity) {
    return FromNative(N::SetupConstantDec(startingVelocity, endVelocity));
}

}  // namespace zyraApiPython
